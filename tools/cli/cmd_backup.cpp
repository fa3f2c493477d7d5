// du21r-cli backups and restore: the device's previous settings kept on every
// write, listed, and written back byte for byte.
#include <cstdio>
#include <string>
#include <vector>

#include "cli_registry.h"
#include "cli_transfer.h"
#include "core/device_settings.h"
#include "link/device_backup.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"
#include "text/cp932.h"

namespace du21r::cli {
namespace {

int Backups(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: du21r-cli backups\n");
        return 2;
    }
    std::string out;
    for (const auto& b : ListDeviceBackups()) {
        out += b.folder + "\t" + BackupTimeText(b.time) + "\tCOM" + std::to_string(b.port);
        if (!b.portPath.empty()) out += " (" + b.portPath + ")";
        out += "\t" + ToUtf8(TypeName(b.type)) + "\t" + ToUtf8(b.versionLine) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int Restore(const std::vector<std::string>& args) {
    std::optional<PortChoice> port;
    std::vector<std::string> operands;
    bool backup = true;
    bool ok = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port" && i + 1 < args.size()) {
            port = ParsePort(args[++i]);
            if (!port) {
                std::fprintf(stderr, "du21r-cli: --port takes COM1 to COM9, auto, or a device path\n");
                ok = false;
            }
        } else if (args[i] == "--no-backup") {
            backup = false;
        } else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "du21r-cli: unknown option %s\n", args[i].c_str());
            ok = false;
        } else {
            operands.push_back(args[i]);
        }
    }
    if (!ok || !port || operands.size() != 1) {
        std::fprintf(stderr, "usage: du21r-cli restore --port P BACKUP_FOLDER [--no-backup]\n");
        return kTransferFailed;
    }
    DeviceBackup saved;
    std::string error;
    if (!LoadDeviceBackup(operands[0], saved, error)) {
        std::fprintf(stderr, "du21r-cli: %s\n", error.c_str());
        return kTransferFailed;
    }
    // The handshake expects the type the backup was taken from.
    CurrentType = saved.type;
    ResetSettings(Settings);
    if (!LoadTransferReferenceData()) return kTransferFailed;
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    const int16_t result =
        WriteWithBackup(*port, JoinPath(saved.folder, kBackupSettingsFile), backup, TransferKind::Restore, &saved);
    SetCurrentPrompt(nullptr);
    return ExitFor(result);
}

const Registrar kBackups("backups", "backups",
                         "list the device backups kept on every write, newest first: folder, time, port, type, "
                         "version (tab-separated)",
                         Backups);
const Registrar kRestore("restore", "restore --port P BACKUP_FOLDER [--no-backup]",
                         "write a backup's memory images back to the device byte for byte, keeping a backup of "
                         "what it holds first",
                         Restore);

}  // namespace
}  // namespace du21r::cli
