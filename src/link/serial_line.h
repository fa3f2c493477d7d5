// The platform side of a serial port as mdlComm uses it: one opened line and the
// backend that opens lines by port number. Every call answers with 0 or the
// Windows error code of its failure, so mdlComm reports every backend the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace du21r {

// Modem line bits of a modem status word.
inline constexpr uint32_t kMsCtsOn = 0x10;
inline constexpr uint32_t kMsDsrOn = 0x20;
inline constexpr uint32_t kMsRingOn = 0x40;
inline constexpr uint32_t kMsRlsdOn = 0x80;

// Purge flags.
inline constexpr uint32_t kPurgeTxAbort = 0x01;
inline constexpr uint32_t kPurgeRxAbort = 0x02;
inline constexpr uint32_t kPurgeTxClear = 0x04;
inline constexpr uint32_t kPurgeRxClear = 0x08;

// The open of a path that is no serial device (a file, /dev/null) fails with
// the code Windows gives for communications calls on such a handle.
inline constexpr int32_t kErrorNotSerialDevice = 1;

// Line settings described by a mode string such as "9600,n,8,1".
struct LineSettings {
    int32_t baud = 0;
    char parity = 'n';     // n, e, o, m, s
    int dataBits = 8;      // 5..8
    int stopBitsTimes2 = 2;  // 2 = one stop bit, 3 = one and a half, 4 = two
};

// Parses a mode string "baud,parity,data,stop" (spaces allowed around the
// parts, parity one of n e o m s in either case). False when it is not one.
bool BuildLineSettings(const std::string& mode, LineSettings& out);

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // The value mdlComm keeps in G_CommHandle for this line (never 0 or -1).
    virtual int32_t Handle() const = 0;

    virtual int32_t SetQueueSizes(uint32_t receiveSize, uint32_t transmitSize) = 0;
    virtual int32_t Configure(const LineSettings& settings) = 0;
    virtual int32_t SetTimeouts(uint32_t readConstantMs, uint32_t writeConstantMs) = 0;
    virtual int32_t Purge(uint32_t flags) = 0;
    // Writes the bytes, waiting at most the write timeout; `written` tells how many went out.
    virtual int32_t Write(std::span<const uint8_t> bytes, size_t& written) = 0;
    // Reads what is waiting, up to the buffer's size; when nothing is waiting it
    // waits up to the read timeout for the first byte. `received` may be 0.
    virtual int32_t Read(std::span<uint8_t> buffer, size_t& received) = 0;
    // Clears line errors and tells how many bytes are waiting to be read.
    virtual int32_t ClearErrors(uint32_t& waiting) = 0;
    virtual int32_t ModemStatus(uint32_t& bits) = 0;
    virtual int32_t RaiseRts() = 0;
    virtual int32_t Close() = 0;

    // For waiters: a descriptor that polls readable when bytes arrive and
    // reports a hang-up when the line goes away; -1 when the line has none.
    virtual int WaitDescriptor() const { return -1; }
    // Asks the line to poll readable only once `count` bytes are waiting, so a
    // waiter for a whole block sleeps until the block is complete.
    virtual void SetWakeLevel(uint32_t /*count*/) {}
    // True once the line hung up after it was opened (the cable pulled): it
    // then reads nothing and shows CTS off, and no call reports a failure.
    virtual bool CablePulled() const { return false; }
};

enum class LineAccess {
    ReadWrite,  // a port in use
    Probe,      // only to learn whether the port can be opened; closed at once
};

class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    // Opens the device of `port` exclusively: a device another program holds
    // is not opened. On failure returns nullptr and sets `error` to the
    // Windows error code.
    virtual std::unique_ptr<SerialLine> Open(int16_t port, LineAccess access, int32_t& error) = 0;
    // What the port number stands for, as shown to the user (a device path).
    virtual std::string Describe(int16_t port) = 0;
    // Why the open of `port` failed with `error` and what the user can do, in
    // a sentence or two for the failure's message; "" when the error text says
    // it all. By default a refused permission tells how to get access.
    virtual std::u16string ExplainOpenFailure(int16_t port, int32_t error);
};

}  // namespace du21r
