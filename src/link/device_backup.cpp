/*
 * Saves, lists and loads backups of a device's memories, and supplies the write hooks that take
 * one before a write. SaveDeviceBackup decodes the memories to find destination 1's number, writes
 * the two images, a settings file and info.ini into a hidden temporary folder, renames it to a
 * folder named by the time, and then prunes the oldest. ListDeviceBackups and LoadDeviceBackup
 * read info.ini back through LoadInfo; loading also reads both images and checks their sizes.
 * DeviceBackupKeeper fills a DeviceBackup from what the exchange read and from the session and
 * port state, and BackupRestorer hands a saved backup's images to the write instead.
 */
#include "link/device_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/cls_ini.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "link/port_paths.h"
#include "link/transfer_history.h"
#include "support/api_error.h"
#include "support/app_paths.h"
#include "support/atomic_file.h"
#include "support/user_prompt.h"
#include "support/win_error_texts.h"
#include "text/cp932.h"

namespace du21r {
namespace {

namespace fs = std::filesystem;

// Keys of info.ini's single section; WriteInfo stores them and LoadInfo reads the same keys back,
// so both must change together.
constexpr char16_t kInfoSection[] = u"控え";
constexpr char16_t kKeyTime[] = u"日時";
constexpr char16_t kKeyPort[] = u"ポート";
constexpr char16_t kKeyPortPath[] = u"ポートのパス";
constexpr char16_t kKeyType[] = u"機種";
constexpr char16_t kKeyVersion[] = u"本体バージョン";
constexpr char16_t kKeyLength[] = u"外部メモリ長";
constexpr char16_t kKeyFirstNumber[] = u"電話番号1";
// The leading dot makes BackupNames skip a folder still being filled or left behind by a failed
// save, so it is never listed and never counts toward pruning.
constexpr char kIncompletePrefix[] = ".incomplete-";

// "folder: reason" in the words of the system's error texts.
std::string Reason(const std::string& path, int err) {
    // The errno value is turned into the matching Windows error code so the reason reads like the
    // application's other error texts.
    return path + ": " + ToUtf8(WinErrorText(WindowsErrorFromErrno(err)));
}

// Zero-padded fields make the names sort by time as plain strings, which BackupNames' sort and
// Prune's removal from the front rely on.
std::string FolderName(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// Reads back the BackupTimeText form; false unless all six numbers parse, and text after the
// seconds is ignored.
bool ParseTime(const std::string& text, LocalTime& t) {
    return std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                       &t.second) == 6;
}

// An existing folder is not an error for create_directories, so only a real failure sets `err`.
bool MakeFolders(const std::string& path, int& err) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        err = ec.value();
        return false;
    }
    return true;
}

// The image is replaced as a whole, and on failure `error` names the file and the system's reason.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    int err = 0;
    if (ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              &err))
        return true;
    error = Reason(path, err);
    return false;
}

// The settings the memories decode to, as the application reads a device.
DeviceSettings Decode(const DeviceBackup& b) {
    DeviceSettings s;
    ResetSettings(s);
    std::vector<uint8_t> outside(kOutsideMemorySize, 0);
    std::copy_n(b.external.begin(), std::min(b.external.size(), outside.size()), outside.begin());
    (void)ReadInsideEEPROMData(b.internal, s);
    (void)ReadOutsideEEPROMData(outside, s);
    s.ModelCode = b.type;
    return s;
}

// Writes `record` as a settings file through the application's writer, which
// stores the working settings.
bool WriteRecord(const DeviceSettings& record, int16_t type, const std::string& path) {
    // The settings writer stores the global Settings and CurrentType, so the record is swapped in
    // and the working values are put back whichever way the write ends.
    const DeviceSettings working = Settings;
    const int16_t workingType = CurrentType;
    Settings = record;
    CurrentType = type;
    std::string target = path;
    const bool ok = WriteSettingsFile(target, true);
    Settings = working;
    CurrentType = workingType;
    return ok;
}

// Save reports only success, so a failure is always worded as the write-protect error.
bool WriteInfo(const DeviceBackup& b, const std::string& path, std::string& error) {
    Cls_Ini ini;
    ini.Path(path);
    ini.Section(kInfoSection);
    ini.SetString(kKeyTime, FromUtf8(BackupTimeText(b.time)));
    ini.SetInt(kKeyPort, b.port);
    ini.SetString(kKeyPortPath, FromUtf8(b.portPath));
    ini.SetInt(kKeyType, b.type);
    ini.SetString(kKeyVersion, b.versionLine);
    ini.SetLong(kKeyLength, b.statedLength);
    ini.SetString(kKeyFirstNumber, b.firstNumber);
    if (ini.Save()) return true;
    error = path + ": " + ToUtf8(WinErrorText(kErrorWriteProtect));
    return false;
}

