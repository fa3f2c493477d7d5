// du21r-cli read, write and monitor: the device transfers and the port monitor
// of the application, on a serial port or a simulated device, without windows.
// The exchange, its messages and the transfer log "転送LOG.TXT" are those of the
// application; progress and messages go to standard error. Ctrl+C, or the end
// of the time --timeout allows, cancels and closes the port.
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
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

constexpr int kDone = kTransferDone;
constexpr int kFailed = kTransferFailed;

// CLI11 fills the options. port stays empty until TakePort runs in the command's own copy, because
// each runner passes Parsed by value.
struct Parsed {
    std::optional<PortChoice> port;
    std::string portText;
    std::string type;
    std::string dumpDir;
    bool ignoreErrors = false;
    bool force = false;
    bool noBackup = false;
    double timeout = 0;  // seconds; 0 waits as long as it takes
    std::vector<std::string> files;
    bool ok = true;
};

// --port, common to the three commands; the port is taken once the command runs.
std::shared_ptr<Parsed> NewParsed(CLI::App& command) {
    auto p = std::make_shared<Parsed>();
    // Only the text is bound here; it is turned into a port when the command runs, so a bad name
    // fails the command, not the parse.
    AddPortOption(command, p->portText);
    return p;
}

// Takes the port the command line names; false (explained) when it names none.
bool TakePort(Parsed& p) {
    // TakePortText prints the explanation itself when the text names no port.
    p.port = TakePortText(p.portText);
    return p.port.has_value();
}

int Read(Parsed p) {
    if (!TakePort(p)) return kFailed;
    std::string out = p.files[0];
    struct stat st{};
    // Any existing entry, a folder included, stops the read before the device is touched, unless
    // --force is given.
    if (!p.force && ::stat(out.c_str(), &st) == 0) {
        std::fprintf(stderr, "du21r-cli: %s exists (use --force to replace it)\n", out.c_str());
        return kFailed;
    }
    // Without --type the device's own announcement decides; A until then.
    const bool adoptType = p.type.empty();
    // The --type check admits only A or D in either case. An empty or "A" value starts with A, and
    // "D" or "d" starts with D.
    CurrentType = p.type == "D" || p.type == "d" ? kTypeD : kTypeA;
    // The reference data depends on CurrentType, so it is loaded only after the type is set.
    if (!LoadTransferReferenceData()) return kFailed;
    ResetSettings(Settings);

    ConsolePrompt console;
    SetCurrentPrompt(&console);
    // noSettings and dumpError are set inside the after callback, which captures them by
    // reference, and are acted on once RunTransfer returns.
    bool noSettings = false;
    std::string dumpError;
    TransferJournal journal("du21r-cli", TransferKind::Read);
    journal.SetSettingsFile(out);
    TransferRun run;
    run.port = *p.port;
    run.readMode = true;
    run.adoptType = adoptType;
    run.timeout = p.timeout;
    run.journal = &journal;
    // Dumps take the first 256 bytes of the internal image and 4096 of the external one. If
    // internal.bin fails, the || skips external.bin. Only the last error text is kept.
    run.after = [&](const TransferSession& session, int16_t) {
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
        // With adoptType, the transfer may have replaced CurrentType with the announced type, so
        // the file records the type actually read.
        Settings.ModelCode = CurrentType;
        SettingsWriteResult written;
        if (!WriteSettingsFile(out, true, &written)) {
            std::fprintf(stderr, "du21r-cli: %s: %s\n", out.c_str(), CannotBeWritten(written).c_str());
            code = kFailed;
        }
    }
    // A failed dump turns success into exit code 2, but the settings file already written stays.
    if (!dumpError.empty()) {
        std::fprintf(stderr, "du21r-cli: %s\n", dumpError.c_str());
        if (code == kDone) code = kFailed;
    }
    // Each return after SetCurrentPrompt resets the prompt by hand; the earlier returns come
    // before it was set.
    SetCurrentPrompt(nullptr);
    return code;
}

