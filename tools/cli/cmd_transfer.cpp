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
    std::string type;
    std::string dumpDir;
    bool ignoreErrors = false;
    bool force = false;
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

bool LoadReferenceData() {
    return LoadReferenceFile(
        [](const std::string& reference) {
            LoadCodeTables(reference);
            LoadCenterLists(reference, CurrentType);
            LoadNgNumbers(reference);
        },
        [](const DuError& e) { return ToUtf8(e.Description()); });
}

// Runs the exchange as the wizard's step 2 does, then closes the port as the
// wizard's closing does. The session is handed to `after` before it goes.
template <typename After>
int16_t RunTransfer(const PortChoice& port, bool readMode, After after) {
    TransferState state;
    state.configuredPort = port.port;
    state.autoPort = port.automatic;
    state.M_IsReadMode = readMode;
    state.step = 2;
    PollWaiter waiter;
    waiter.SetInterruptHandler([&] {
        if (!state.cancel) std::fprintf(stderr, "du21r-cli: cancelled\n");
        state.cancel = true;
    });
    ConsoleHost host;
    InterruptGuard guard;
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
    if (!CheckSettingsOutput(out)) return kFailed;
    if (!p.dumpDir.empty() &&
        (!CheckRawOutput(p.dumpDir + "/internal.bin") || !CheckRawOutput(p.dumpDir + "/external.bin")))
        return kFailed;
    CurrentType = p.type == "A" ? kTypeA : kTypeD;
    if (!LoadReferenceData()) return kFailed;
    ResetSettings(Settings);

    ConsolePrompt console;
    SetCurrentPrompt(&console);
    bool noSettings = false;
    std::string dumpError;
    int16_t result = RunTransfer(*p.port, true, [&](const TransferSession& session) {
        noSettings = session.DeviceHeldNoSettings();
        if (p.dumpDir.empty()) return;
        std::string error;
        const auto& in = session.InternalImage();
        const auto& ex = session.ExternalImage();
        if (!SaveMemoryDump(p.dumpDir + "/internal.bin", std::span<const uint8_t>(in.data(), 256), error) ||
            !SaveMemoryDump(p.dumpDir + "/external.bin", std::span<const uint8_t>(ex.data(), 4096), error))
            dumpError = error;
    });
    int code = ExitFor(result);
    if (code == kDone) {
        if (noSettings)
            std::fprintf(stderr, "du21r-cli: the device holds no settings; %s receives new settings\n", out.c_str());
        Settings.ModelCode = CurrentType;
        if (!WriteSettingsOutput(out)) code = kFailed;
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
        if (p.ok) std::fprintf(stderr, "usage: du21r-cli write --port P IN.INI [--ignore-errors]\n");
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
    int16_t result = RunTransfer(*p.port, false, [](const TransferSession&) {});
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
            MsgBox(monitor.NoPortMessage(), PromptButtons::OK, PromptIcon::Information, u"ポートのオープンエラー");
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
const Registrar kWrite("write", "write --port P IN.INI [--ignore-errors]",
                       "check a settings file and transfer it to a device", Write);
const Registrar kMonitor("monitor", "monitor --port P", "show the event codes a working device reports (Ctrl+C ends)",
                         Monitor);

}  // namespace
}  // namespace du21r::cli
