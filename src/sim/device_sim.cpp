/*
 * Simulates the device's side of the serial line. Receive splits incoming bytes into CR-terminated
 * commands, or collects 32 bytes of block-write data after a write command. Command answers with a
 * version line, a block, or an acknowledgement, and each answer is queued in `output_` for
 * TakeOutput. The counters `answered_`, `blockCommands_` and `blockWrites_` select when each
 * configured fault fires, and `replyHook` can replace any answer. While the cable is unplugged,
 * nothing is received or queued.
 */
#include "sim/device_sim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "link/transfer_log.h"

namespace du21r {
namespace {

constexpr uint8_t kCr = 0x0D;
// A command is a few characters; a longer run without CR is noise and dropped.
constexpr size_t kMaxCommandLength = 16;
const uint8_t kAck[3] = {'O', 'K', kCr};

// For example, "1F" gives 31. An empty string or any non-hex character returns false, and `value`
// may then hold a partial result.
bool ParseHex(const std::string& digits, size_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + static_cast<size_t>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    return true;
}

}  // namespace

// The type is matched without regard to case. An unrecognised type returns an empty code, which
// keeps the simulated device silent at power-on.
std::string SimModelCode(const std::string& type) {
    std::string t;
    for (char c : type) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "a") return "C2A\r";
    if (t == "d") return "C2D\r";
    if (t == "old") return "COM\r";
    if (t == "unknown") return "C2X\r";
    return {};
}

// OR-ing in 1 makes the seed odd, so the generator never starts at zero.
DeviceSim::DeviceSim(DeviceSimConfig config) : config_(std::move(config)), random_(config_.seed | 1) { Erase(); }

void DeviceSim::Erase() {
    internal_.fill(0xFF);
    for (int k = 0; k < kVoiceSlots; ++k) {
        int32_t base = VoiceSlotBase(k);
        // Each slot's base address is split into a high byte stored at 224 + k and a low byte
        // stored at 240 + k.
        internal_[224 + k] = static_cast<uint8_t>(base >> 8);
        internal_[240 + k] = static_cast<uint8_t>(base & 0xFF);
    }
    external_.fill(0xFF);
}

void DeviceSim::PowerOn() {
    // Reset drops any half-received command or pending write. An unplugged cable then leaves the
    // device silent.
    Reset();
    if (!cable_) return;
    if (config_.faults.garbageBytes > 0) {
        std::vector<uint8_t> junk;
        for (int i = 0; i < config_.faults.garbageBytes; ++i) {
            // Advances a linear congruential generator; each junk byte is bits 16 to 23 of its
            // state.
            random_ = random_ * 1103515245u + 12345u;
            junk.push_back(static_cast<uint8_t>(random_ >> 16));
        }
        Send(junk);
        return;
    }
    SendText(config_.modelCode);
}

void DeviceSim::Reset() {
    line_.clear();
    writing_ = false;
    writeData_.clear();
}

void DeviceSim::PullCable() {
    cable_ = false;
    output_.clear();
    Reset();
}

void DeviceSim::Send(std::span<const uint8_t> bytes) {
    if (cable_) output_.insert(output_.end(), bytes.begin(), bytes.end());
}

