// The general page (全体の設定) of the main settings window: dial type, inputs and
// their chattering times, clear-call choice, telecontrol, and the spin buttons.
#include "ui/editor/frmSV21.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "editor/display_sample.h"
#include "editor/field_help.h"
#include "ui/editor/frmOuter.h"
#include "editor/main_window_texts.h"
#include "editor/outside_line.h"
#include "editor/test_messages.h"
#include "editor/validation.h"
#include "text/cp932.h"
#include "ui/encoding/frmEditCenter.h"
#include "encoding/mail_centre.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "ui/link/device_commands_qt.h"
#include "ui/link/transfer_entry_qt.h"
#include "support/du_error.h"
#include "ui/support/frmAbout.h"
#include "support/syslog.h"
#include "ui/editor/frmSV21_binding.h"

namespace du21r {

using namespace sv21;

// A spin box that shows only its arrows. Its range comes from SpinAccelerator, and its step comes
// from the accelerator it owns, which is updated on every press and release.
ChatterSpin::ChatterSpin(QWidget* parent) : QSpinBox(parent) {
    setRange(SpinAccelerator::kMinimum, SpinAccelerator::kMaximum);
    // Sets the step before the first press, so keyboard or wheel steps use the accelerator's
    // resting step.
    setSingleStep(accel_.Step());
    // Only the arrows are shown; the number lives in the text box beside it.
    lineEdit()->setVisible(false);
    // This width only fits the arrow buttons, since the edit field is hidden.
    setFixedWidth(18);
}

// AboutToStep is emitted before the base class changes the value. A listener can therefore reset
// the value first, and the step then starts from that value.
void ChatterSpin::stepBy(int steps) {
    emit AboutToStep();
    QSpinBox::stepBy(steps);
}

// The accelerator is updated before the base handler runs, because pressing an arrow can step at
// once and must already use the new step size.
void ChatterSpin::mousePressEvent(QMouseEvent* event) {
    accel_.Press();
    setSingleStep(accel_.Step());
    QSpinBox::mousePressEvent(event);
}

// The base handler runs first so that the release ends any auto-repeat. Only then is the
// accelerator told to release and the step restored.
void ChatterSpin::mouseReleaseEvent(QMouseEvent* event) {
    QSpinBox::mouseReleaseEvent(event);
    accel_.Release();
    setSingleStep(accel_.Step());
}

// Builds two columns of equal stretch. The left column holds the dial type, chatter times, two
// check boxes and the clear-call choice. The right column holds incoming-call telecontrol and the
// input types.
QWidget* frmSV21::BuildGeneralPage() {
    auto* page = Named(new QWidget, QStringLiteral("Picture1_1"));
    auto* cols = new QHBoxLayout(page);
    cols->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    Frame3_ = Named(new QGroupBox(Q(kFrame3Caption), page), QStringLiteral("Frame3"));
    auto* f3 = new QHBoxLayout(Frame3_);
    auto* circuit = new QButtonGroup(Frame3_);
    // All three dial buttons share one handler, which works out the value from whichever button is
    // checked.
    for (int i = 0; i < 3; ++i) {
        optCircuit_[i] = Named(new QRadioButton(Q(CircuitCaption(i)), Frame3_), ArrayName("optCircuit", i));
        circuit->addButton(optCircuit_[i]);
        f3->addWidget(optCircuit_[i]);
        connect(optCircuit_[i], &QRadioButton::clicked, this, &frmSV21::optCircuit_Click);
    }
    left->addWidget(Frame3_);

    Frame1_ = Named(new QGroupBox(Q(kFrame1Caption), page), QStringLiteral("Frame1"));
    auto* f1 = new QGridLayout(Frame1_);
    f1->setVerticalSpacing(2);
    for (int n = 1; n <= kInputs; ++n) {
        // Inputs are placed in blocks of four rows, each block four grid columns wide (label, box,
        // arrows, unit). For example, n=6 gives row (5%4)=1 and col (5/4)*4=4.
        const int row = (n - 1) % 4, col = (n - 1) / 4 * 4;
        lblCT_[n] = MakeLabel(Frame1_, ArrayName("lblCT", n), Q(ChatterLabelCaption(n)));
        txtCT_[n] = Named(new QLineEdit(Frame1_), ArrayName("txtCT", n));
        txtCT_[n]->setMaximumWidth(90);
        // UpDownCT_ is zero-based while lblCT_ and txtCT_ are one-based. The arrows of input n are
        // UpDownCT_[n-1], and their object name uses n-1 as well.
        auto* spin = Named(new ChatterSpin(Frame1_), ArrayName("UpDownCT", n - 1));
        UpDownCT_[n - 1] = spin;
        // The unit beside every box; the first one is lblCTMS.
        auto* ms = new QLabel(Q(kLblCTMSCaption), Frame1_);
        // Only the first unit label is kept in a member. The rest are owned only by Frame1_.
        if (n == 1) lblCTMS_ = Named(ms, QStringLiteral("lblCTMS"));
        f1->addWidget(lblCT_[n], row, col);
        f1->addWidget(txtCT_[n], row, col + 1);
        f1->addWidget(spin, row, col + 2);
        f1->addWidget(ms, row, col + 3);
        connect(txtCT_[n], &QLineEdit::textEdited, this, [this, n](const QString& t) { txtCT_Change(n, t); });
        // Before each step the spin is reset to the stored chatter time. A value typed into the
        // text box is therefore the one stepped from. The blocker keeps this setValue from
        // emitting valueChanged, which would write back into the box. The clamp keeps an
        // out-of-range stored time inside the spin's range.
        connect(spin, &ChatterSpin::AboutToStep, this, [n, spin] {
            const QSignalBlocker block(spin);
            spin->setValue(
                std::clamp(Settings.ChatterTime[n], SpinAccelerator::kMinimum, SpinAccelerator::kMaximum));
        });
        // A step writes the new value to the box and updates the step size through
        // UpDownCT_Change.
        connect(spin, &QSpinBox::valueChanged, this, [this, n](int value) { UpDownCT_Change(n, value); });
    }
    Label3_ = MakeLabel(Frame1_, QStringLiteral("Label3"), Q(kLabel3Caption), true);
    // The note spans row 4 across all eight columns, below both blocks of four inputs.
    f1->addWidget(Label3_, 4, 0, 1, 8);
    left->addWidget(Frame1_);

    chkWakeUpTime_ = Named(new QCheckBox(Q(kChkWakeUpTimeCaption), page), QStringLiteral("chkWakeUpTime"));
    left->addWidget(chkWakeUpTime_);
    chkBlackOut_ = Named(new QCheckBox(Q(kChkBlackOutCaption), page), QStringLiteral("chkBlackOut"));
    left->addWidget(chkBlackOut_);

    Frame7_ = Named(new QGroupBox(Q(kFrame7Caption), page), QStringLiteral("Frame7"));
    auto* f7 = new QVBoxLayout(Frame7_);
    auto* clear = new QButtonGroup(Frame7_);
    // The clear-call buttons use indices 1 to 3, so index 0 of optClearCallType_ is left unset.
    for (int k = 1; k <= 3; ++k) {
        optClearCallType_[k] =
            Named(new QRadioButton(Q(ClearCallCaption(k)), Frame7_), ArrayName("optClearCallType", k));
        clear->addButton(optClearCallType_[k]);
        f7->addWidget(optClearCallType_[k]);
        connect(optClearCallType_[k], &QRadioButton::clicked, this, [this, k] { optClearCallType_Click(k); });
    }
    left->addWidget(Frame7_);
    left->addStretch(1);

    chkTelCome_ = Named(new QCheckBox(Q(kChkTelComeCaption), page), QStringLiteral("chkTelCome"));
    right->addWidget(chkTelCome_);
    fraTelCome_ = Named(new QGroupBox(page), QStringLiteral("fraTelCome"));
    auto* ft = new QGridLayout(fraTelCome_);
    ft->setVerticalSpacing(2);
    lblPassword_ = MakeLabel(fraTelCome_, QStringLiteral("lblPassword"), Q(kLblPasswordCaption));
    txtPassword_ = Named(new QLineEdit(fraTelCome_), QStringLiteral("txtPassword"));
    txtPassword_->setMaximumWidth(70);
    lblHelpPassword_ =
        MakeLabel(fraTelCome_, QStringLiteral("lblHelpPassword"), Q(kLblHelpPasswordCaption), true);
    ft->addWidget(lblPassword_, 0, 0);
    ft->addWidget(txtPassword_, 0, 1);
    ft->addWidget(lblHelpPassword_, 0, 2, 1, 4);
    for (int a = 1; a <= kTeleconCmds; ++a) {
        // Commands go four to a group, with two grid columns per group, in rows 1 to 4. For
        // example, a=5 gives group 1 and row 1, so columns 2 and 3. Row 0 holds the password, and
        // row 5 the help texts.
        const int group = (a - 1) / 4, row = 1 + (a - 1) % 4;
        lblCmd_[a] = MakeLabel(fraTelCome_, ArrayName("lblCmd", a), Q(CommandLabelCaption(a)));
        txtCmd_[a] = Named(new QLineEdit(fraTelCome_), ArrayName("txtCmd", a));
        txtCmd_[a]->setMaximumWidth(70);
        ft->addWidget(lblCmd_[a], row, group * 2);
        ft->addWidget(txtCmd_[a], row, group * 2 + 1);
        connect(txtCmd_[a], &QLineEdit::textEdited, this, [this, a](const QString& t) {
            Settings.TeleconCmd[a] = Entered(txtCmd_[a], t);
            RefreshScreen();
        });
    }
    for (int i = 0; i < 3; ++i) {
        lblHelpCmd_[i] = MakeLabel(fraTelCome_, ArrayName("lblHelpCmd", i), Q(CommandHelpCaption(i)), true);
        lblHelpCmd_[i]->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // Each help label sits in row 5 under the pair of columns of group i.
        ft->addWidget(lblHelpCmd_[i], 5, i * 2, 1, 2);
    }
    right->addWidget(fraTelCome_);

    Frame4_ = Named(new QGroupBox(Q(kFrame4Caption), page), QStringLiteral("Frame4"));
    auto* f4 = new QGridLayout(Frame4_);
    for (int n = 1; n <= kInputs; ++n) {
        chkInputType_[n] =
            Named(new QCheckBox(Q(InputTypeCaption(n)), Frame4_), ArrayName("chkInputType", n));
        f4->addWidget(chkInputType_[n], (n - 1) / 4, (n - 1) % 4);
        // The input type is stored as 1 or 0 and is not followed by a refresh.
        connect(chkInputType_[n], &QCheckBox::clicked, this,
                [n](bool checked) { Settings.InputType[n] = checked ? 1 : 0; });
    }
    Label19_ = MakeLabel(Frame4_, QStringLiteral("Label19"), Q(kLabel19Caption), true);
    f4->addWidget(Label19_, 2, 0, 1, 4);
    right->addWidget(Frame4_);
    right->addStretch(1);

    // These handlers write Settings and then call RefreshScreen, so the page view that depends on
    // them is recomputed.
    connect(chkWakeUpTime_, &QCheckBox::clicked, this, [this](bool checked) {
        Settings.IgnoreInputAtPowerOn = checked;
        RefreshScreen();
    });
    connect(chkTelCome_, &QCheckBox::clicked, this, [this](bool checked) {
        Settings.AllowIncoming = checked;
        RefreshScreen();
    });
    connect(txtPassword_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Settings.Password = Entered(txtPassword_, t);
        RefreshScreen();
    });
    // Power-fail reporting is stored without a refresh.
    connect(chkBlackOut_, &QCheckBox::clicked, this,
            [](bool checked) { Settings.PowerFailReport = checked; });
    return page;
}

