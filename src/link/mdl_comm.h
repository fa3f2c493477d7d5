// mdlComm: the only code that touches the serial ports. Ten port slots, 0 to 9,
// and the G_* operations on them by port number. Every operation answers with a
// status (0 success, -1 failure, others where stated) and reports a failed
// system call to the user and the system log under a fixed label naming the
// operation and the call; none raises an error to its caller.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/serial_line.h"

namespace du21r {

inline constexpr int16_t kCommPortCount = 10;

// The open line of each port; -1 means closed, and 0 (before first use) too.
extern std::array<int32_t, kCommPortCount> G_CommHandle;

// 1 when the port is already open (nothing done); 0 when its device can be
// opened (it is opened and closed at once); -1 otherwise, without a report.
int16_t G_CheckComm(int16_t port);
// 1 when already open; 0 when opened; -1 when the open fails or the number is
// out of range ("G_CommOpen()のCreateFile()" reported).
int16_t G_CommOpen(int16_t port);
// 0 when the port was closed; -1 otherwise.
int16_t G_CommClose(int16_t port);
int16_t G_SetCommBuf(int16_t port, int32_t transmitSize, int32_t receiveSize);
// 0; -2 when the mode string is not line settings; -1 when they cannot be applied.
int16_t G_SetCommState(int16_t port, const std::string& mode);
int16_t G_SetCommTimeouts(int16_t port, int32_t readConstantMs, int32_t writeConstantMs);
int16_t G_ClearQue(int16_t port, int32_t purgeFlags);
// Sends every byte of `bytes`. 0, also when the write fails; -1 only for a port
// number out of range.
int16_t G_SendMsgByte(int16_t port, std::span<const uint8_t> bytes);
// Receives up to `count` bytes (at most the buffer's size) into `buffer` from
// index 0. The number received, or -1 when nothing came, the read failed or
// the port is closed.
int16_t G_RcvMsgByte(int16_t port, std::span<uint8_t> buffer, int16_t count);
// The four lines as 1 (on) or 0 (off); 0 / -1. The outputs are 0 on failure.
int16_t G_GetCommModemStatus(int16_t port, int16_t& cts, int16_t& dsr, int16_t& ring, int16_t& rlsd);
// Bytes waiting in the receive queue; -1 on failure.
int32_t G_GetReceiveLength(int16_t port);
// Raises RTS (the last step of the port set-up); 0 / -1, not reported.
int16_t G_SetRts(int16_t port);

// The port set-up every caller that opens a port for the device uses: open,
// queues 1024/1024, purge both queues, "9600,n,8,1", timeouts 100/100, raise
// RTS. Returns G_CommOpen's result; the later steps are not checked.
int16_t OpenAndSetUpPort(int16_t port);

// "COM" + the number.
std::string CommDeviceName(int16_t port);
// What the number stands for on this machine (a device path), "" for nothing.
std::string CommDescribe(int16_t port);

// For waiters: the descriptor of an open port (-1 when it has none or is
// closed), and the number of waiting bytes at which it should poll readable.
int CommWaitDescriptor(int16_t port);
void CommSetWakeLevel(int16_t port, int32_t count);
// Counts the opens of a port, so a waiter can tell a reopened port from the
// line it saw before.
uint64_t CommOpenSerial(int16_t port);

// The backend in force; the POSIX backend unless another one is installed.
SerialBackend& CurrentSerialBackend();
// Installs `backend` (not owned); nullptr restores the POSIX backend. Ports
// open on the previous backend are closed first.
void SetSerialBackend(SerialBackend* backend);

// How a Linux user gets access to serial ports, for a refused permission on `devicePath`.
std::u16string SerialPermissionHint(const std::string& devicePath);

// Reports a failed open of `port` with the Windows error code `error`: the
// "G_CommOpen()のCreateFile()" line in the system log, shown in a warning box
// with the backend's explanation, or gathered by the CommOpenBatch in force.
void ReportOpenFailure(int16_t port, int32_t error);

// Gathers the open failures of several ports into one message, so that a
// search over the ports 1 to 9 shows at most one box. While a batch exists a
// failed G_CommOpen is logged as usual and its report kept here instead of
// shown. With `skipMissingDevices` a number with nothing behind it (no device
// at its path, or no path at all) is not a port: it is passed over without a
// report (a log line when a path was pinned to it).
class CommOpenBatch {
public:
    explicit CommOpenBatch(bool skipMissingDevices);
    ~CommOpenBatch();
    CommOpenBatch(const CommOpenBatch&) = delete;
    CommOpenBatch& operator=(const CommOpenBatch&) = delete;

    bool SkipsMissingDevices() const { return skipMissing_; }
    void Add(std::u16string report) { entries_.push_back(std::move(report)); }
    bool Empty() const { return entries_.empty(); }
    // The reports gathered, each naming its port, separated by blank lines.
    std::u16string Text() const;
    // Shows the reports in one warning box titled "DU21R設定"; nothing when none.
    void Show() const;

private:
    CommOpenBatch* previous_;
    bool skipMissing_;
    std::vector<std::u16string> entries_;
};

}  // namespace du21r
