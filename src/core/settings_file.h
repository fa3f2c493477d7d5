// Settings files: one complete DeviceSettings record as an INI document with the
// single section "設定". ReadSettingsFile loads a file into Settings and turns
// away files that are not settings files of the Sentovarin 21V family;
// WriteSettingsFile stores Settings, asks before it replaces a file and keeps a
// copy of the replaced file as "backup.ini" beside the logs (StateDir).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/device_settings.h"
#include "text/text_form.h"

namespace du21r {

inline constexpr char16_t kSettingsSection[] = u"設定";
inline constexpr char kBackupFileName[] = "backup.ini";

// Why a read failed, for callers that explain it themselves (the command-line
// companion). The application only looks at the flag ReadSettingsFile returns.
enum class SettingsReadFailure {
    None,
    NotFound,      // no file of that name (or a folder); nothing shown
    NoTypeChosen,  // refused: no device type chosen yet; message shown
    NotSettings,   // refused: not a Sentovarin 21V settings file; message shown
    Unreadable,    // cannot be read, or a value cannot be converted; logged, nothing shown
};

struct SettingsReadResult {
    SettingsReadFailure failure = SettingsReadFailure::None;
    std::u16string detail;  // for Unreadable: what went wrong, key included where known
    bool notText = false;   // the file is not code page 932 text (turned away as NotSettings)
    TextForm form;          // for NotSettings: UTF-8 or LF-only line ends, the reason given in the message
};

// Loads the settings file at `path` (UTF-8) into Settings. On failure Settings is
// unchanged. A file of the other device type is accepted; the caller switches
// CurrentType to its ModelCode. A file refused because it is UTF-8 or has
// LF-only line ends gets the reason and the remedy in the refusal's message.
bool ReadSettingsFile(const std::string& path, SettingsReadResult* result = nullptr);

// The device type a settings file declares ("Sentovarin の機種" 3 or 4), read
// quietly: 0 for anything else, a missing or unreadable file included.
int16_t SettingsFileType(const std::string& path);

// "backup.ini" in the folder of the logs (StateDir).
std::string BackupFilePath();

// Why a write failed, for the message that tells the user.
enum class SettingsWriteFailure {
    None,
    Declined,      // the user chose not to replace the existing file
    NoTypeChosen,  // nothing to store yet
    OldFile,       // the file to be replaced could not be read for its backup copy
    Backup,        // "backup.ini" could not be written
    Write,         // the settings file could not be written
};

struct SettingsWriteResult {
    SettingsWriteFailure failure = SettingsWriteFailure::None;
    std::string file;  // the file that failed: the settings file or "backup.ini"
    int error = 0;     // errno of the failed step; 0 when it is not a system failure
};

// Stores Settings in `path`. When the file exists it is replaced only after the
// user agreed (or at once when `overwriteSilently`), and its old contents go to
// "backup.ini" first. When the user declines, `path` becomes "" and the result is
// false. The new file is written beside the old one and renamed into place, so a
// failed save leaves the previous file as it was and returns false; `result`
// (when given) then tells which file failed and why.
bool WriteSettingsFile(std::string& path, bool overwriteSilently, SettingsWriteResult* result = nullptr);

// One key of a settings file bound to its field of a record: the key text, the
// field, and the value the reader uses when the key is missing.
struct SettingsKeyBinding {
    std::u16string key;
    std::variant<int16_t*, int32_t*, bool*, std::u16string*> field;
    std::variant<int16_t, int32_t, bool, std::u16string> missing;
};

// The 81 keys in the order a settings file holds them, bound to `record`.
std::vector<SettingsKeyBinding> SettingsFileKeys(DeviceSettings& record);

// The key lines of `record` as a settings file holds them: key and value text,
// in file order.
std::vector<std::pair<std::u16string, std::u16string>> SettingsFileEntries(const DeviceSettings& record);

}  // namespace du21r