// Loads every general widget from Settings. setChecked and setText do not emit clicked or
// textEdited, so no handler runs while loading.
void frmSV21::ShowGeneralSettings() {
    chkBlackOut_->setChecked(Settings.PowerFailReport);
    optClearCallType_[ClearCallButtonOf(Settings)]->setChecked(true);
    const int16_t d = Settings.DialType;
    // Dial types 0 and 1 select their own buttons. Any other value selects the third; for example,
    // 7 checks optCircuit_[2].
    optCircuit_[d == 0 ? 0 : d == 1 ? 1 : 2]->setChecked(true);
    for (int n = 1; n <= kInputs; ++n) chkInputType_[n]->setChecked(Settings.InputType[n] != 0);
    for (int n = 1; n <= kDestinations; ++n) {
        // Both buttons are set explicitly so the pair always matches the stored choice.
        optMustCall_[n]->setChecked(Settings.MustCall[n]);
        optAnyOne_[n]->setChecked(!Settings.MustCall[n]);
    }
    chkWakeUpTime_->setChecked(Settings.IgnoreInputAtPowerOn);
    // Chatter times are shown as decimal text, which is then read back through
    // ChatterTimeFromText.
    for (int n = 1; n <= kInputs; ++n) txtCT_[n]->setText(QString::number(Settings.ChatterTime[n]));
    chkTelCome_->setChecked(Settings.AllowIncoming);
    txtPassword_->setText(Q(Settings.Password));
    for (int a = 1; a <= kTeleconCmds; ++a) txtCmd_[a]->setText(Q(Settings.TeleconCmd[a]));
}

