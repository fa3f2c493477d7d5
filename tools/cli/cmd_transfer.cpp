// du21r-cli read, write and monitor: the device transfers and the port monitor
// of the application, on a serial port or a simulated device, without windows.
// The exchange, its messages and the transfer log "転送LOG.TXT" are those of the
// application; progress and messages go to standard error. Ctrl+C cancels and
// closes the port.
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "encoding/memory_dump.h"
#include "cli_common.h"
#include "cli_registry.h"
#include "cli_transfer.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "core/settings_file.h"
#include "editor/validation.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "link/mdl_comm.h"
#include "link/poll_waiter.h"
#include "link/port_monitor.h"
#include "link/port_paths.h"
#include "link/transfer_protocol.h"
#include "link/wizard_texts.h"
#include "support/du_error.h"
#include "support/user_prompt.h"

namespace du21r::cli {
namespace {

struct Parsed {
    std::optional<PortChoice> port;
    std::string type;
    std::string dumpDir;
    bool ignoreErrors = false;
    bool force = false;
    bool noBackup = false;
    std::vector<std::string> files;
    bool ok = true;
};

Parsed ParseArgs(const std::vector<std::string>& args) {
    Parsed p;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "du21r-cli: %s needs a value\n", a.c_str());
                p.ok = false;
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--port") {
            auto v = value();
            if (!v) break;
            p.port = ParsePort(*v);
            if (!p.port) {
                std::fprintf(stderr, "du21r-cli: --port takes COM1 to COM9, auto, or a device path\n");
                p.ok = false;
            }
        } else if (a == "--type") {
            auto v = value();
            if (v) p.type = *v;
        } else if (a == "--dump-dir") {
            auto v = value();
            if (v) p.dumpDir = *v;
        } else if (a == "--ignore-errors") {
            p.ignoreErrors = true;
        } else if (a == "--force") {
            p.force = true;
        } else if (a == "--no-backup") {
            p.noBackup = true;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "du21r-cli: unknown option %s\n", a.c_str());
            p.ok = false;
        } else {
            p.files.push_back(a);
        }
    }
    if (p.ok && !p.port) {
        std::fprintf(stderr, "du21r-cli: --port is required\n");
        p.ok = false;
    }
    return p;
}

constexpr int kDone = kTransferDone;
constexpr int kFailed = kTransferFailed;

int Read(const std::vector<std::string>& args) {
    Parsed p = ParseArgs(args);
    if (!p.ok || p.files.size() != 1 || (p.type != "A" && p.type != "D")) {
        if (p.ok) std::fprintf(stderr, "usage: du21r-cli read --port P --type A|D OUT.INI [--dump-dir D] [--force]\n");
        return kFailed;
    }
    std::string out = p.files[0];
    struct stat st{};
    if (!p.force && ::stat(out.c_str(), &st) == 0) {
        std::fprintf(stderr, "du21r-cli: %s exists (use --force to replace it)\n", out.c_str());
        return kFailed;
    }
    CurrentType = p.type == "A" ? kTypeA : kTypeD;
    if (!LoadTransferReferenceData()) return kFailed;
    ResetSettings(Settings);

    ConsolePrompt console;
    SetCurrentPrompt(&console);
    bool noSettings = false;
    std::string dumpError;
    TransferJournal journal("du21r-cli", TransferKind::Read);
    journal.SetSettingsFile(out);
    TransferRun run;
    run.port = *p.port;
    run.readMode = true;
    run.journal = &journal;
    run.after = [&](const TransferSession& session, int16_t result) {
        (void)result;
        noSettings = session.DeviceHeldNoSettings();
        if (p.dumpDir.empty()) return;
        std::string error;
        const auto& in = session.InternalImage();
        const auto& ex = session.ExternalImage();
        if (!SaveMemoryDump(p.dumpDir + "/internal.bin", std::span<const uint8_t>(in.data(), 256), error) ||
            !SaveMemoryDump(p.dumpDir + "/external.bin", std::span<const uint8_t>(ex.data(), 4096), error))
            dumpError = error;
    };
    int16_t result = RunTransfer(run);
    int code = ExitFor(result);
    if (code == kDone) {
        if (noSettings)
            std::fprintf(stderr, "du21r-cli: the device holds no settings; %s receives new settings\n", out.c_str());
        Settings.ModelCode = CurrentType;
        if (!WriteSettingsFile(out, true)) {
            std::fprintf(stderr, "du21r-cli: %s: cannot be written\n", out.c_str());
            code = kFailed;
        }
    }
    if (!dumpError.empty()) {
        std::fprintf(stderr, "du21r-cli: %s\n", dumpError.c_str());
        if (code == kDone) code = kFailed;
    }
    SetCurrentPrompt(nullptr);
    return code;
}

