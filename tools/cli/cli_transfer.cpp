/*
 * Runs the command-line device transfers by filling a TransferState and handing the exchange to a
 * TransferSession, with a console host that prints the session's messages and progress on standard
 * error. Ctrl+C, SIGTERM and the --timeout alarm all end in PollWaiter::Interrupt. The waiter's
 * interrupt handler then sets state.cancel in normal context, and it reads the timedOut flag to
 * word the message. RunTransfer builds its guards so that the signal actions and the timer are in
 * force only while the session runs. WriteWithBackup builds on RunTransfer and creates its backup
 * keeper through the hooks callback. The --port parsing the commands share is also here; a device
 * path is stored as the override for port 1.
 */
#include "cli_transfer.h"

#include <signal.h>
#include <sys/time.h>

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <memory>

#include "cli_common.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "encoding/reference_data.h"
#include "link/poll_waiter.h"
#include "link/port_paths.h"
#include "link/wizard_texts.h"
#include "support/du_error.h"
#include "text/cp932.h"
#include "text/text_form.h"

namespace du21r::cli {
namespace {

// Ctrl+C wakes the waiter, which sets the cancel flag in normal context.
void OnInterrupt(int) { PollWaiter::Interrupt(); }

// The end of the time --timeout allows: the same cancel as Ctrl+C.
volatile sig_atomic_t timedOut = 0;
// As a signal handler it only stores to a sig_atomic_t and wakes the waiter. The interrupt handler
// in RunTransfer reads timedOut to tell a timeout from Ctrl+C.
void OnTimeout(int) {
    timedOut = 1;
    PollWaiter::Interrupt();
}

// Arms a one-shot timer for `seconds` (none when 0) and disarms it when it goes.
class TimeoutGuard {
public:
    // timedOut is reset even when no timer is armed, so that a Ctrl+C in this run is never worded
    // as a timeout left over from an earlier run.
    explicit TimeoutGuard(double seconds) : armed_(seconds > 0) {
        timedOut = 0;
        if (!armed_) return;
        struct sigaction sa{};
        sa.sa_handler = OnTimeout;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGALRM, &sa, &old_);
        itimerval t{};
        t.it_value.tv_sec = static_cast<time_t>(seconds);
        // Splits the seconds into whole seconds and microseconds: 2.5 gives tv_sec 2 and tv_usec
        // 500000.
        t.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(t.it_value.tv_sec)) * 1e6);
        // A limit under one microsecond (0.0000001) would truncate to all zeros, which setitimer
        // takes as "disarm". One microsecond keeps the timer armed.
        if (t.it_value.tv_sec == 0 && t.it_value.tv_usec == 0) t.it_value.tv_usec = 1;
        // it_interval stays zero, so the alarm fires once and does not repeat.
        setitimer(ITIMER_REAL, &t, nullptr);
    }
    // The timer is stopped before the old SIGALRM action is put back, so an alarm still pending
    // cannot arrive under the previous action.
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
    // The SIGALRM action in force before arming. It is filled and restored only when armed_ is
    // true.
    struct sigaction old_{};
};


// Stands in for the wizard's window. The bottom-line messages and the progress all go to standard
// error as plain lines.
class ConsoleHost : public TransferHost {
public:
    void ShowBottomMessage(const std::u16string& text, int32_t colour) override {
        // An empty text clears the message line in the window; here it prints nothing.
        if (text.empty()) return;
        // A red message is marked with "!! " in front.
        std::fprintf(stderr, "%s%s\n", colour == kColourRed ? "!! " : "", ToUtf8(text).c_str());
    }
    // Resets the last value so that the first percentage after the progress area appears is
    // printed, even when it equals the last one shown.
    void ShowProgressArea() override { last_ = -1; }
    void SetProgress(int percent) override {
        // A repeated percentage is dropped, so there is one line per change.
        if (percent == last_) return;
        last_ = percent;
        std::fprintf(stderr, "進行状況 %d%%\n", percent);
    }

private:
    int last_ = -1;
};

}  // namespace

