#include "editor/file_commands.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "core/cls_ini.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "link/transfer_log.h"
#include "support/api_error.h"
#include "support/du_error.h"
#include "support/syslog.h"
#include "support/win_error_texts.h"

namespace du21r {
namespace {

constexpr char16_t kFilter[] = u"設定ファイル (*.INI)|*.INI";
constexpr char16_t kDefaultExt[] = u"*.INI";
constexpr char16_t kOpenTitle[] = u"ﾌｧｲﾙを開く";
constexpr char16_t kSaveTitle[] = u"名前をつけて保存";
constexpr char16_t kErrorSource[] = u"frmSV21.";

std::u16string RecentKey(int n) { return u"FILE" + DecimalText(n); }

bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void ShowOpenFailed(const std::string& path, const std::u16string& reason) {
    std::u16string text = FromUtf8(path) + kOpenFailedSuffix;
    if (!reason.empty()) text += u"\r\n" + reason;
    MsgBox(text, PromptButtons::OK, PromptIcon::Exclamation, kAppTitle);
}

// Why a read failed, for the box that follows; empty where the reader has
// already shown its own message.
std::u16string OpenFailureReason(const SettingsReadResult& r) {
    switch (r.failure) {
        case SettingsReadFailure::NotFound:
            return u"ファイルが見つかりません。";
        case SettingsReadFailure::Unreadable:
            return r.detail.empty() ? u"ファイルを読み込めません。" : r.detail;
        default:
            return {};
    }
}

}  // namespace

std::u16string SaveChangesQuestion() { return u"設定内容の変更があります。\r\n現在の設定を保存しますか？"; }

std::u16string FileErrorReason(int error) {
    switch (error) {
        case 0:
            return {};
        case EACCES:
        case EPERM:
            return u"アクセス権がありません。";
        case EROFS:
            return u"読み取り専用の場所です。";
        case ENOSPC:
        case EDQUOT:
            return u"ディスクの空き容量が足りません。";
        case ENOENT:
        case ENOTDIR:
            return u"フォルダが見つかりません。";
        case EISDIR:
            return u"同じ名前のフォルダがあります。";
        case ENAMETOOLONG:
            return u"ファイル名が長すぎます。";
        default: {
            const std::u16string text = WinErrorText(WindowsErrorFromErrno(error));
            return text.empty() ? u"エラー番号 " + FromUtf8(std::to_string(error)) : text;
        }
    }
}

template <typename F>
void FileCommands::Guarded(F&& command) {
    // A failure inside a command ends it; the user sees the error report, and
    // the hidden window's copy of the system log takes the new line.
    try {
        command();
    } catch (const DuError& e) {
        ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
        G_showLogMsg();
    } catch (const std::exception& e) {
        ShowErrMsg(0, FromUtf8(e.what()), kErrorSource, 0);
        G_showLogMsg();
    }
}

FileDialogRequest FileCommands::DialogRequest(bool forSaving) const {
    FileDialogRequest r;
    r.title = forSaving ? kSaveTitle : kOpenTitle;
    r.filter = kFilter;
    r.defaultExt = kDefaultExt;
    if (!IsBlank(CurrentFilePath)) r.initialPath = CurrentFilePath;
    // A save dialog that insisted on existing files could never name a new one.
    r.fileMustExist = !forSaving;
    return r;
}

namespace {

// The first character of a setting that a settings file (code page 932) cannot
// hold, with the key it belongs to; empty when every text can be stored.
std::u16string UnstorableCharacterNote(const DeviceSettings& record) {
    for (const auto& [key, value] : SettingsFileEntries(record)) {
        std::string bytes;
        size_t bad = 0;
        if (EncodeCp932(value, bytes, &bad)) continue;
        size_t len = 1;
        if (value[bad] >= 0xD800 && value[bad] <= 0xDBFF && bad + 1 < value.size()) len = 2;
        return key + u"に設定ファイルに書けない文字「" + value.substr(bad, len) + u"」があります。";
    }
    return {};
}

}  // namespace

namespace {

// The box after a failed save: the file, then why, then what to do.
std::u16string SaveFailureText(const std::string& chosen, const SettingsWriteResult& r) {
    std::u16string text = FromUtf8(chosen) + kSaveFailedSuffix;
    const std::u16string reason = FileErrorReason(r.error);
    switch (r.failure) {
        case SettingsWriteFailure::NotWritable:
            text += u"\r\n";
            text += kWriteProtectedNote;
            return text;
        case SettingsWriteFailure::Backup:
            text += u"\r\nバックアップファイル " + FromUtf8(r.file) + u" に書き込めません。";
            if (!reason.empty()) text += u"\r\n" + reason;
            text += u"\r\nこのファイルを書き込めるようにしてから、もう一度保存してください。";
            return text;
        case SettingsWriteFailure::OldFile:
            text += u"\r\n置き換える前のファイルを読み込めません。";
            if (!reason.empty()) text += u"\r\n" + reason;
            text += u"\r\n別の名前を付けて保存してください。";
            return text;
        default:
            break;
    }
    if (!reason.empty()) {
        text += u"\r\n" + reason;
        text += r.error == ENOSPC || r.error == EDQUOT
                    ? u"\r\n空き容量を作るか、別の場所に保存してください。"
                    : u"\r\n別の場所を選んで保存してください。";
        return text;
    }
    const std::u16string note = UnstorableCharacterNote(Settings);
    if (!note.empty()) text += u"\r\n" + note;
    return text;
}

}  // namespace

bool FileCommands::WriteTo(std::string& path, bool overwriteSilently) {
    const std::string chosen = path;
    SettingsWriteResult result;
    if (WriteSettingsFile(path, overwriteSilently, &result)) return true;
    // The user declined to overwrite: nothing to report.
    if (result.failure != SettingsWriteFailure::Declined)
        MsgBox(SaveFailureText(chosen, result), PromptButtons::OK, PromptIcon::Exclamation, kAppTitle);
    return false;
}

FileCommands::SaveAsResult FileCommands::SaveAsFlow(bool addToRecent) {
    std::optional<std::string> chosen = CurrentPrompt().SaveFileName(DialogRequest(true));
    if (!chosen) return SaveAsResult::Cancelled;
    std::string path = *chosen;
    if (!WriteTo(path, false)) return SaveAsResult::NotWritten;
    CurrentFilePath = *chosen;
    SavedSettings = Settings;
    view_.UpdateTitle();
    if (addToRecent) {
        AddRecentFile(CurrentFilePath);
        view_.RebuildRecentMenu();
    }
    return SaveAsResult::Written;
}

int16_t FileCommands::ConfirmSaveChanges() {
    if (!IsSettingsChanged()) return 0;
    switch (
        MsgBox(SaveChangesQuestion(), PromptButtons::YesNoCancel, PromptIcon::Question, kSaveQuestionTitle)) {
        case PromptAnswer::Yes: {
            // The user asked for the edits to be kept: unless they are now in a
            // file, the command that would drop them does not go on.
            int16_t result = -1;
            Guarded([&] {
                if (SaveAsFlow(true) == SaveAsResult::Written) result = 1;
            });
            return result;
        }
        case PromptAnswer::No:
            return 0;
        default:
            return -1;
    }
}

void FileCommands::NewConfigFile() {
    if (ConfirmSaveChanges() == -1) return;
    Guarded([&] {
        view_.NewSettings();
        view_.ShowSettings();
    });
}

bool FileCommands::ReadTransFile() { return ConfirmSaveChanges() != -1; }

void FileCommands::OpenChosen(const std::string& path) {
    std::u16string reason;
    if (OpenSettingsFile(path, &reason))
        view_.ShowSettings();
    else
        ShowOpenFailed(path, reason);
}

void FileCommands::OpenConfigFile() {
    if (ConfirmSaveChanges() == -1) return;
    Guarded([&] {
        std::optional<std::string> chosen = CurrentPrompt().OpenFileName(DialogRequest(false));
        if (!chosen) return;
        OpenChosen(*chosen);
    });
}

void FileCommands::OpenGivenFile(const std::string& path) {
    if (ConfirmSaveChanges() == -1) return;
    Guarded([&] { OpenChosen(path); });
}

bool FileCommands::OpenSettingsFile(const std::string& path, std::u16string* reason) {
    const DeviceSettings before = Settings;
    const int16_t typeBefore = CurrentType;
    const std::string pathBefore = CurrentFilePath;
    if (reason) reason->clear();
    try {
        SettingsReadResult read;
        if (!ReadSettingsFile(path, &read)) {
            Settings = before;
            if (reason) *reason = OpenFailureReason(read);
            return false;
        }
        CurrentFilePath = path;
        CurrentType = Settings.ModelCode;
        view_.UpdateTitle();
        SavedSettings = Settings;
        LoadCenterLists();
    } catch (...) {
        Settings = before;
        CurrentType = typeBefore;
        CurrentFilePath = pathBefore;
        view_.UpdateTitle();
        throw;
    }
    AddRecentFile(CurrentFilePath);
    view_.RebuildRecentMenu();
    return true;
}

void FileCommands::OverwriteFile() {
    Guarded([&] {
        if (CurrentFilePath.empty() || !FileExists(CurrentFilePath)) {
            SaveAsFlow(false);
            return;
        }
        std::string path = CurrentFilePath;
        if (WriteTo(path, true)) SavedSettings = Settings;
    });
}

void FileCommands::MakeConfigFile() {
    Guarded([&] { SaveAsFlow(true); });
}

void FileCommands::FileRef(int index) {
    if (index < 0 || index >= recentFiles_.Count()) return;
    if (ConfirmSaveChanges() == -1) return;
    Guarded([&] { OpenChosen(ToUtf8(recentFiles_.Strings(index))); });
}

void FileCommands::ChangeType() {
    if (ConfirmSaveChanges() == -1) return;
    Guarded([&] {
        CurrentType = OtherType(CurrentType);
        LoadCenterLists();
        view_.NewSettings();
        view_.UpdateTitle();
        view_.ShowSettings();
    });
}

void FileCommands::DataReaded(bool completed) {
    Guarded([&] {
        if (completed) {
            CurrentFilePath.clear();
            SavedSettings = Settings;
        } else if (Settings.ModelCode == kTypeA || Settings.ModelCode == kTypeD) {
            // The port search may have switched the type before the read failed;
            // the window keeps showing the settings it had, of their own type.
            CurrentType = Settings.ModelCode;
        }
        LoadCenterLists();
        view_.UpdateTitle();
        view_.ShowSettings();
    });
}

void FileCommands::DataWrited() {
    Guarded([&] { view_.ShowSettings(); });
}

void FileCommands::AddRecentFile(const std::string& path) {
    const std::u16string p = FromUtf8(path);
    const int32_t at = recentFiles_.IndexOf(p);
    if (at >= 0) recentFiles_.Delete(at);
    recentFiles_.Insert(0, p);
    if (recentFiles_.Count() > kMaxRecentFiles) recentFiles_.Delete(kMaxRecentFiles);
}

std::vector<std::u16string> FileCommands::RecentMenuCaptions() const {
    std::vector<std::u16string> captions;
    const int32_t shown = std::min<int32_t>(recentFiles_.Count(), kMaxRecentFiles);
    for (int32_t j = 0; j < shown; ++j) {
        const char16_t digit = static_cast<char16_t>(u'0' + (j + 1) % 10);
        // A "&" in a path is shown as itself, not taken for an access key.
        std::u16string path;
        for (char16_t c : recentFiles_.Strings(j)) {
            path += c;
            if (c == u'&') path += c;
        }
        captions.push_back(u"&" + std::u16string(1, digit) + u" " + path);
    }
    return captions;
}

void FileCommands::LoadRecentFiles() {
    recentFiles_ = CStringList();
    Cls_Ini ini;
    ini.Path(PreferencesFilePath());
    ini.Read();
    ini.Section(kRecentSection);
    // A hand-edited file may hold more keys than there are menu entries.
    for (int n = 0; n < kMaxRecentFiles; ++n) {
        const std::u16string path = ini.GetString(RecentKey(n), u"");
        if (path.empty()) break;
        recentFiles_.Add(path);
    }
}

void FileCommands::SaveRecentFiles() {
    Cls_Ini ini;
    ini.Path(PreferencesFilePath());
    ini.Read();
    // A preferences file that exists but could not be understood is left alone
    // rather than replaced by one holding the recent files only.
    const IniReadStatus status = ini.ReadStatus();
    if (status != IniReadStatus::Ok && status != IniReadStatus::Missing && status != IniReadStatus::Empty)
        return;
    if (ini.Form().Faulty()) return;  // saved as UTF-8 or with LF line ends: read as nothing
    ini.Section(kRecentSection);
    // An entry the file cannot hold (a character outside code page 932, a
    // control character) is left out, so that the others are still saved.
    int next = 0;
    for (int32_t n = 0; n < recentFiles_.Count(); ++n) {
        const std::u16string& entry = recentFiles_.Strings(n);
        std::string bytes;
        const bool control = std::any_of(entry.begin(), entry.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
        if (control || !EncodeCp932(entry, bytes)) continue;
        ini.SetString(RecentKey(next++), entry);
    }
    // Keys of a longer list saved before would otherwise come back as entries.
    for (int n = next; n < kMaxRecentFiles; ++n) ini.Delete(kRecentSection, RecentKey(n));
    ini.Save();
}

}  // namespace du21r
