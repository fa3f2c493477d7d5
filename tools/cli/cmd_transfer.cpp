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

enum ExitCode { kDone = 0, kVersionRefused = 1, kFailed = 2 };

// Where --port points: a port number (with automatic search for "auto"), a
// device path standing in for port 1 during this run.
struct PortChoice {
    int16_t port = 1;
    bool automatic = false;
};

// True when `text` names a port as --port takes it: COM1 to COM9 (any case),
// auto, or a device path.
bool IsPortText(const std::string& text) {
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "AUTO" || (upper.size() == 4 && upper.rfind("COM", 0) == 0 && upper[3] >= '1' && upper[3] <= '9') ||
           text.find('/') != std::string::npos;
}

std::optional<PortChoice> ParsePort(const std::string& text) {
    PortChoice choice;
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "AUTO") {
        choice.automatic = true;
        return choice;
    }
    if (upper.size() == 4 && upper.rfind("COM", 0) == 0 && upper[3] >= '1' && upper[3] <= '9') {
        choice.port = static_cast<int16_t>(upper[3] - '0');
        return choice;
    }
    if (!text.empty() && text.find('/') != std::string::npos) {
        SetCommPathOverride(1, text);
        choice.port = 1;
        return choice;
    }
    return std::nullopt;
}

// Ctrl+C wakes the waiter, which sets the cancel flag in normal context.
void OnInterrupt(int) { PollWaiter::Interrupt(); }

// The end of the time --timeout allows: the same cancel as Ctrl+C.
volatile sig_atomic_t timedOut = 0;
void OnTimeout(int) {
    timedOut = 1;
    PollWaiter::Interrupt();
}

// Arms a one-shot timer for `seconds` (none when 0) and disarms it when it goes.
class TimeoutGuard {
public:
    explicit TimeoutGuard(double seconds) : armed_(seconds > 0) {
        timedOut = 0;
        if (!armed_) return;
        struct sigaction sa{};
        sa.sa_handler = OnTimeout;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGALRM, &sa, &old_);
        itimerval t{};
        t.it_value.tv_sec = static_cast<time_t>(seconds);
        t.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(t.it_value.tv_sec)) * 1e6);
        if (t.it_value.tv_sec == 0 && t.it_value.tv_usec == 0) t.it_value.tv_usec = 1;
        setitimer(ITIMER_REAL, &t, nullptr);
    }
    ~TimeoutGuard() {
        if (!armed_) return;
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
    }
    TimeoutGuard(const TimeoutGuard&) = delete;
    TimeoutGuard& operator=(const TimeoutGuard&) = delete;

private:
    bool armed_;
    struct sigaction old_{};
};