// One handler serves SIGINT and SIGTERM; the earlier actions are kept for the destructor to
// restore.
InterruptGuard::InterruptGuard() {
    struct sigaction sa{};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

// Compares an upper-case copy, so "com3" and "Auto" pass. Any text containing '/' counts as a
// device path and is not checked further. It changes no state, unlike ParsePort.
bool IsPortText(const std::string& text) {
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "AUTO" || (upper.size() == 4 && upper.rfind("COM", 0) == 0 && upper[3] >= '1' && upper[3] <= '9') ||
           text.find('/') != std::string::npos;
}

// Only a port number is checked against the preferences file. A device path is used directly,
// because ParsePort already stored it as the override.
std::optional<PortChoice> TakePortText(const std::string& text) {
    std::optional<PortChoice> port = ParsePort(text);
    if (!port) std::fprintf(stderr, "du21r-cli: --port takes COM1 to COM9, auto, or a device path\n");
    if (port && text.find('/') == std::string::npos) {
        // A port number goes by the pins of the preferences: say when they are not read.
        if (const TextForm form = PreferencesFileForm(); form.Faulty()) {
            std::fputs(TextFormAdviceEnglish(form, PreferencesFilePath(), "du21r-cli: ").c_str(), stderr);
            std::fprintf(stderr, "du21r-cli: until then the port pins in it are not used\n");
        }
    }
    return port;
}

void AddPortOption(CLI::App& command, std::string& portText) {
    command
        .add_option("--port", portText,
                    "COM1 to COM9 (numbers as the preferences assign them; see 'du21r-cli ports'), "
                    "auto (search every port), or a device path")
        ->required()
        ->type_name("P")
        ->check(CLI::Validator(
            [](std::string& text) {
                // The validator accepts text by returning an empty string. It calls IsPortText,
                // not ParsePort, so checking the command line sets no path override.
                return IsPortText(text) ? std::string() : "not COM1 to COM9, auto, or a device path: " + text;
            },
            ""));
}

// PositiveNumber rejects 0 and negative values. When the option is absent, the caller's 0 stays
// and means no limit.
void AddTimeoutOption(CLI::App& command, double& seconds) {
    command
        .add_option("--timeout", seconds,
                    "give up after SECONDS in all: the transfer is cancelled, the port closed (default: no limit)")
        ->check(CLI::PositiveNumber.description(""))
        ->type_name("SECONDS");
}

// Apart from "auto", only four-character names with a digit from 1 to 9 are taken: "COM0" and
// "COM10" are refused.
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
        // Parsing has a side effect: from here on, opening port 1 uses this path.
        SetCommPathOverride(1, text);
        choice.port = 1;
        return choice;
    }
    return std::nullopt;
}

// The centre lists are loaded for CurrentType, so the caller sets the type first. A failure is
// worded by its description alone instead of CannotBeRead.
bool LoadTransferReferenceData() {
    return LoadReferenceFile(
        [](const Cls_Ini& reference) {
            LoadCodeTables(reference);
            LoadCenterLists(reference, CurrentType);
            LoadNgNumbers(reference);
        },
        [](const DuError& e) { return ToUtf8(e.Description()); });
}