void frmSV21::ApplyGeneralPage(const GeneralPageView& v) {
    // The button is checked only when it is not already checked, so a refresh that changes nothing
    // leaves the group alone.
    if (!optClearCallType_[v.clearCallButton]->isChecked())
        optClearCallType_[v.clearCallButton]->setChecked(true);
    SetEnabledIf(optClearCallType_[2], v.clearCall2Enabled);
    SetEnabledIf(Frame3_, v.circuitEnabled);
    // The frame and each button are disabled separately, matching how the telecontrol widgets are
    // handled below.
    for (QRadioButton* o : optCircuit_) SetEnabledIf(o, v.circuitEnabled);
    QWidget* telecon[] = {fraTelCome_, lblPassword_, txtPassword_, lblHelpPassword_};
    for (QWidget* w : telecon) SetEnabledIf(w, v.teleconEnabled);
    for (int a = 1; a <= kTeleconCmds; ++a) {
        SetEnabledIf(lblCmd_[a], v.teleconEnabled);
        SetEnabledIf(txtCmd_[a], v.teleconEnabled);
    }
    for (QLabel* l : lblHelpCmd_) SetEnabledIf(l, v.teleconEnabled);
    // Label inks change only when the view carries computed markers. Otherwise the previous inks
    // stay.
    if (v.markersComputed) {
        SetInk(lblPassword_, v.passwordInk);
        for (int a = 1; a <= kTeleconCmds; ++a) SetInk(lblCmd_[a], v.commandInk[a]);
    }
}

