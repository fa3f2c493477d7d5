// A simulated Sentovarin 21V as seen from its serial line: the model code at
// power-on, the version line, the 256-byte internal memory (recorded-voice
// addresses in bytes 224 to 255) and the 4096-byte external EEPROM, block reads
// and writes with their acknowledgements, event codes for the monitor, and the
// faults a real line shows. The engine only turns received bytes into bytes to
// send; timing and the line itself belong to whoever runs it (du21r-devsim on a
// pseudo-terminal, or the in-process line of the unit tests).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace du21r {

inline constexpr size_t kSimInternalSize = 256;
inline constexpr size_t kSimExternalSize = 4096;
inline constexpr size_t kSimBlockSize = 32;

struct DeviceSimFaults {
    // Answers the first N commands and then nothing more; -1 answers all.
    int silentAfterCommands = -1;
    // Pulls the cable when the k-th block command (RI, RO, WI or WO, counted
    // from 1) arrives, before answering it; -1 never.
    int cableDropAtBlock = -1;
    // The k-th block written (WI or WO data, counted from 1) is stored with one
    // wrong byte, so reading it back differs; -1 never.
    int verifyErrorAtBlock = -1;
    // The answer to the k-th block command (counted from 1: the block, or the
    // acknowledgement of a write) is followed by one stray byte; -1 never.
    int strayByteAtBlock = -1;
    // At power-on: this many random bytes instead of the model code; 0 none.
    int garbageBytes = 0;
    // The version line padded with '-' to this many characters; 0 as it is.
    int longVersionLength = 0;
    // Bytes 36-37 of the EEPROM read back as this length; -1 as stored.
    int32_t externalLength = -1;
};

struct DeviceSimConfig {
    // Sent at power-on: 4 bytes, of which the device's type is the first three
    // ("C2A", "C2D", "COM" for the old type). Empty: the device stays silent.
    std::string modelCode = "C2A\r";
    std::string versionLine = "300/300";
    DeviceSimFaults faults;
    uint32_t seed = 1;  // for the garbage bytes
};

// Model codes by the device types du21r-devsim offers: A, D, old, unknown.
std::string SimModelCode(const std::string& type);

class DeviceSim {
public:
    explicit DeviceSim(DeviceSimConfig config = {});

    const DeviceSimConfig& Config() const { return config_; }
    DeviceSimConfig& MutableConfig() { return config_; }

    // Switched on with the setting switch on: queues the model code.
    void PowerOn();
    // The line was closed: a half-received command is forgotten.
    void Reset();

    // Bytes from the PC.
    void Receive(std::span<const uint8_t> bytes);
    // Bytes ready to go to the PC.
    size_t PendingOutput() const { return output_.size(); }
    std::vector<uint8_t> TakeOutput(size_t max = SIZE_MAX);
    void DropOutput() { output_.clear(); }
    // A line "code" + CR as a working device reports events.
    void SendEvent(const std::string& code);

    bool CableConnected() const { return cable_; }
    void PullCable();
    void PlugCable() { cable_ = true; }

    std::array<uint8_t, kSimInternalSize>& Internal() { return internal_; }
    std::array<uint8_t, kSimExternalSize>& External() { return external_; }
    const std::array<uint8_t, kSimInternalSize>& Internal() const { return internal_; }
    const std::array<uint8_t, kSimExternalSize>& External() const { return external_; }

    // Every command line received (without CR), in order.
    const std::vector<std::string>& Commands() const { return commands_; }
    int BlockCommandCount() const { return blockCommands_; }
    int BlockWriteCount() const { return blockWrites_; }

    // A fresh device: no settings (internal memory 0xFF), empty voice slots,
    // erased EEPROM.
    void Erase();

    // When set, decides the answer to each command line (and to the data of
    // a block write, as the command "DATA"): returning true sends `reply`
    // instead of the device's own answer. The fuzzer answers this way.
    std::function<bool(const std::string& command, std::vector<uint8_t>& reply)> replyHook;

private:
    void Command(const std::string& line);
    void Send(std::span<const uint8_t> bytes);
    void SendText(const std::string& text);
    uint8_t ReadExternal(size_t address) const;

    DeviceSimConfig config_;
    std::array<uint8_t, kSimInternalSize> internal_{};
    std::array<uint8_t, kSimExternalSize> external_{};
    std::deque<uint8_t> output_;
    std::string line_;
    bool cable_ = true;
    // A block write in progress: its memory, address and the data so far.
    bool writing_ = false;
    bool writingInternal_ = false;
    size_t writeAddress_ = 0;
    std::vector<uint8_t> writeData_;
    int answered_ = 0;
    int blockCommands_ = 0;
    int blockWrites_ = 0;
    uint32_t random_;
    std::vector<std::string> commands_;
};

}  // namespace du21r