int Write(const std::vector<std::string>& args) {
    Parsed p = ParseArgs(args);
    if (!p.ok || p.files.size() != 1) {
        if (p.ok) std::fprintf(stderr, "usage: du21r-cli write --port P IN.INI [--ignore-errors] [--no-backup]\n");
        return kFailed;
    }
    const std::string& in = p.files[0];
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    if (!ReadSettingsForCommand(in)) {
        SetCurrentPrompt(nullptr);
        return kFailed;
    }
    CurrentType = Settings.ModelCode == kTypeD ? kTypeD : kTypeA;
    if (!LoadTransferReferenceData()) {
        SetCurrentPrompt(nullptr);
        return kFailed;
    }

    // Validation first, as the send command does.
    ValidationResult validation = ValidateSettings(Settings);
    if (validation.HasErrors()) {
        for (const auto& e : validation.errors) std::fprintf(stderr, "%s\n", ToUtf8(e.text).c_str());
        if (!p.ignoreErrors && !GetIgnoreErrors()) {
            std::fprintf(stderr, "du21r-cli: %s: the settings have errors; not sent (--ignore-errors sends them)\n",
                         in.c_str());
            SetCurrentPrompt(nullptr);
            return kFailed;
        }
    }
    int16_t result = WriteWithBackup(*p.port, in, !p.noBackup, TransferKind::Write);
    SetCurrentPrompt(nullptr);
    return ExitFor(result);
}

int Monitor(const std::vector<std::string>& args) {
    Parsed p = ParseArgs(args);
    if (!p.ok || !p.files.empty()) {
        if (p.ok) std::fprintf(stderr, "usage: du21r-cli monitor --port P\n");
        return kFailed;
    }
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    PortMonitor monitor;
    if (p.port->automatic) {
        if (monitor.OpenAll() == 0) {
            MsgBox(u"ポートは全て使用中、もしくは使用できません\r\n", PromptButtons::OK, PromptIcon::Information,
                   u"ポートのオープンエラー");
            SetCurrentPrompt(nullptr);
            return kFailed;
        }
    } else if (!monitor.Choose(p.port->port)) {
        std::fprintf(stderr, "du21r-cli: %s cannot be opened\n", CommDeviceName(p.port->port).c_str());
        SetCurrentPrompt(nullptr);
        return kFailed;
    }
    std::fprintf(stderr, "%s\n", ToUtf8(monitor.Caption()).c_str());

    bool stop = false;
    PollWaiter waiter;
    waiter.SetInterruptHandler([&] { stop = true; });
    InterruptGuard guard;
    int16_t shownPort = monitor.SelectedPort();
    while (!stop) {
        for (const auto& line : monitor.Tick()) std::printf("%s\n", ToUtf8(line).c_str());
        std::fflush(stdout);
        if (monitor.SelectedPort() != shownPort) {
            shownPort = monitor.SelectedPort();
            std::fprintf(stderr, "%s\n", ToUtf8(monitor.Caption()).c_str());
        }
        std::vector<int16_t> ports = monitor.WatchedPorts();
        waiter.WaitForData(ports, 1);
    }
    monitor.CloseAll();
    SetCurrentPrompt(nullptr);
    return kDone;
}

const Registrar kRead("read", "read --port P --type A|D OUT.INI [--dump-dir D] [--force]",
                      "read the settings from a device (P: COM1-COM9, auto or a device path)", Read);
const Registrar kWrite("write", "write --port P IN.INI [--ignore-errors] [--no-backup]",
                       "check a settings file and transfer it to a device, keeping the device's previous "
                       "settings as a backup (see backups, restore)",
                       Write);
const Registrar kMonitor("monitor", "monitor --port P", "show the event codes a working device reports (Ctrl+C ends)",
                         Monitor);

}  // namespace
}  // namespace du21r::cli
