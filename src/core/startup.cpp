#include "core/startup.h"

#include <exception>

#include "core/device_settings.h"
#include "core/preferences.h"
#include "text/text_form.h"
#include "text/cp932.h"
#include "support/app_paths.h"
#include "support/du_error.h"
#include "support/syslog.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

// A start-up failure: the normal pointer comes back first so the box is not
// shown under an hourglass, then the log line, then the box.
StartupResult FailStartup(StartupHost& host, const std::u16string& logText, const std::u16string& message) {
    host.SetBusyPointer(false);
    LogErrMsg(0, logText, kStartupLogSource, 0);
    MsgBox(message, PromptButtons::OK, PromptIcon::None, kStartupErrorTitle);
    AppEnding = true;
    return StartupResult::Failed;
}

}  // namespace

std::string StepPicturePath(int n) { return DataFilePath(kStepPictureNames.at(static_cast<size_t>(n))); }

StartupResult RunStartup(StartupHost& host) {
    AppEnding = false;
    host.SetBusyPointer(true);
    InitSysLog();
    CurrentFilePath.clear();
    DeviceVersion = kInitialDeviceVersion;

    if (!FileExists(ReferenceDataFilePath())) {
        return FailStartup(host, kReferenceMissingLog, kReferenceMissingMessage);
    }
    // Saved by another tool (UTF-8, LF line ends) it would read as empty: the
    // program cannot work with it, so it ends as for a missing one, saying why.
    if (const TextForm form = InspectTextFile(ReferenceDataFilePath()); form.Faulty()) {
        return FailStartup(host, kReferenceUnreadableLog,
                           std::u16string(kReferenceUnreadableMessage) + u"\r\n" + TextFormAdvice(form, ReferenceDataFilePath()));
    }
    try {
        host.LoadCodeTables();
    } catch (const DuError& e) {
        // A damaged reference file must not end the program with an unhandled
        // error: the failure goes to the system log, as start-up failures do,
        // and the program goes on (messages then show as unconvertible).
        LogErrMsg(e.Number(), e.Description(), kStartupLogSource, 0);
    } catch (const std::exception& e) {
        LogErrMsg(0, FromUtf8(e.what()), kStartupLogSource, 0);
    }

    for (int n = 1; n <= 3; ++n) {
        if (!FileExists(StepPicturePath(n))) {
            return FailStartup(host, kStepPictureMissingLog, kStepPictureMissingMessage);
        }
    }

    // A preferences file that is not read leaves the port pins unused: said
    // once here, and the program goes on with the defaults.
    if (const std::u16string problem = PreferencesProblemText(); !problem.empty()) {
        host.SetBusyPointer(false);
        MsgBox(problem, PromptButtons::OK, PromptIcon::Exclamation, kPreferencesNoticeTitle);
    }

    host.ShowTypeSelection();
    host.LoadHiddenLogWindow();
    host.SetBusyPointer(false);
    return StartupResult::Running;
}

std::u16string MissingJapaneseFontText() {
    const std::u16string package = FromUtf8(kJapaneseFontPackage);
    return u"日本語のフォントがインストールされていないため、画面の文字を表示できません。\r\n"
           u"パッケージ " + package + u" をインストールしてから、もう一度起動してください。\r\n"
           u"\r\n"
           u"No Japanese font is installed, so the texts of this program cannot be shown.\r\n"
           u"Install the package " + package + u" (sudo apt-get install " + package +
           u") and start DU21R again.";
}

void WarnIfNoJapaneseFont(bool canShowJapanese) {
    if (canShowJapanese) return;
    MsgBox(MissingJapaneseFontText(), PromptButtons::OK, PromptIcon::Exclamation, kMissingFontTitle);
}

bool EndCommand(EndHost& host) {
    if (host.ConfirmSaveChanges() == -1) return false;
    AppEnding = true;
    return true;
}

bool MainWindowCloseRequest(EndHost& host, int closeReason) {
    if (!AppEnding && host.ConfirmSaveChanges() == -1) return true;
    if (closeReason == kCloseFromFrame || AppEnding) host.UnloadHiddenLogWindow();
    host.SaveRecentFiles();
    return false;
}

int16_t OtherType(int16_t type) { return type == kTypeA ? kTypeD : kTypeA; }

std::u16string ChangeTypeCaption(int16_t currentType) { return TypeName(OtherType(currentType)) + u"の設定"; }

}  // namespace du21r
