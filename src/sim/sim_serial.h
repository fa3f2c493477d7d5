// The simulated device plugged straight into mdlComm, for unit tests and the
// fuzzer: a serial backend whose ports are cables to DeviceSim engines, and a
// Waiter that lets virtual time pass one tick per wait. The device answers
// while the PC writes, so a wait only happens when the device is silent.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "sim/device_sim.h"
#include "link/serial_line.h"
#include "link/waiter.h"

namespace du21r {

class SimSerialBackend : public SerialBackend {
public:
    // Port `port` leads to `device` (not owned); nullptr unplugs it, so the
    // port no longer exists.
    void Attach(int16_t port, DeviceSim* device);
    // Another program holds the port: opening it fails as busy.
    void SetBusy(int16_t port, bool busy);
    // Whether setting up the line switches the device on (as a user does once
    // the wizard asks for it). On by default.
    void SetPowerOnAtSetUp(bool on) { powerOnAtSetUp_ = on; }

    std::unique_ptr<SerialLine> Open(int16_t port, LineAccess access, int32_t& error) override;
    std::string Describe(int16_t port) override;

    int OpenCount(int16_t port) const { return opens_[port]; }

private:
    std::array<DeviceSim*, 10> devices_{};
    std::array<bool, 10> busy_{};
    std::array<int, 10> opens_{};
    bool powerOnAtSetUp_ = true;
    int32_t nextHandle_ = 100;
};

class SimWaiter : public Waiter {
public:
    void StartTick() override { tickRunning_ = true; }
    void StopTick() override { tickRunning_ = false; }
    bool TickRunning() const override { return tickRunning_; }
    void ProcessEvents() override;
    // One tick of virtual time passes (when the tick runs); the hook runs first.
    void WaitForData(std::span<const int16_t> ports, int32_t count) override;
    // Virtual time: every wait lasts one tick period.
    int64_t NowMs() const override { return nowMs_; }
    void WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t) override {
        WaitForData(ports, count);
    }

    // Called before each wait with the number of waits so far (from 1); tests
    // pull cables or set the cancel flag here.
    std::function<void(int)> onWait;
    int Waits() const { return waits_; }
    int Ticks() const { return ticks_; }

private:
    bool tickRunning_ = false;
    int waits_ = 0;
    int ticks_ = 0;
    int64_t nowMs_ = 0;
};

}  // namespace du21r
