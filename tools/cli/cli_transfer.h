// The device transfers of du21r-cli (read, write, restore, verify) run as the
// wizard's step 2 runs them: the port from --port, the exchange with its
// messages and progress on standard error, Ctrl+C or the end of --timeout as
// Cancel, the port closed as the wizard's closing does, one line in the
// transfer history and a one-line summary on standard error.
#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/device_backup.h"
#include "link/transfer_history.h"
#include "link/transfer_protocol.h"

namespace CLI {
class App;
}

namespace du21r::cli {

enum TransferExit { kTransferDone = 0, kTransferVersionRefused = 1, kTransferFailed = 2 };

// Where --port points: a port number (with automatic search for "auto"), or a
// device path standing in for port 1 during this run.
struct PortChoice {
    int16_t port = 1;
    bool automatic = false;
};
// True when `text` names a port as --port takes it: COM1 to COM9 (any case),
// auto, or a device path.
bool IsPortText(const std::string& text);
// The port `text` names; a device path is made to stand for port 1.
std::optional<PortChoice> ParsePort(const std::string& text);
// ParsePort, explained on standard error when `text` names no port.
std::optional<PortChoice> TakePortText(const std::string& text);

// The options the transfer commands share: --port P (required) and --timeout SECONDS.
void AddPortOption(CLI::App& command, std::string& portText);
void AddTimeoutOption(CLI::App& command, double& seconds);

// Ctrl+C and SIGTERM wake the poll waiter (PollWaiter::Interrupt) while it lives.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction oldInt_{};
    struct sigaction oldTerm_{};
};

// Loads what a transfer needs of the reference data file for CurrentType.
bool LoadTransferReferenceData();

struct TransferRun {
    PortChoice port;
    bool readMode = false;
    // Read mode: a device of the other type is read as the type it announces.
    bool adoptType = false;
    double timeout = 0;  // seconds; 0 waits as long as it takes
    // Given to the session before the exchange (not owned).
    std::function<WriteHooks*(const TransferSession&, const TransferState&)> hooks;
    // Sees the session once the exchange has ended, before the port closes.
    std::function<void(const TransferSession&, int16_t result)> after;
    // Records the transfer in the history; the summary line follows it.
    TransferJournal* journal = nullptr;
};

// Runs the transfer; 0 done, 1 version refused, -1 otherwise. A failure that
// is not a cancel also prints what the wizard's failure page says.
int16_t RunTransfer(const TransferRun& run);

// A write of the working settings (or, with `restore`, of a backup's images)
// that keeps the device's previous settings first unless `backup` is false.
// A backup that cannot be saved stops the write before anything is written.
// `settingsFile` is named in the history.
int16_t WriteWithBackup(const PortChoice& port, const std::string& settingsFile, bool backup, TransferKind kind,
                        double timeout, const DeviceBackup* restore = nullptr);

// 0, 1 or 2 for a transfer's result.
int ExitFor(int16_t result);

}  // namespace du21r::cli
