/*
 * Runs the transfer wizard's pages on a WizardView and the exchange through a TransferSession that
 * shares `state_` with it and calls back through the TransferHost overrides. Load checks the
 * configured port and shows STEP 1. The first Next runs STEP 2, which is the picture, the journal
 * and the exchange, and then shows STEP 3 or the failure page; Next on STEP 3 shows the closing
 * page. While `running_` is set, a close request only sets `closePending_`, and Next carries it
 * out once the exchange returns. Unload then reports to the owner once.
 */
#include "link/transfer_wizard.h"

#include "core/device_settings.h"
#include "core/preferences.h"
#include "core/startup.h"
#include "link/mdl_comm.h"
#include "link/transfer_log.h"
#include "link/wizard_texts.h"
#include "support/syslog.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

// Run-time errors of loading a picture, with the numbers and texts the
// system's run-time reports them under.
constexpr int32_t kFileNotFoundError = 53;
constexpr char16_t kFileNotFoundText[] = u"ファイルが見つかりません。";
constexpr int32_t kInvalidPictureError = 481;
constexpr char16_t kInvalidPictureText[] = u"ピクチャが不正です。";

// A negative index or one at or past kCommPortCount is refused before the handle table is read; a
// handle of 0 or -1 counts as not open.
bool PortOpen(int16_t port) {
    return port >= 0 && port < kCommPortCount && G_CommHandle[port] != 0 && G_CommHandle[port] != -1;
}

}  // namespace

// A read is always allowed. When no validator is given, the write counts as having no errors.
bool MayOpenTransferWizard(bool readMode, const std::function<bool()>& validateSettings) {
    if (readMode) return true;
    const bool errors = validateSettings ? validateSettings() : false;
    return !errors || GetIgnoreErrors();
}

// Members initialise in declaration order, so `state_` exists before `session_` takes it, and
// `session_` exists before `keeper_` dereferences it; reordering the fields in the header would
// break this.
TransferWizard::TransferWizard(WizardView& view, Waiter& waiter, TransferOwner& owner, bool readMode)
    : view_(view),
      waiter_(waiter),
      owner_(owner),
      session_(std::make_unique<TransferSession>(state_, waiter_, static_cast<TransferHost&>(*this))),
      keeper_(*session_, state_, AskWriteWithoutBackup),
      journal_("DU21R", readMode ? TransferKind::Read : TransferKind::Write) {
    state_.M_IsReadMode = readMode;
    journal_.SetSettingsFile(CurrentFilePath);
    // Installs `keeper_` as the default write hooks and hands them to the session.
    SetWriteHooks(nullptr);
}

void TransferWizard::SetWriteHooks(WriteHooks* hooks) {
    hooks_ = hooks ? hooks : &keeper_;
    session_->SetWriteHooks(hooks_);
}

TransferWizard::~TransferWizard() = default;

// Only a fixed port is checked here; with automatic selection the port is found during the
// exchange.
void TransferWizard::Load() {
    state_.cancel = false;
    state_.portInUse = 0;
    state_.step = 1;
    state_.configuredPort = GetComPort();
    state_.autoPort = GetComAuto();
    // A busy port sets the cancel flag and `closeOnActivation_`, so the window closes as soon as
    // it is shown. While the flag is set, ShowBottomMessage draws nothing.
    if (!state_.autoPort && G_CheckComm(state_.configuredPort) == -1) {
        MsgBox(WizardPortBusyMessage(), PromptButtons::OK, PromptIcon::Information, kWizardPortErrorTitle);
        state_.cancel = true;
        closeOnActivation_ = true;
    }
    view_.ShowProgressArea(false);
    view_.SetCaption(WizardCaption(state_.M_IsReadMode));
    view_.SetCtsLamp(kCtsLampOff);
    view_.SetCancelCaption(kWizardCancel);
    ShowStep1();
}

// A missing file is reported as error 53, and a file the view cannot load as error 481; either
// case also writes the log.
bool TransferWizard::ShowPicture(int n) {
    const std::string path = StepPicturePath(n);
    int32_t number = 0;
    const char16_t* text = nullptr;
    if (!FileExists(path)) {
        number = kFileNotFoundError;
        text = kFileNotFoundText;
    } else if (!view_.LoadPicture(path)) {
        number = kInvalidPictureError;
        text = kInvalidPictureText;
    } else {
        return true;
    }
    ShowErrMsg(number, text, std::string(kWizardErrorSource), 0);
    G_showLogMsg();
    return false;
}

void TransferWizard::ShowStep1() {
    state_.step = 1;
    view_.SetMainMessage(WizardMainMessage(CurrentType, state_.M_IsReadMode));
    view_.SetStepNumber(kWizardStep1);
    view_.SetStepMessage(WizardStep1Message());
    view_.SetNextEnabled(true);
    view_.SetNextVisible(true);
    // The page works without its picture; the failure has been reported.
    (void)ShowPicture(1);
}