// Step 2 is the wizard's transfer step. The guards are declared after the state and the waiter, so
// they are destroyed first: the signal actions and the timer are restored before the objects
// captured by the interrupt handler go away.
int16_t RunTransfer(const TransferRun& run) {
    TransferState state;
    state.configuredPort = run.port.port;
    state.autoPort = run.port.automatic;
    state.M_IsReadMode = run.readMode;
    state.adoptDeviceType = run.adoptType;
    state.step = 2;
    PollWaiter waiter;
    // The message is printed only on the first interrupt; a second Ctrl+C only sets cancel again.
    waiter.SetInterruptHandler([&] {
        if (!state.cancel) {
            if (timedOut)
                std::fprintf(stderr, "du21r-cli: no end after %g seconds (--timeout); cancelled\n", run.timeout);
            else
                std::fprintf(stderr, "du21r-cli: cancelled\n");
        }
        state.cancel = true;
    });
    ConsoleHost host;
    InterruptGuard guard;
    TimeoutGuard limit(run.timeout);
    TransferSession session(state, waiter, host);
    if (run.hooks) session.SetWriteHooks(run.hooks(session, state));
    // The journal begins before the port is opened, so the record covers the whole exchange.
    if (run.journal) run.journal->Begin();
    const int16_t result = session.ConnectAndTransfer();
    if (run.after) run.after(session, result);
    // Records the port actually opened. Otherwise it records 0 for an automatic search that opened
    // none, or else the number given: "auto" with no device found records 0.
    const int16_t port = state.portInUse != 0 ? state.portInUse : (run.port.automatic ? 0 : run.port.port);
    session.ClosePort();
    // Results 0 and 1 need no failure text, and a cancel has already been reported by the
    // interrupt handler.
    if (result != 0 && result != 1 && !state.cancel) {
        // What the wizard's failure page says, without its button hint.
        const std::u16string page = WizardFailureMessage();
        // When the page holds no CR, find gives npos and substr keeps the whole page.
        std::fprintf(stderr, "%s\n%s\n", ToUtf8(page.substr(0, page.find(u'\r'))).c_str(),
                     ToUtf8(WizardFailureBottom()).c_str());
    }
    if (run.journal) {
        // The summary line is printed only after the record is finished with the result, the
        // cancel state, the port and the device's version line.
        const TransferRecord record = run.journal->Finish(result, state.cancel, port, session.VersionLine());
        std::fprintf(stderr, "du21r-cli: %s\n", TransferSummaryLine(record).c_str());
    }
    return result;
}

// The keeper lives in this function, so it outlives RunTransfer. The hooks lambda captures it by
// reference and hands the session only a non-owning pointer.
int16_t WriteWithBackup(const PortChoice& port, const std::string& settingsFile, bool backup, TransferKind kind,
                        double timeout, const DeviceBackup* restore) {
    TransferJournal journal("du21r-cli", kind);
    journal.SetSettingsFile(settingsFile);
    std::unique_ptr<DeviceBackupKeeper> keeper;
    // The keeper calls this when its backup cannot be saved; its false result stops the write.
    const auto stopWithout = [](const std::string& error) {
        std::fprintf(stderr,
                     "du21r-cli: the device's settings cannot be kept as a backup: %s\n"
                     "du21r-cli: nothing was written (--no-backup writes without a backup)\n",
                     error.c_str());
        return false;
    };
    TransferRun run;
    run.port = port;
    run.timeout = timeout;
    run.journal = &journal;
    run.hooks = [&](const TransferSession& session, const TransferState& state) -> WriteHooks* {
        // A restore always needs a BackupRestorer, because the restorer is what supplies the
        // backup's images. With --no-backup, SetKeeping(false) then turns off only the keeping of
        // the device's current settings. A plain write with no backup gets no keeper and null
        // hooks.
        if (restore)
            keeper = std::make_unique<BackupRestorer>(*restore, session, state, stopWithout);
        else if (backup)
            keeper = std::make_unique<DeviceBackupKeeper>(session, state, stopWithout);
        if (keeper && !backup) keeper->SetKeeping(false);
        return keeper.get();
    };
    run.after = [&](const TransferSession&, int16_t) {
        if (keeper) journal.SetBackupFolder(keeper->SavedFolder());
    };
    return RunTransfer(run);
}

// -1, and any result other than 0 or 1, maps to exit code 2.
int ExitFor(int16_t result) {
    if (result == 0) return kTransferDone;
    if (result == 1) return kTransferVersionRefused;
    return kTransferFailed;
}

}  // namespace du21r::cli