void frmSV21::optCircuit_Click() {
    // This is the reverse of the mapping in ShowGeneralSettings. Once any dial button is clicked,
    // a stored value other than 0 or 1 is written back as 2.
    Settings.DialType = optCircuit_[0]->isChecked() ? 0 : optCircuit_[1]->isChecked() ? 1 : 2;
}

void frmSV21::txtCT_Change(int n, const QString& text) {
    // Stores the converted time without refreshing the screen. The arrows pick the new value up on
    // their next step.
    Settings.ChatterTime[n] = ChatterTimeFromText(Entered(txtCT_[n], text));
}

void frmSV21::UpDownCT_Change(int n, int value) {
    // The spin value is copied into the text box. The next step size then comes from the
    // accelerator's ValueChanged, so holding an arrow can speed up stepping.
    SetBoxText(txtCT_[n], FromUtf8(std::to_string(value)));
    ChatterSpin* spin = UpDownCT_[n - 1];
    spin->setSingleStep(spin->Accelerator().ValueChanged());
}

void frmSV21::optClearCallType_Click(int k) {
    // When ApplyClearCallChoice returns true, a notice is shown before the refresh.
    if (ApplyClearCallChoice(k))
        MsgBox(ClearCallNoticeText(), PromptButtons::OK, PromptIcon::Information, kClearCallNoticeTitle);
    RefreshScreen();
}

}  // namespace du21r
