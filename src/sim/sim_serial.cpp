/*
 * Stands in for real serial ports with lines wired to DeviceSim engines. Open hands out a line
 * whose Write feeds the device's Receive and whose Read drains what the device queued, through
 * TakeOutput. The first Configure with 9600 baud, 8 data bits and no parity powers the device on,
 * if the backend allows it, and Close resets it. A probe line never powers the device on and
 * closes without a reset. SimWaiter adds one tick period of virtual time per wait.
 */
#include "sim/sim_serial.h"

#include <algorithm>

#include "support/api_error.h"

namespace du21r {
namespace {

class SimSerialLine : public SerialLine {
public:
    SimSerialLine(DeviceSim* device, int32_t handle, bool powerOnAtSetUp)
        : device_(device), handle_(handle), powerOnAtSetUp_(powerOnAtSetUp) {}

    int32_t Handle() const override { return handle_; }
    int32_t SetQueueSizes(uint32_t, uint32_t) override { return kErrorSuccess; }

    int32_t Configure(const LineSettings& settings) override {
        if (settings.baud != 9600 || settings.dataBits != 8 || settings.parity != 'n') return kErrorSuccess;
        // The device answers only on a line set up as it expects; that is when
        // the user switches it on.
        if (powerOnAtSetUp_ && !poweredOn_) {
            poweredOn_ = true;
            device_->PowerOn();
        }
        return kErrorSuccess;
    }

    int32_t SetTimeouts(uint32_t, uint32_t) override { return kErrorSuccess; }

    int32_t Purge(uint32_t flags) override {
        // Only a receive-side purge drops the device's queued answer; a purge of the transmit side
        // alone changes nothing.
        if (flags & (kPurgeRxClear | kPurgeRxAbort)) device_->DropOutput();
        return kErrorSuccess;
    }

    int32_t Write(std::span<const uint8_t> bytes, size_t& written) override {
        // Every byte counts as written, since the device takes the whole span in one Receive call.
        written = bytes.size();
        device_->Receive(bytes);
        return kErrorSuccess;
    }

    int32_t Read(std::span<uint8_t> buffer, size_t& received) override {
        // received is set to the count actually taken, which can be below buffer.size() and is 0
        // when the device has nothing queued.
        std::vector<uint8_t> out = device_->TakeOutput(buffer.size());
        std::copy(out.begin(), out.end(), buffer.begin());
        received = out.size();
        return kErrorSuccess;
    }

    int32_t ClearErrors(uint32_t& waiting) override {
        waiting = static_cast<uint32_t>(device_->PendingOutput());
        return kErrorSuccess;
    }

    int32_t ModemStatus(uint32_t& bits) override {
        // CTS and DSR are both on only while the cable is connected; a pulled cable reports no
        // bits at all.
        bits = device_->CableConnected() ? (kMsCtsOn | kMsDsrOn) : 0;
        return kErrorSuccess;
    }

    int32_t RaiseRts() override { return kErrorSuccess; }

    int32_t Close() override {
        device_->Reset();
        return kErrorSuccess;
    }

private:
    DeviceSim* device_;
    int32_t handle_;
    bool powerOnAtSetUp_;
    bool poweredOn_ = false;
};

// A port opened only to see whether it exists.
class ProbeLine : public SimSerialLine {
public:
    using SimSerialLine::SimSerialLine;
    int32_t Close() override { return kErrorSuccess; }
};

}  // namespace

void SimSerialBackend::Attach(int16_t port, DeviceSim* device) {
    // A port outside 0 to 9 is ignored without any error.
    if (port >= 0 && port < 10) devices_[port] = device;
}

void SimSerialBackend::SetBusy(int16_t port, bool busy) {
    if (port >= 0 && port < 10) busy_[port] = busy;
}

std::unique_ptr<SerialLine> SimSerialBackend::Open(int16_t port, LineAccess access, int32_t& error) {
    error = kErrorSuccess;
    // A missing device is checked before busy, so an unplugged port that is also marked busy
    // reports file-not-found (2), not busy (170).
    if (port < 0 || port >= 10 || !devices_[port]) {
        error = kErrorFileNotFound;
        return nullptr;
    }
    if (busy_[port]) {
        error = kErrorBusy;
        return nullptr;
    }
    // Probe lines are left out of opens_, but they still use up a handle, so every open gets a
    // distinct handle counting up from 100.
    if (access == LineAccess::Probe) return std::make_unique<ProbeLine>(devices_[port], nextHandle_++, false);
    ++opens_[port];
    return std::make_unique<SimSerialLine>(devices_[port], nextHandle_++, powerOnAtSetUp_);
}

std::string SimSerialBackend::Describe(int16_t port) { return "simulated device on COM" + std::to_string(port); }

void SimWaiter::ProcessEvents() {}

void SimWaiter::WaitForData(std::span<const int16_t>, int32_t) {
    ++waits_;
    // Virtual time advances on every wait, even while the tick is stopped; only the tick delivery
    // depends on tickRunning_.
    nowMs_ += kTickIntervalMs;
    if (onWait) onWait(waits_);
    if (tickRunning_) {
        ++ticks_;
        DeliverTick();
    }
}

}  // namespace du21r
