// The device's previous settings, kept on every write. Before a write changes
// anything, the exchange hands over what it read from the device (the whole
// internal memory and the message memory up to the length its header states);
// this unit saves that as a backup folder under "backups" beside the logs:
// the two memory images, the settings they decode to as a settings file, and
// the time, port, device type and version line. The newest 100 are kept. A
// backup can be written back byte for byte (a restore), which takes a backup
// of its own first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/transfer_protocol.h"
#include "support/app_paths.h"
#include "support/local_clock.h"

namespace du21r {

// kBackupsFolderName ("backups") comes from support/app_paths.h.
inline constexpr int kBackupsKept = 100;
// Files of one backup folder.
inline constexpr char kBackupInternalFile[] = "internal.bin";
inline constexpr char kBackupExternalFile[] = "external.bin";
inline constexpr char kBackupSettingsFile[] = "settings.ini";
inline constexpr char kBackupInfoFile[] = "info.ini";
// Bytes of the internal memory a write changes: its first four blocks.
inline constexpr int32_t kWrittenInternalLength = 128;

// The folder that holds the backups: "backups" in RecordsFolder().
std::string BackupsRoot();

struct DeviceBackup {
    std::string folder;             // full path, once saved or loaded
    LocalTime time;
    int16_t port = 0;
    std::string portPath;           // the device path the port number stood for
    int16_t type = 0;               // 3 (A type) or 4 (D type)
    std::u16string versionLine;     // as the device sent it, without CR
    std::vector<uint8_t> internal;  // the 256-byte internal memory
    std::vector<uint8_t> external;  // the message memory in whole blocks as read
    int32_t statedLength = 0;       // the length the message memory's header states
    std::u16string firstNumber;     // destination 1's phone number, for lists
};

// Saves `backup` as a new folder under BackupsRoot() named by its time
// (yyyymmdd-hhmmss, with "-2", "-3" ... when taken) and sets its folder. The
// folder is filled under a temporary name and renamed when complete, so a
// failed save leaves nothing behind. Older backups beyond the newest 100 are
// removed. False with the reason in `error` (the folder and what failed).
bool SaveDeviceBackup(DeviceBackup& backup, std::string& error);

// Every backup under BackupsRoot(), newest first, with its memories left empty.
std::vector<DeviceBackup> ListDeviceBackups();

// Loads the backup in `folder` (a path, or a name under BackupsRoot()). False
// with a reason when it is missing or damaged.
bool LoadDeviceBackup(const std::string& folder, DeviceBackup& backup, std::string& error);

// The restore window's list: its column captions and one backup's row (time,
// port, type, version, destination 1's number).
std::vector<std::u16string> BackupListColumns();
std::vector<std::u16string> BackupListRow(const DeviceBackup& backup);
// Title and texts of the restore command's boxes.
inline constexpr char16_t kRestoreTitle[] = u"本体の設定を元に戻す";
inline constexpr char16_t kNoBackupsText[] = u"本体の設定の控えはありません。\r\n控えは本体に設定を書き込むたびに作られます。";

// "yyyy/mm/dd hh:mm:ss".
std::string BackupTimeText(const LocalTime& time);

// Keeps a backup on a write: reads the device whole before the first block is
// written and saves what it found. A device that holds no settings gets no
// backup. When the backup cannot be saved, `goOnWithout` decides (true: write
// without it); the write otherwise stops before anything is written.
class DeviceBackupKeeper : public WriteHooks {
public:
    using Decision = std::function<bool(const std::string& error)>;
    DeviceBackupKeeper(const TransferSession& session, const TransferState& state, Decision goOnWithout);

    bool WantsDeviceMemories() const override { return keeping_; }
    bool BeforeFirstWrite(const DeviceMemories& memories) override;

    // The folder of the backup this write kept; "" for none.
    const std::string& SavedFolder() const { return savedFolder_; }
    // Forgets the last write's backup.
    void Reset() { savedFolder_.clear(); }
    // False: writes without a backup (compare-before-write as usual).
    void SetKeeping(bool keep) { keeping_ = keep; }

private:
    const TransferSession& session_;
    const TransferState& state_;
    Decision goOnWithout_;
    std::string savedFolder_;
    bool keeping_ = true;
};

// A restore: writes a backup's memory images back (the internal blocks a write
// changes and the message memory as saved), keeping a backup of what the
// device holds first.
class BackupRestorer : public DeviceBackupKeeper {
public:
    BackupRestorer(const DeviceBackup& backup, const TransferSession& session, const TransferState& state,
                   Decision goOnWithout);
    bool ImagesToWrite(WriteImages& images) override;

private:
    DeviceBackup backup_;
};

// The application's answer when a backup cannot be saved: a box that says why
// and asks whether to write without it (Yes) or stop (No).
bool AskWriteWithoutBackup(const std::string& error);

}  // namespace du21r