int Write(Parsed p) {
    if (!TakePort(p)) return kFailed;
    const std::string& in = p.files[0];
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    // Loads the file into the global Settings, which the checks and the send below use.
    if (!ReadSettingsForCommand(in)) {
        SetCurrentPrompt(nullptr);
        return kFailed;
    }
    // Any model code other than D is sent as type A.
    CurrentType = Settings.ModelCode == kTypeD ? kTypeD : kTypeA;
    if (!LoadTransferReferenceData()) {
        SetCurrentPrompt(nullptr);
        return kFailed;
    }

    // Validation first, as the send command does.
    ValidationResult validation = ValidateSettings(Settings);
    if (validation.HasErrors()) {
        for (const auto& e : validation.errors) std::fprintf(stderr, "%s\n", ToUtf8(e.text).c_str());
        // Errors are always listed. They block the send unless --ignore-errors is given or the
        // preferences say to ignore errors.
        if (!p.ignoreErrors && !GetIgnoreErrors()) {
            std::fprintf(stderr, "du21r-cli: %s: the settings have errors; not sent (--ignore-errors sends them)\n",
                         in.c_str());
            SetCurrentPrompt(nullptr);
            return kFailed;
        }
    }
    // The backup is kept unless --no-backup is given. The timeout bounds the transfer as it does
    // for read.
    int16_t result = WriteWithBackup(*p.port, in, !p.noBackup, TransferKind::Write, p.timeout);
    SetCurrentPrompt(nullptr);
    return ExitFor(result);
}

int Monitor(Parsed p) {
    if (!TakePort(p)) return kFailed;
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    PortMonitor monitor;
    // In automatic mode OpenAll opens every usable port and returns how many it opened. Zero gives
    // the application's own message box text.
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
    // Ctrl+C only sets the flag. The loop checks it after each wait, so it ends at the next
    // wake-up and then closes the ports.
    waiter.SetInterruptHandler([&] { stop = true; });
    InterruptGuard guard;
    int16_t shownPort = monitor.SelectedPort();
    while (!stop) {
        for (const auto& line : monitor.Tick()) std::printf("%s\n", ToUtf8(line).c_str());
        std::fflush(stdout);
        // The caption is printed again whenever the monitor's selected port changes between ticks.
        if (monitor.SelectedPort() != shownPort) {
            shownPort = monitor.SelectedPort();
            std::fprintf(stderr, "%s\n", ToUtf8(monitor.Caption()).c_str());
        }
        // The watched ports are fetched on each pass because selection can change them.
        std::vector<int16_t> ports = monitor.WatchedPorts();
        // Blocks until a watched port has data or the bound of 1 passes, so Tick runs regularly
        // even on a silent line.
        waiter.WaitForData(ports, 1);
    }
    monitor.CloseAll();
    SetCurrentPrompt(nullptr);
    return kDone;
}

// Shared by read and write. Code 1 is whatever ExitFor gives for a version mismatch.
constexpr char kTransferExitCodes[] =
    "  0  done\n"
    "  1  the device's version does not fit this tool; nothing transferred\n"
    "  2  wrong command line, cancelled (Ctrl+C, --timeout), or the transfer failed\n";

const Registrar kRead("read", "read the settings from a device into a settings file", kTransferExitCodes,
                      [](CLI::App& command) -> Runner {
                          auto p = NewParsed(command);
                          p->files.resize(1);
                          command.add_option("OUT.INI", p->files[0], "the settings file to write")->required();
                          command
                              .add_option("--type", p->type,
                                          "the device type expected; another is refused "
                                          "(default: the type the device announces)")
                              ->transform(CLI::IsMember({"A", "D"}, CLI::ignore_case).description(""))
                              ->type_name("A|D");
                          command
                              .add_option("--dump-dir", p->dumpDir,
                                          "also write the raw memories as internal.bin and external.bin "
                                          "into this existing folder")
                              ->type_name("DIR");
                          command.add_flag("--force", p->force, "replace OUT.INI when it exists");
                          AddTimeoutOption(command, p->timeout);
                          return [p] { return Read(*p); };
                      });
const Registrar kWrite("write",
                       "check a settings file and transfer it to a device, keeping the device's previous settings "
                       "as a backup (see backups, restore)", kTransferExitCodes,
                       [](CLI::App& command) -> Runner {
                           auto p = NewParsed(command);
                           p->files.resize(1);
                           command.add_option("IN.INI", p->files[0], "the settings file to send")->required();
                           command.add_flag("--ignore-errors", p->ignoreErrors,
                                            "send the settings even when the checks find errors");
                           command.add_flag("--no-backup", p->noBackup,
                                            "write without keeping the device's previous settings as a backup");
                           AddTimeoutOption(command, p->timeout);
                           return [p] { return Write(*p); };
                       });
// Monitor takes only --port and has no timeout; only Ctrl+C ends it.
const Registrar kMonitor("monitor", "show the event codes a working device reports (Ctrl+C ends)",
                         "  0  ended by Ctrl+C\n  2  wrong command line, or the port cannot be opened\n",
                         [](CLI::App& command) -> Runner {
                             auto p = NewParsed(command);
                             return [p] { return Monitor(*p); };
                         });

}  // namespace
}  // namespace du21r::cli