void TransferWizard::Next() {
    // The Waiter runs the event loop during the exchange, so a second click on Next can arrive
    // while it runs. It is ignored then, and after Unload.
    if (running_ || unloaded_) return;
    if (state_.step == 1) {
        result_ = RunStep2();
        if (result_ == 0) {
            ShowStep3();
        } else if (!state_.cancel && !session_->ClosedByOpening() && !closePending_) {
            ShowFailurePage();
        }
        if (closePending_) {
            closePending_ = false;
            view_.CloseWindow();
        }
    } else if (state_.step == 3) {
        ShowClosingPage();
    }
}

// Next is disabled and the window repainted before the blocking exchange, so STEP 2 is visible
// while it runs.
int16_t TransferWizard::RunStep2() {
    state_.step = 2;
    view_.SetStepNumber(kWizardStep2);
    view_.SetStepMessage(WizardStep2Message());
    // STEP 2 without its picture counts as failed before anything is sent.
    const bool pictureShown = ShowPicture(2);
    view_.SetNextEnabled(false);
    view_.Repaint();
    // Without its picture STEP 2 returns -1 before `running_` is set or the journal begins.
    if (!pictureShown) return -1;
    running_ = true;
    journal_.Begin();
    int16_t r = session_->ConnectAndTransfer();
    running_ = false;
    // The backup folder is recorded only for a write using `keeper_`; with other hooks the
    // dynamic_cast yields null.
    if (auto* keeper = dynamic_cast<DeviceBackupKeeper*>(hooks_); keeper && !state_.M_IsReadMode)
        journal_.SetBackupFolder(keeper->SavedFolder());
    // `afterExchange` runs before the journal is finished.
    if (afterExchange) afterExchange(r);
    journal_.Finish(r, state_.cancel, state_.portInUse, session_->VersionLine());
    return r;
}

void TransferWizard::ShowStep3() {
    view_.SetStepMessage(WizardStep3Message());
    // The data went through: a picture that fails now is reported, but the
    // transfer is not turned into a failure for it.
    (void)ShowPicture(3);
    view_.SetStepNumber(kWizardStep3);
    // The step becomes 3 only after the page is drawn; from then on AfterTick enables Next once
    // CTS drops.
    state_.step = 3;
}

void TransferWizard::ShowFailurePage() {
    view_.SetNextEnabled(false);
    view_.SetStepMessage(WizardFailureMessage());
    ShowBottomMessage(WizardFailureBottom(), kColourRed);
}

void TransferWizard::ShowClosingPage() {
    // Step 2 again, so the tick no longer enables Next.
    state_.step = 2;
    view_.SetStepNumber(kWizardClosingTitle);
    view_.SetStepMessage(WizardClosingMessage(state_.M_IsReadMode));
    (void)ShowPicture(3);
    view_.SetCancelCaption(kWizardClose);
    view_.SetNextVisible(false);
    view_.ShowProgressArea(false);
    ShowBottomMessage(u"", kColourBlack);
}

void TransferWizard::Cancel() {
    state_.cancel = true;
    view_.CloseWindow();
}

// Every close request sets the cancel flag. The exchange checks it at its next wait and returns,
// and Next then closes the window.
bool TransferWizard::QueryClose() {
    if (unloaded_) return true;
    state_.cancel = true;
    if (running_) {
        // The exchange still uses the port: it ends at its next wait, and the
        // window closes when it has returned.
        closePending_ = true;
        return false;
    }
    return true;
}

// `result_` starts at -1, so a read window closed before any exchange reports DataReaded(false).
// The owner hears nothing unless CurrentType is kTypeA or kTypeD.
void TransferWizard::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    state_.cancel = true;
    session_->ClosePort();
    if (CurrentType == kTypeA || CurrentType == kTypeD) {
        owner_.ShowMainWindow();
        if (state_.M_IsReadMode) {
            owner_.DataReaded(result_ == 0);
        } else {
            owner_.DataWrited();
        }
    }
}

void TransferWizard::ShowBottomMessage(const std::u16string& text, int32_t colour) {
    if (state_.cancel) return;
    view_.DrawBottomMessage(text, colour);
}

void TransferWizard::ShowProgressArea() {
    // The bar is reset to 0 before it is shown, so it does not carry over the previous exchange's
    // value.
    view_.SetProgress(0);
    view_.ShowProgressArea(true);
}

void TransferWizard::CloseWindow() {
    // The opening gave up on the chosen port. The exchange is still on the
    // stack, so the window closes once it has returned.
    if (running_) {
        closePending_ = true;
        return;
    }
    view_.CloseWindow();
}

void TransferWizard::AfterTick() {
    if (state_.cancel) return;
    // The lamp follows `configuredPort`, not `portInUse`; for example, with that port open and
    // `ctsFlag` true it turns kCtsLampOn.
    if (PortOpen(state_.configuredPort)) view_.SetCtsLamp(state_.ctsFlag ? kCtsLampOn : kCtsLampOff);
    if (state_.step == 3 && !state_.ctsFlag) view_.SetNextEnabled(true);
}

}  // namespace du21r
