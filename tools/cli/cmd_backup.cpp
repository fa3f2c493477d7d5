// du21r-cli backups and restore: the device's previous settings kept on every
// write, listed, and written back byte for byte.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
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

// Writes one tab-separated line per entry, in the order ListDeviceBackups returns them. The device
// path follows the COM number in brackets when the backup was taken through a path.
int Backups() {
    std::string out;
    for (const auto& b : ListDeviceBackups()) {
        out += b.folder + "\t" + BackupTimeText(b.time) + "\tCOM" + std::to_string(b.port);
        if (!b.portPath.empty()) out += " (" + b.portPath + ")";
        out += "\t" + ToUtf8(TypeName(b.type)) + "\t" + ToUtf8(b.versionLine) + "\n";
    }
    // The whole listing is written at once. A failed flush, such as a closed pipe or a full disk,
    // turns into exit code 2.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

struct RestoreArgs {
    std::string portText;
    std::string folder;
    bool noBackup = false;
    double timeout = 0;
};

// The order matters. The port is parsed first, since that may set the path override. Next the
// backup is loaded, and its type becomes current before the reference data is loaded, because the
// centre lists are loaded for CurrentType.
int Restore(const RestoreArgs& a) {
    const std::optional<PortChoice> port = TakePortText(a.portText);
    if (!port) return kTransferFailed;
    DeviceBackup saved;
    std::string error;
    if (!LoadDeviceBackup(a.folder, saved, error)) {
        std::fprintf(stderr, "du21r-cli: %s\n", error.c_str());
        return kTransferFailed;
    }
    // The handshake expects the type the backup was taken from.
    CurrentType = saved.type;
    ResetSettings(Settings);
    if (!LoadTransferReferenceData()) return kTransferFailed;
    // The prompt is set only after the last early return, so each path that sets it also clears it
    // after the write.
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    // The history names the settings file inside the backup's folder.
    const int16_t result =
        WriteWithBackup(*port, JoinPath(saved.folder, kBackupSettingsFile), !a.noBackup, TransferKind::Restore,
                        a.timeout, &saved);
    SetCurrentPrompt(nullptr);
    return ExitFor(result);
}

const Registrar kBackups(
    "backups",
    "list the device backups kept on every write, newest first: folder, time, port, type, version (tab-separated)",
    kExitDoneOrFailed, [](CLI::App&) -> Runner { return [] { return Backups(); }; });
const Registrar kRestore(
    "restore",
    "write a backup's memory images back to the device byte for byte, keeping a backup of what it holds first",
    "  0  done\n"
    "  1  the device's version does not fit this tool; nothing transferred\n"
    "  2  wrong command line, no such backup, cancelled, or the transfer failed\n",
    [](CLI::App& command) -> Runner {
        // The arguments are shared with the runner, so the values CLI11 parses into them are still
        // there when the runner executes after setup.
        auto a = std::make_shared<RestoreArgs>();
        AddPortOption(command, a->portText);
        command.add_option("BACKUP_FOLDER", a->folder, "a folder 'du21r-cli backups' lists, or its name")->required();
        command.add_flag("--no-backup", a->noBackup, "write without keeping what the device holds first");
        AddTimeoutOption(command, a->timeout);
        return [a] { return Restore(*a); };
    });

}  // namespace
}  // namespace du21r::cli