void DeviceSim::SendText(const std::string& text) {
    Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void DeviceSim::SendEvent(const std::string& code) { SendText(code + "\r"); }

// Removes at most `max` bytes from the front of the queue.
std::vector<uint8_t> DeviceSim::TakeOutput(size_t max) {
    size_t n = std::min(max, output_.size());
    std::vector<uint8_t> out(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(n));
    output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

uint8_t DeviceSim::ReadExternal(size_t address) const {
    // Addresses wrap at 4096, so a block read at 4090 continues at 0. A forced length replaces
    // byte 36 with its low byte and byte 37 with its high byte; for example, 0x0123 reads back as
    // 0x23 and 0x01.
    address %= kSimExternalSize;
    int32_t forced = config_.faults.externalLength;
    if (forced >= 0 && address == 36) return static_cast<uint8_t>(forced & 0xFF);
    if (forced >= 0 && address == 37) return static_cast<uint8_t>((forced >> 8) & 0xFF);
    return external_[address];
}

void DeviceSim::Receive(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
        // A cable pulled while this buffer is processed drops its remaining bytes.
        if (!cable_) return;
        // During a write every byte is data, CR included.
        if (writing_) {
            writeData_.push_back(b);
            if (writeData_.size() < kSimBlockSize) continue;
            ++blockWrites_;
            // On the selected block, index 7 of the data is inverted before it is stored.
            if (blockWrites_ == config_.faults.verifyErrorAtBlock) writeData_[7] ^= 0xFF;
            for (size_t i = 0; i < kSimBlockSize; ++i) {
                if (writingInternal_) internal_[(writeAddress_ + i) % kSimInternalSize] = writeData_[i];
                else external_[(writeAddress_ + i) % kSimExternalSize] = writeData_[i];
            }
            writing_ = false;
            writeData_.clear();
            std::vector<uint8_t> reply;
            if (replyHook && replyHook("DATA", reply)) Send(reply);
            else Send(kAck);
            continue;
        }
        if (b == kCr) {
            std::string line;
            line.swap(line_);
            Command(line);
            continue;
        }
        // At 16 characters without CR the line is discarded, and the new byte starts a fresh one.
        if (line_.size() >= kMaxCommandLength) line_.clear();
        line_ += static_cast<char>(b);
    }
}

void DeviceSim::Command(const std::string& line) {
    commands_.push_back(line);
    // Once silent, commands are still recorded but no longer counted as block commands.
    if (config_.faults.silentAfterCommands >= 0 && answered_ >= config_.faults.silentAfterCommands) return;
    if (replyHook) {
        std::vector<uint8_t> reply;
        if (replyHook(line, reply)) {
            ++answered_;
            Send(reply);
            // A write announced this way still takes its 32 data bytes.
            if (line.size() >= 2 && (line[0] == 'W' || line[0] == 'w')) {
                writing_ = true;
                writingInternal_ = line[1] == 'I' || line[1] == 'i';
                size_t address = 0;
                // A line of only two characters leaves the address at 0.
                ParseHex(line.substr(2), address);
                writeAddress_ = address;
                writeData_.clear();
            }
            return;
        }
    }

    std::string op = line.substr(0, std::min<size_t>(2, line.size()));
    for (char& c : op) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The operation is upper-cased, so "ri" counts as a block command; "V" is compared as it
    // stands.
    bool block = op == "RI" || op == "RO" || op == "WI" || op == "WO";
    if (block) {
        ++blockCommands_;
        // The block command is counted before the cable drop is tested, so the drop happens on the
        // k-th command and that command gets no answer.
        if (blockCommands_ == config_.faults.cableDropAtBlock) {
            PullCable();
            return;
        }
    }

    if (line == "V" || line == "v") {
        ++answered_;
        std::string version = config_.versionLine;
        if (config_.faults.longVersionLength > 0 &&
            version.size() < static_cast<size_t>(config_.faults.longVersionLength))
            version.append(static_cast<size_t>(config_.faults.longVersionLength) - version.size(), '-');
        SendText(version + "\r");
        return;
    }
    if (!block) return;  // not a command of this device: no answer

    bool internal = op[1] == 'I';
    size_t digits = internal ? 2 : 4;
    size_t address = 0;
    // Internal commands need exactly two hex digits (e.g. "RI1F"), external ones four (e.g.
    // "RO0FE0"). A malformed line gets no answer but has already been counted as a block command.
    if (line.size() != 2 + digits || !ParseHex(line.substr(2), address)) return;
    ++answered_;
    const bool stray = blockCommands_ == config_.faults.strayByteAtBlock;
    if (op[0] == 'R') {
        uint8_t data[kSimBlockSize];
        for (size_t i = 0; i < kSimBlockSize; ++i)
            data[i] = internal ? internal_[(address + i) % kSimInternalSize] : ReadExternal(address + i);
        Send(data);
    } else {
        // The acknowledgement goes out at once, and the 32 data bytes that follow are taken by
        // Receive.
        writing_ = true;
        writingInternal_ = internal;
        writeAddress_ = address;
        writeData_.clear();
        Send(kAck);
    }
    if (stray) {
        const uint8_t extra[1] = {0x55};
        Send(extra);
    }
}

}  // namespace du21r
