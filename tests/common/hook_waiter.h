// The poll waiter with a hook run before every wait: where a test cancels a
// transfer at a chosen point, or a benchmark starts and ends its measurement.
// Header-only, so the benchmarks can use it without the test support library.
#pragma once

#include <functional>

#include "link/poll_waiter.h"

namespace du21r::test {

class HookWaiter : public Waiter {
public:
    HookWaiter() {
        inner_.SetTickHandler([this] { DeliverTick(); });
        inner_.SetLineEventHandler([this] { DeliverLineEvent(); });
    }
    void StartTick() override { inner_.StartTick(); }
    void StopTick() override { inner_.StopTick(); }
    bool TickRunning() const override { return inner_.TickRunning(); }
    void ProcessEvents() override { inner_.ProcessEvents(); }
    void WaitForData(std::span<const int16_t> ports, int32_t count) override {
        if (hook) hook();
        inner_.WaitForData(ports, count);
    }
    void WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) override {
        if (hook) hook();
        inner_.WaitForDataUntil(ports, count, deadlineMs);
    }
    std::function<void()> hook;

private:
    PollWaiter inner_;
};

}  // namespace du21r::test