// Only folders count; hidden names end the scan early never, but a directory error stops it
// silently. Sorted ascending, the oldest backup comes first.
std::vector<std::string> BackupNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(BackupsRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(ec)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// With 103 backups, i runs 0 to 2, so the three oldest go and 100 remain; removal errors are
// ignored.
void Prune() {
    std::vector<std::string> names = BackupNames();
    if (names.size() <= static_cast<size_t>(kBackupsKept)) return;
    for (size_t i = 0; i + kBackupsKept < names.size(); ++i) {
        std::error_code ec;
        fs::remove_all(JoinPath(BackupsRoot(), names[i]), ec);
    }
}

// Any status other than Ok, including a file over kOutsideMemorySize as the limit given to
// ReadWholeFile, gives the same reason.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::string bytes;
    if (ReadWholeFile(path, bytes, kOutsideMemorySize) != FileReadStatus::Ok) {
        error = path + ": cannot be read";
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Needs a readable info.ini, a time that parses and a type of A or D; a key that throws while
// being read is reported as damage.
bool LoadInfo(const std::string& folder, DeviceBackup& b, std::string& error) {
    Cls_Ini ini;
    ini.Path(JoinPath(folder, kBackupInfoFile));
    if (!ini.Read() || ini.ReadStatus() != IniReadStatus::Ok) {
        error = ini.Path() + ": cannot be read";
        return false;
    }
    ini.Section(kInfoSection);
    b.folder = folder;
    try {
        if (!ParseTime(ToUtf8(ini.GetString(kKeyTime, u"")), b.time)) {
            error = ini.Path() + ": no time";
            return false;
        }
        b.port = ini.GetInt(kKeyPort, 0);
        b.portPath = ToUtf8(ini.GetString(kKeyPortPath, u""));
        b.type = ini.GetInt(kKeyType, 0);
        b.versionLine = ini.GetString(kKeyVersion, u"");
        b.statedLength = ini.GetLong(kKeyLength, 0);
        b.firstNumber = ini.GetString(kKeyFirstNumber, u"");
    } catch (const std::exception&) {
        error = ini.Path() + ": damaged";
        return false;
    }
    if (b.type != kTypeA && b.type != kTypeD) {
        error = ini.Path() + ": no device type";
        return false;
    }
    return true;
}

}  // namespace

std::string BackupsRoot() { return JoinPath(RecordsFolder(), kBackupsFolderName); }

std::string BackupTimeText(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// The decoded settings supply destination 1's number, replacing whatever the caller put in
// firstNumber.
bool SaveDeviceBackup(DeviceBackup& b, std::string& error) {
    const std::string root = BackupsRoot();
    int err = 0;
    if (!MakeFolders(root, err)) {
        error = Reason(root, err);
        return false;
    }
    // mkdtemp replaces the XXXXXX in the buffer, so `temp` holds the real folder path afterwards.
    std::string temp = JoinPath(root, std::string(kIncompletePrefix) + "XXXXXX");
    if (::mkdtemp(temp.data()) == nullptr) {
        error = Reason(root, errno);
        return false;
    }
    const DeviceSettings decoded = Decode(b);
    b.firstNumber = decoded.TelNum[1];
    // The && chain stops at the first failure, leaving that failure's reason in `error`.
    bool ok = WriteBytes(JoinPath(temp, kBackupInternalFile), b.internal, error) &&
              WriteBytes(JoinPath(temp, kBackupExternalFile), b.external, error);
    if (ok && !WriteRecord(decoded, b.type, JoinPath(temp, kBackupSettingsFile))) {
        error = JoinPath(temp, kBackupSettingsFile) + ": " + ToUtf8(WinErrorText(kErrorWriteProtect));
        ok = false;
    }
    ok = ok && WriteInfo(b, JoinPath(temp, kBackupInfoFile), error);
    if (ok) {
        // Two writes within one second get the next free name.
        const std::string base = FolderName(b.time);
        ok = false;
        // Tries the plain name, then "-2" up to "-999"; a name already taken is skipped, and a
        // rename that loses a race with another folder of that name moves on to the next.
        for (int n = 1; n < 1000 && !ok; ++n) {
            const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
            const std::string target = JoinPath(root, name);
            struct stat st{};
            if (::stat(target.c_str(), &st) == 0) continue;
            if (::rename(temp.c_str(), target.c_str()) == 0) {
                b.folder = target;
                ok = true;
            } else if (errno != EEXIST && errno != ENOTEMPTY) {
                error = Reason(target, errno);
                break;
            }
        }
        // Every candidate name was taken, reported as "already exists" for the root.
        if (!ok && error.empty()) error = Reason(root, EEXIST);
    }
    // Any failure removes the temporary folder, so nothing partial stays under the root.
    if (!ok) {
        std::error_code ec;
        fs::remove_all(temp, ec);
        return false;
    }
    // Pruning runs only after a successful save, with the new backup counted among the kept ones.
    Prune();
    return true;
}

// Reversing the ascending names gives newest first; a folder whose info.ini cannot be read is left
// out without notice, and the memories stay empty.
std::vector<DeviceBackup> ListDeviceBackups() {
    std::vector<DeviceBackup> list;
    std::vector<std::string> names = BackupNames();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        DeviceBackup b;
        std::string error;
        if (LoadInfo(JoinPath(BackupsRoot(), *it), b, error)) list.push_back(std::move(b));
    }
    return list;
}

bool LoadDeviceBackup(const std::string& folder, DeviceBackup& b, std::string& error) {
    b = DeviceBackup{};
    std::string path = folder;
    struct stat st{};
    // A bare name that does not exist relative to the working folder is looked up under
    // BackupsRoot().
    if (folder.find('/') == std::string::npos && ::stat(folder.c_str(), &st) != 0)
        path = JoinPath(BackupsRoot(), folder);
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path + ": no such backup";
        return false;
    }
    if (!LoadInfo(path, b, error)) return false;
    if (!ReadBytes(JoinPath(path, kBackupInternalFile), b.internal, error) ||
        !ReadBytes(JoinPath(path, kBackupExternalFile), b.external, error))
        return false;
    // The internal image must be exactly kInsideMemorySize bytes, and the external one at least
    // two transfer blocks in whole blocks, before a restore may write them.
    if (b.internal.size() != kInsideMemorySize) {
        error = JoinPath(path, kBackupInternalFile) + ": not a 256-byte memory image";
        return false;
    }
    if (b.external.size() < 2 * kTransferBlock || b.external.size() % kTransferBlock != 0) {
        error = JoinPath(path, kBackupExternalFile) + ": not a message memory image in whole blocks";
        return false;
    }
    return true;
}

