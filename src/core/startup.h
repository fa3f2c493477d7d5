// mdlMain: the start-up procedure of the desktop application and its orderly
// end, free of any window toolkit. The checks, messages, log lines and order
// of steps live here; the windows they lead to are created by a host that the
// caller supplies, so the whole sequence can be driven without a display.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace du21r {

// The data files the program cannot work without.
inline constexpr char kReferenceDataFileName[] = "DEFAULT.CFG";
inline constexpr std::array<const char*, 4> kStepPictureNames{nullptr, "Step1.bmp", "Step2.bmp", "Step3.bmp"};

inline constexpr char16_t kStartupErrorTitle[] = u"プログラム起動エラー";
inline constexpr char16_t kStartupLogSource[] = u"mdlMain.";
// Log texts and message texts of the two start-up failures.
inline constexpr char16_t kReferenceMissingLog[] = u"設定ファイルが見つかりません。";
inline constexpr char16_t kReferenceMissingMessage[] = u"コード変換用ファイルが見つかりません。\r\n再セットアップして下さい。";
// A reference data file that is UTF-8 or has LF-only line ends; the message is
// followed by the reason and the remedy.
inline constexpr char16_t kReferenceUnreadableLog[] = u"コード変換用ファイルを読み込めません。";
inline constexpr char16_t kReferenceUnreadableMessage[] = u"コード変換用ファイルを読み込めません。";
// Title of the notice about a preferences file that is not read.
inline constexpr char16_t kPreferencesNoticeTitle[] = u"DU21R設定";
inline constexpr char16_t kStepPictureMissingLog[] = u"転送説明用ファイルが見つかりません。";
inline constexpr char16_t kStepPictureMissingMessage[] = u"転送説明用ファイルが見つかりません。\r\n再セットアップして下さい。";

// Without a Japanese font every text of the windows is drawn as empty boxes.
// The box that says so is in English too (the Japanese may not be readable)
// and names the package that brings the font.
inline constexpr char kJapaneseFontPackage[] = "fonts-noto-cjk";
inline constexpr char16_t kMissingFontTitle[] = u"DU21R";
std::u16string MissingJapaneseFontText();
// Shows that box (once, at start-up) when `canShowJapanese` is false.
void WarnIfNoJapaneseFont(bool canShowJapanese);

// Device version assumed until a device reports its own.
inline constexpr int16_t kInitialDeviceVersion = 300;

// What the start-up procedure needs done by the program around it.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    // Busy (hourglass) pointer on or off.
    virtual void SetBusyPointer(bool busy) = 0;
    // Loads the two message code tables from the reference data file. Supplied
    // by the caller because the code tables belong to a higher layer.
    virtual void LoadCodeTables() = 0;
    // Shows the type selection window frmSelSVType, not modal.
    virtual void ShowTypeSelection() = 0;
    // Loads the hidden log window frmDontShow without showing it.
    virtual void LoadHiddenLogWindow() = 0;
};

enum class StartupResult {
    Running,  // the selection window is up: the application lives on
    Failed    // a required file is missing: the process must end at once
};

// Full path of step picture n (1..3) in the data folder.
std::string StepPicturePath(int n);

// The start-up procedure: resets the application state, prepares the system
// log, checks DEFAULT.CFG, loads the code tables, checks the three step
// pictures, shows the selection window and loads the hidden window. On a
// missing file it logs and shows the failure and returns Failed with AppEnding
// set; nothing after the failed check runs.
StartupResult RunStartup(StartupHost& host);

// What the orderly end needs from the main window around it.
class EndHost {
public:
    virtual ~EndHost() = default;
    // The unsaved-changes question; -1 when the user cancelled.
    virtual int16_t ConfirmSaveChanges() = 0;
    // Unloads the hidden log window frmDontShow (EndApplication).
    virtual void UnloadHiddenLogWindow() = 0;
    // Writes the recent-file list to the preferences file.
    virtual void SaveRecentFiles() = 0;
};

// Close reasons of the main window's close request.
inline constexpr int kCloseFromFrame = 0;  // the user closed it from its frame or system menu
inline constexpr int kCloseByCode = 1;     // closed by program code or by the system

// mnuEndOfApp ("終了(&X)"): asks about unsaved changes; returns true when the
// main window is to be unloaded now (AppEnding is then set), false when the
// user cancelled.
bool EndCommand(EndHost& host);

// Close request of the main window: returns true when the close is cancelled.
// The unsaved-changes question is asked only when the end command has not
// asked it already, so it comes exactly once per close.
bool MainWindowCloseRequest(EndHost& host, int closeReason);

// The type that mnuChangeType switches to, and the caption of that entry.
int16_t OtherType(int16_t type);
std::u16string ChangeTypeCaption(int16_t currentType);

}  // namespace du21r