class InterruptGuard {
public:
    InterruptGuard() {
        struct sigaction sa{};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction oldInt_{};
    struct sigaction oldTerm_{};
};

class ConsoleHost : public TransferHost {
public:
    void ShowBottomMessage(const std::u16string& text, int32_t colour) override {
        if (text.empty()) return;
        std::fprintf(stderr, "%s%s\n", colour == kColourRed ? "!! " : "", ToUtf8(text).c_str());
    }
    void ShowProgressArea() override { last_ = -1; }
    void SetProgress(int percent) override {
        if (percent == last_) return;
        last_ = percent;
        std::fprintf(stderr, "進行状況 %d%%\n", percent);
    }

private:
    int last_ = -1;
};

struct Parsed {
    std::optional<PortChoice> port;
    std::string portText;
    std::string type;
    std::string dumpDir;
    bool ignoreErrors = false;
    bool force = false;
    double timeout = 0;  // seconds; 0 waits as long as it takes
    std::vector<std::string> files;
    bool ok = true;
};

// --port, common to the three commands; the port is taken once the command runs.
std::shared_ptr<Parsed> AddPortOption(CLI::App& command) {
    auto p = std::make_shared<Parsed>();
    command
        .add_option("--port", p->portText,
                    "COM1 to COM9 (numbers as the preferences assign them; see 'du21r-cli ports'), "
                    "auto (search every port), or a device path")
        ->required()
        ->type_name("P")
        ->check(CLI::Validator(
            [](std::string& text) {
                return IsPortText(text) ? std::string() : "not COM1 to COM9, auto, or a device path: " + text;
            },
            ""));
    return p;
}

void AddTimeoutOption(CLI::App& command, Parsed& p) {
    command
        .add_option("--timeout", p.timeout,
                    "give up after SECONDS in all: the transfer is cancelled, the port closed (default: no limit)")
        ->check(CLI::PositiveNumber.description(""))
        ->type_name("SECONDS");
}

// Takes the port the command line names; false (explained) when it names none.
bool TakePort(Parsed& p) {
    p.port = ParsePort(p.portText);
    if (p.port) return true;
    std::fprintf(stderr, "du21r-cli: --port takes COM1 to COM9, auto, or a device path\n");
    return false;
}

bool LoadReferenceData() {
    return LoadReferenceFile(
        [](const std::string& reference) {
            const Cls_Ini document = ReadReferenceData(reference);
            LoadCodeTables(document);
            LoadCenterLists(document, CurrentType);
            LoadNgNumbers(document);
        },
        [](const DuError& e) { return ToUtf8(e.Description()); });
}

// Runs the exchange as the wizard's step 2 does, then closes the port as the
// wizard's closing does. The session is handed to `after` before it goes.
template <typename After>
int16_t RunTransfer(const PortChoice& port, bool readMode, double timeout, After after, bool adoptType = false) {
    TransferState state;
    state.configuredPort = port.port;
    state.autoPort = port.automatic;
    state.M_IsReadMode = readMode;
    state.adoptDeviceType = adoptType;
    state.step = 2;
    PollWaiter waiter;
    waiter.SetInterruptHandler([&] {
        if (!state.cancel) {
            if (timedOut)
                std::fprintf(stderr, "du21r-cli: no end after %g seconds (--timeout); cancelled\n", timeout);
            else
                std::fprintf(stderr, "du21r-cli: cancelled\n");
        }
        state.cancel = true;
    });
    ConsoleHost host;
    InterruptGuard guard;
    TimeoutGuard limit(timeout);
    TransferSession session(state, waiter, host);
    int16_t result = session.ConnectAndTransfer();
    after(session);
    session.ClosePort();
    if (result != 0 && result != 1 && !state.cancel) {
        // What the wizard's failure page says, without its button hint.
        const std::u16string page = WizardFailureMessage();
        std::fprintf(stderr, "%s\n%s\n", ToUtf8(page.substr(0, page.find(u'\r'))).c_str(),
                     ToUtf8(WizardFailureBottom()).c_str());
    }
    return result;
}

int ExitFor(int16_t result) {
    if (result == 0) return kDone;
    if (result == 1) return kVersionRefused;
    return kFailed;
}

int Read(Parsed p) {
    if (!TakePort(p)) return kFailed;
    std::string out = p.files[0];
    struct stat st{};
    if (!p.force && ::stat(out.c_str(), &st) == 0) {
        std::fprintf(stderr, "du21r-cli: %s exists (use --force to replace it)\n", out.c_str());
        return kFailed;
    }
    // Without --type the device's own announcement decides; A until then.
    const bool adoptType = p.type.empty();
    CurrentType = p.type == "D" || p.type == "d" ? kTypeD : kTypeA;
    if (!LoadReferenceData()) return kFailed;
    ResetSettings(Settings);

    ConsolePrompt console;
    SetCurrentPrompt(&console);
    bool noSettings = false;
    std::string dumpError;
    int16_t result = RunTransfer(*p.port, true, p.timeout, [&](const TransferSession& session) {
        noSettings = session.DeviceHeldNoSettings();
        if (p.dumpDir.empty()) return;
        std::string error;
        const auto& in = session.InternalImage();
        const auto& ex = session.ExternalImage();
        if (!SaveMemoryDump(p.dumpDir + "/internal.bin", std::span<const uint8_t>(in.data(), 256), error) ||
            !SaveMemoryDump(p.dumpDir + "/external.bin", std::span<const uint8_t>(ex.data(), 4096), error))
            dumpError = error;
    }, adoptType);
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

int Write(Parsed p) {
    if (!TakePort(p)) return kFailed;
    const std::string& in = p.files[0];
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    if (!ReadSettingsForCommand(in)) {
        SetCurrentPrompt(nullptr);
        return kFailed;
    }
    CurrentType = Settings.ModelCode == kTypeD ? kTypeD : kTypeA;
    if (!LoadReferenceData()) {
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
    int16_t result = RunTransfer(*p.port, false, p.timeout, [](const TransferSession&) {});
    SetCurrentPrompt(nullptr);
    return ExitFor(result);
}

int Monitor(Parsed p) {
    if (!TakePort(p)) return kFailed;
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

constexpr char kTransferExitCodes[] =
    "  0  done\n"
    "  1  the device's version does not fit this tool; nothing transferred\n"
    "  2  wrong command line, cancelled (Ctrl+C, --timeout), or the transfer failed\n";

const Registrar kRead("read", "read the settings from a device into a settings file", kTransferExitCodes,
                      [](CLI::App& command) -> Runner {
                          auto p = AddPortOption(command);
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
                          AddTimeoutOption(command, *p);
                          return [p] { return Read(*p); };
                      });
const Registrar kWrite("write", "check a settings file and transfer it to a device", kTransferExitCodes,
                       [](CLI::App& command) -> Runner {
                           auto p = AddPortOption(command);
                           p->files.resize(1);
                           command.add_option("IN.INI", p->files[0], "the settings file to send")->required();
                           command.add_flag("--ignore-errors", p->ignoreErrors,
                                            "send the settings even when the checks find errors");
                           AddTimeoutOption(command, *p);
                           return [p] { return Write(*p); };
                       });
const Registrar kMonitor("monitor", "show the event codes a working device reports (Ctrl+C ends)",
                         "  0  ended by Ctrl+C\n  2  wrong command line, or the port cannot be opened\n",
                         [](CLI::App& command) -> Runner {
                             auto p = AddPortOption(command);
                             return [p] { return Monitor(*p); };
                         });

}  // namespace
}  // namespace du21r::cli