DeviceBackupKeeper::DeviceBackupKeeper(const TransferSession& session, const TransferState& state,
                                       Decision goOnWithout)
    : session_(session), state_(state), goOnWithout_(std::move(goOnWithout)) {}

bool DeviceBackupKeeper::BeforeFirstWrite(const DeviceMemories& m) {
    // Cleared first so a skipped or failed backup leaves SavedFolder() empty.
    savedFolder_.clear();
    // A device without settings gets no backup and the write goes on.
    if (!m.holdsSettings) return true;
    DeviceBackup b;
    b.time = NowLocal();
    b.port = state_.portInUse;
    b.portPath = CommDevicePath(state_.portInUse);
    b.type = CurrentType;
    b.versionLine = session_.VersionLine();
    b.internal.assign(m.internal.begin(), m.internal.end());
    b.external = m.external;
    b.statedLength = m.statedLength;
    std::string error;
    if (SaveDeviceBackup(b, error)) {
        savedFolder_ = b.folder;
        return true;
    }
    // An empty Decision counts as "stop", so the write is abandoned.
    return goOnWithout_ && goOnWithout_(error);
}

BackupRestorer::BackupRestorer(const DeviceBackup& backup, const TransferSession& session, const TransferState& state,
                               Decision goOnWithout)
    : DeviceBackupKeeper(session, state, std::move(goOnWithout)), backup_(backup) {}

bool BackupRestorer::ImagesToWrite(WriteImages& images) {
    // A backup from LoadDeviceBackup has a 256-byte internal image, so its first 128 bytes are
    // always in range.
    images.internal.assign(backup_.internal.begin(), backup_.internal.begin() + kWrittenInternalLength);
    images.external = backup_.external;
    return true;
}

std::vector<std::u16string> BackupListColumns() {
    return {u"日時", u"ポート", u"機種", u"本体バージョン", u"通報先１の電話番号"};
}

std::vector<std::u16string> BackupListRow(const DeviceBackup& b) {
    // The port shows as "COMn", with the device path in parentheses when one was recorded.
    std::u16string port = FromUtf8("COM" + std::to_string(b.port));
    if (!b.portPath.empty()) port += u" (" + FromUtf8(b.portPath) + u")";
    return {FromUtf8(BackupTimeText(b.time)), port, TypeName(b.type), b.versionLine, b.firstNumber};
}

bool AskWriteWithoutBackup(const std::string& error) {
    const std::u16string text = std::u16string(u"本体の設定の控えを保存できませんでした。") + u"\r\n" +
                                FromUtf8(error) + u"\r\n\r\n" + u"控えを取らずに書き込みますか？" + u"\r\n" +
                                u"[いいえ]をクリックすると、何も書き込まずに転送を中止します。";
    // Yes means write without a backup, which fits the Decision that DeviceBackupKeeper expects.
    return MsgBox(text, PromptButtons::YesNo, PromptIcon::Exclamation, u"設定内容の転送") == PromptAnswer::Yes;
}

}  // namespace du21r
