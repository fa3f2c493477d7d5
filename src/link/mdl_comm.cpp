/*
 * Keeps one SerialLine per port slot, opened through the current backend. G_CommHandle mirrors
 * each slot's handle, and g_openSerial counts the opens. Each G_* call checks the slot, forwards
 * to the line and turns a nonzero Windows-style error code into a report through Report or
 * ReportOpenFailure. A successful G_CommOpen clears the port's set of reported labels, so each
 * distinct failure is shown once per opening. While a CommOpenBatch exists, open failures go to it
 * instead of a box; nested batches chain through their saved previous pointer.
 */
#include "link/mdl_comm.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "text/cp932.h"
#include "link/posix_serial.h"
#include "support/api_error.h"
#include "support/syslog.h"
#include "support/user_prompt.h"

namespace du21r {

std::array<int32_t, kCommPortCount> G_CommHandle{};

namespace {

// Owns each port's open line; a slot counts as open only when both this and its entry in
// G_CommHandle are set.
std::array<std::unique_ptr<SerialLine>, kCommPortCount> g_lines;
// Null means CurrentSerialBackend falls back to its function-local POSIX backend.
SerialBackend* g_backend = nullptr;
// Incremented on each successful G_CommOpen and never reset, so a hang-up recorded before a reopen
// no longer matches.
std::array<uint64_t, kCommPortCount> g_openSerial{};

bool InRange(int16_t port) { return port >= 0 && port < kCommPortCount; }

// Handle 0 (never opened) and -1 (closed, or an open in progress) both count as closed.
bool IsOpen(int16_t port) {
    return InRange(port) && G_CommHandle[port] != 0 && G_CommHandle[port] != -1 && g_lines[port];
}

// The operations whose failure was already reported on each port's current
// opening: a port that keeps failing the same way is reported once, not on
// every poll.
std::array<std::set<std::u16string>, kCommPortCount> g_reported;

// The batch gathering open failures, when a search runs.
CommOpenBatch* g_batch = nullptr;

// A failed call is reported with the Windows error code of the same meaning:
// recorded as the thread's last error, read back by GetApiError and, when it
// is not 0, logged and shown under the operation's label, once per opening of
// the port.
void Report(int32_t code, const std::u16string& label, int16_t port = -1) {
    // GetApiError loads LastApiError and LastApiErrorText from the code just set; a code of 0
    // returns without a report.
    SetLastApiError(code);
    GetApiError();
    if (LastApiError == 0) return;
    // Only a valid port deduplicates, because insert fails for a label already reported on this
    // opening; calls without a port (-1) report every time.
    if (port >= 0 && port < kCommPortCount && !g_reported[port].insert(label).second) return;
    ShowErrMsg(LastApiError, LastApiErrorText, label, 0);
}

std::u16string PortName(int16_t port) { return FromUtf8(CommDeviceName(port)); }

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Parses "baud,parity,data,stop": "9600,n,8,1" gives baud 9600, parity 'n', 8 data bits and
// stopBitsTimes2 2. `out` is left untouched on any failure.
bool BuildLineSettings(const std::string& mode, LineSettings& out) {
    std::vector<std::string> parts;
    std::stringstream ss(mode);
    std::string part;
    while (std::getline(ss, part, ',')) parts.push_back(Trim(part));
    if (parts.size() != 4) return false;
    auto allDigits = [](const std::string& s) {
        // At most 7 digits keeps std::stoi well inside int range; 9999999 is the largest value
        // accepted.
        return !s.empty() && s.size() <= 7 &&
               std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (!allDigits(parts[0]) || !allDigits(parts[2])) return false;
    LineSettings s;
    s.baud = std::stoi(parts[0]);
    // "0" passes the digit check, so a zero baud is rejected here.
    if (s.baud <= 0) return false;
    if (parts[1].size() != 1) return false;
    char p = static_cast<char>(std::tolower(static_cast<unsigned char>(parts[1][0])));
    if (p != 'n' && p != 'e' && p != 'o' && p != 'm' && p != 's') return false;
    s.parity = p;
    s.dataBits = std::stoi(parts[2]);
    if (s.dataBits < 5 || s.dataBits > 8) return false;
    // Stop bits are stored doubled so that 1.5 fits an integer: 1, 1.5 and 2 become 2, 3 and 4.
    if (parts[3] == "1") s.stopBitsTimes2 = 2;
    else if (parts[3] == "1.5") s.stopBitsTimes2 = 3;
    else if (parts[3] == "2") s.stopBitsTimes2 = 4;
    else return false;
    out = s;
    return true;
}

SerialBackend& CurrentSerialBackend() {
    static PosixSerialBackend posix;
    return g_backend ? *g_backend : posix;
}

void SetSerialBackend(SerialBackend* backend) {
    // Every slot is closed on the outgoing backend before the switch. Close errors are ignored,
    // handles go back to 0 (the never-opened state), and g_openSerial is left as it was.
    for (int16_t p = 0; p < kCommPortCount; ++p) {
        if (g_lines[p]) g_lines[p]->Close();
        g_lines[p].reset();
        G_CommHandle[p] = 0;
    }
    g_backend = backend;
}

std::u16string SerialBackend::ExplainOpenFailure(int16_t port, int32_t error) {
    // Only access denied gets an explanation: the dialout hint for the path the backend describes
    // for this port.
    return error == kErrorAccessDenied ? SerialPermissionHint(Describe(port)) : std::u16string();
}

// Unlike Report, this has no per-port deduplication, so every failed open that gets past the skip
// below is logged.
void ReportOpenFailure(int16_t port, int32_t error) {
    constexpr char16_t kLabel[] = u"G_CommOpen()のCreateFile()";
    SetLastApiError(error);
    GetApiError();
    if (LastApiError == 0) return;
    const std::string path = CurrentSerialBackend().Describe(port);
    if (g_batch && g_batch->SkipsMissingDevices() && LastApiError == kErrorFileNotFound) {
        // Nothing at the number's path: no port at all, which a search passes over.
        if (!path.empty())
            WriteSysLogMsg(PortName(port) + u" (" + FromUtf8(path) + u"): デバイスがないため検索から除きました");
        return;
    }
    const std::u16string text = BuildErrMsgText(LastApiError, LastApiErrorText, kLabel, 0);
    const std::u16string why = CurrentSerialBackend().ExplainOpenFailure(port, LastApiError);
    WriteSysLogMsg(text);
    // The system log gets the bare error text; the backend's hint is appended only to what is
    // shown or batched.
    std::u16string shown = text;
    if (!why.empty()) shown += u"\r\n" + why;
    if (g_batch) {
        // A batched entry names the port and, when known, its path, as "COM3 (path): text".
        g_batch->Add(PortName(port) + (path.empty() ? u"" : u" (" + FromUtf8(path) + u")") + u": " + shown);
        return;
    }
    MsgBox(shown, PromptButtons::OK, PromptIcon::Exclamation, u"DU21R設定");
}

// Makes this batch the current one and remembers the outer one for the destructor to restore, so
// batches must end in reverse order of creation.
CommOpenBatch::CommOpenBatch(bool skipMissingDevices) : previous_(g_batch), skipMissing_(skipMissingDevices) {
    g_batch = this;
}

CommOpenBatch::~CommOpenBatch() { g_batch = previous_; }

std::u16string CommOpenBatch::Text() const {
    std::u16string text;
    for (const auto& entry : entries_) {
        // Entries are joined with one blank line between them and nothing after the last.
        if (!text.empty()) text += u"\r\n\r\n";
        text += entry;
    }
    return text;
}

void CommOpenBatch::Show() const {
    if (entries_.empty()) return;
    MsgBox(Text(), PromptButtons::OK, PromptIcon::Exclamation, u"DU21R設定");
}

std::u16string SerialPermissionHint(const std::string& devicePath) {
    return u"シリアルポート " + FromUtf8(devicePath) +
           u" を使う権限がありません。\r\n"
           u"Linux では、シリアルポートは dialout グループのユーザーが使えます。\r\n"
           u"sudo usermod -aG dialout $USER でこのユーザーをグループに加え、"
           u"ログインし直してから再び操作して下さい。";
}

// Probe access opens and closes the device at once. An open failure returns -1 with no report, and
// the handle is -1 before and after, so the port stays closed.
int16_t G_CheckComm(int16_t port) {
    if (IsOpen(port)) return 1;
    if (!InRange(port)) return -1;
    G_CommHandle[port] = -1;
    int32_t error = 0;
    std::unique_ptr<SerialLine> probe = CurrentSerialBackend().Open(port, LineAccess::Probe, error);
    if (!probe) return -1;
    int32_t closeError = probe->Close();
    if (closeError != 0) {
        Report(closeError, u"G_CheckComm()のCloseHandle()");
        return -1;
    }
    G_CommHandle[port] = -1;
    return 0;
}

int16_t G_CommOpen(int16_t port) {
    if (IsOpen(port)) return 1;
    if (!InRange(port)) return -1;
    G_CommHandle[port] = -1;
    int32_t error = 0;
    std::unique_ptr<SerialLine> line = CurrentSerialBackend().Open(port, LineAccess::ReadWrite, error);
    if (!line) {
        ReportOpenFailure(port, error);
        return -1;
    }
    // The slot takes ownership of the line. Clearing the reported labels lets failures on this
    // opening be shown again, and the count increment tells waiters this is a new opening.
    G_CommHandle[port] = line->Handle();
    g_lines[port] = std::move(line);
    g_reported[port].clear();
    ++g_openSerial[port];
    return 0;
}

int16_t G_CommClose(int16_t port) {
    if (!IsOpen(port)) return -1;
    int32_t error = g_lines[port]->Close();
    // The slot is cleared even when Close fails, so a failed close still leaves the port closed.
    g_lines[port].reset();
    G_CommHandle[port] = -1;
    if (error != 0) {
        Report(error, u"G_CommClose()のCloseHandle(G_CommHandle)");
        return -1;
    }
    return 0;
}

int16_t G_SetCommBuf(int16_t port, int32_t transmitSize, int32_t receiveSize) {
    if (!InRange(port)) return -1;
    // SetQueueSizes takes the receive size first, the reverse of this function's parameter order.
    // A closed port is reported as an invalid handle.
    int32_t error = IsOpen(port) ? g_lines[port]->SetQueueSizes(static_cast<uint32_t>(receiveSize),
                                                                static_cast<uint32_t>(transmitSize))
                                 : kErrorInvalidHandle;
    if (error != 0) {
        Report(error, u"G_SetCommBuf()のSetupComm", port);
        return -1;
    }
    return 0;
}

int16_t G_SetCommState(int16_t port, const std::string& mode) {
    if (!InRange(port)) return -1;
    LineSettings settings;
    if (!BuildLineSettings(mode, settings)) {
        Report(kErrorInvalidParameter, u"G_SetCommState()のBuildCommDCB");
        return -2;
    }
    int32_t error = IsOpen(port) ? g_lines[port]->Configure(settings) : kErrorInvalidHandle;
    if (error != 0) {
        Report(error, u"G_SetCommState()のSetCommState", port);
        return -1;
    }
    return 0;
}

int16_t G_SetCommTimeouts(int16_t port, int32_t readConstantMs, int32_t writeConstantMs) {
    if (!InRange(port)) return -1;
    // Negative timeouts are clamped to 0 before the unsigned cast.
    int32_t error = IsOpen(port) ? g_lines[port]->SetTimeouts(static_cast<uint32_t>(std::max(readConstantMs, 0)),
                                                              static_cast<uint32_t>(std::max(writeConstantMs, 0)))
                                 : kErrorInvalidHandle;
    if (error != 0) {
        Report(error, u"G_SetCommTimeouts()のSetCommTimeouts", port);
        return -1;
    }
    return 0;
}

int16_t G_ClearQue(int16_t port, int32_t purgeFlags) {
    if (!InRange(port)) return -1;
    int32_t error = IsOpen(port) ? g_lines[port]->Purge(static_cast<uint32_t>(purgeFlags)) : kErrorInvalidHandle;
    if (error != 0) {
        Report(error, u"G_ClearQue()のPurgeComm", port);
        return -1;
    }
    return 0;
}

int16_t G_SendMsgByte(int16_t port, std::span<const uint8_t> bytes) {
    if (!InRange(port)) return -1;
    size_t offset = 0;
    while (offset < bytes.size()) {
        // A port closed between chunks ends the send quietly with 0.
        if (!IsOpen(port)) return 0;
        size_t written = 0;
        int32_t error = g_lines[port]->Write(bytes.subspan(offset), written);
        if (error == 0) return 0;
        uint32_t waiting = 0;
        // Partial means some but not all of the remaining bytes went out. With 10 bytes left, 4
        // written continues from 4 bytes further on, while 0 or 10 written ends the send.
        bool partial = written > 0 && written < bytes.size() - offset;
        int32_t clearError = g_lines[port]->ClearErrors(waiting);
        if (clearError != 0)
            Report(clearError, partial ? u"G_SendMsgByte()のClearCommError1" : u"G_SendMsgByte()のClearCommError2", port);
        // A write that stopped part-way goes on with the rest; one that sent
        // nothing is given up, and the missing reply tells the caller.
        if (!partial) return 0;
        offset += written;
    }
    return 0;
}

int16_t G_RcvMsgByte(int16_t port, std::span<uint8_t> buffer, int16_t count) {
    if (!IsOpen(port) || count <= 0) return -1;
    // Reads into a temporary of `count` bytes, then copies at most buffer.size() of them; received
    // bytes beyond the buffer are not kept.
    std::vector<uint8_t> temp(static_cast<size_t>(count));
    size_t received = 0;
    int32_t error = g_lines[port]->Read(temp, received);
    // A read error clears the line's error state, reporting only if that also fails, and returns
    // -1 like an empty read.
    if (error != 0) {
        uint32_t waiting = 0;
        int32_t clearError = g_lines[port]->ClearErrors(waiting);
        if (clearError != 0) Report(clearError, u"G_RcvMsgByte()のClearCommError2", port);
        return -1;
    }
    if (received == 0) return -1;
    size_t n = std::min(received, buffer.size());
    std::copy_n(temp.begin(), n, buffer.begin());
    return static_cast<int16_t>(n);
}

int16_t G_GetCommModemStatus(int16_t port, int16_t& cts, int16_t& dsr, int16_t& ring, int16_t& rlsd) {
    cts = dsr = ring = rlsd = 0;
    if (!InRange(port)) return -1;
    uint32_t bits = 0;
    int32_t error = IsOpen(port) ? g_lines[port]->ModemStatus(bits) : kErrorInvalidHandle;
    if (error != 0) {
        Report(error, u"G_GetCommModemStatus()のGetCommModemStatus", port);
        return -1;
    }
    cts = (bits & kMsCtsOn) ? 1 : 0;
    dsr = (bits & kMsDsrOn) ? 1 : 0;
    ring = (bits & kMsRingOn) ? 1 : 0;
    rlsd = (bits & kMsRlsdOn) ? 1 : 0;
    return 0;
}

int32_t G_GetReceiveLength(int16_t port) {
    if (!InRange(port)) return -1;
    uint32_t waiting = 0;
    int32_t error = IsOpen(port) ? g_lines[port]->ClearErrors(waiting) : kErrorInvalidHandle;
    if (error != 0) {
        Report(error, u"G_GetReceiveLength()のClearCommError", port);
        return -1;
    }
    // ClearErrors also yields the waiting count, which is capped at 0x7FFFFFFF so the int32_t
    // result stays non-negative.
    return static_cast<int32_t>(std::min<uint32_t>(waiting, 0x7FFFFFFF));
}

int16_t G_SetRts(int16_t port) {
    if (!IsOpen(port)) return -1;
    return g_lines[port]->RaiseRts() == 0 ? 0 : -1;
}

int16_t OpenAndSetUpPort(int16_t port) {
    int16_t result = G_CommOpen(port);
    // Only the open is checked. A port that is already open returns 1 and still goes through the
    // remaining set-up steps.
    if (result == -1) return -1;
    G_SetCommBuf(port, 1024, 1024);
    G_ClearQue(port, static_cast<int32_t>(kPurgeTxClear | kPurgeRxClear));
    G_SetCommState(port, "9600,n,8,1");
    G_SetCommTimeouts(port, 100, 100);
    G_SetRts(port);
    return result;
}

// Independent of the backend; CommDescribe is the one that asks the backend for the real path.
std::string CommDeviceName(int16_t port) { return "COM" + std::to_string(port); }

std::string CommDescribe(int16_t port) {
    if (!InRange(port)) return {};
    return CurrentSerialBackend().Describe(port);
}

int CommWaitDescriptor(int16_t port) { return IsOpen(port) ? g_lines[port]->WaitDescriptor() : -1; }

// Gives 0 for an out-of-range port, the same count as a port never opened.
uint64_t CommOpenSerial(int16_t port) { return InRange(port) ? g_openSerial[port] : 0; }

void CommSetWakeLevel(int16_t port, int32_t count) {
    // Ignored for a closed port or a count of zero or less.
    if (IsOpen(port) && count > 0) g_lines[port]->SetWakeLevel(static_cast<uint32_t>(count));
}

}  // namespace du21r
