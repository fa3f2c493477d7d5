// How the transfer and the monitor wait. Every wait of the exchange loops
// "check, then wait for something to happen" through a Waiter: in the desktop
// application it runs the event loop until data arrives, the 100 ms tick fires
// or Cancel is pressed; on the command line it polls the port and the tick;
// in unit tests it drives the simulated device. Nothing spins, and every wait
// re-checks the cancel and CTS flags each time it wakes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "support/monotonic_clock.h"

namespace du21r {

inline constexpr int kTickIntervalMs = 100;

// Milliseconds from now to `deadlineMs` on the monotonic clock, kept within
// zero and one tick period: how long one wait of WaitForDataUntil may last.
inline int MsUntil(int64_t deadlineMs) {
    const int64_t left = deadlineMs - MonotonicMs();
    return static_cast<int>(left < 0 ? 0 : left < kTickIntervalMs ? left : kTickIntervalMs);
}

class Waiter {
public:
    virtual ~Waiter() = default;

    // Called every 100 ms while the tick runs (the wizard's tmr100ms).
    void SetTickHandler(std::function<void()> handler) { tick_ = std::move(handler); }
    // Called at once when a watched line hangs up, so that CTS is sampled
    // without waiting for the next tick.
    void SetLineEventHandler(std::function<void()> handler) { lineEvent_ = std::move(handler); }

    virtual void StartTick() = 0;
    virtual void StopTick() = 0;
    virtual bool TickRunning() const = 0;

    // Lets pending events run (the tick included when it is due) and returns at once.
    virtual void ProcessEvents() = 0;

    // Returns once `count` bytes may be waiting on one of `ports`, a tick was
    // delivered, a line hung up, or the surroundings asked to stop (Cancel).
    // Without a running tick it may wait as long as nothing happens.
    virtual void WaitForData(std::span<const int16_t> ports, int32_t count) = 0;

    // The clock the waits are measured on, in milliseconds (the monotonic
    // clock; the simulated device's waiter counts its own time).
    virtual int64_t NowMs() const { return MonotonicMs(); }
    // As WaitForData, but returns by `deadlineMs` on NowMs() at the latest:
    // for a wait shorter than a tick.
    virtual void WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) = 0;

protected:
    void DeliverTick() {
        if (tick_) tick_();
    }
    void DeliverLineEvent() {
        if (lineEvent_) lineEvent_();
    }

private:
    std::function<void()> tick_;
    std::function<void()> lineEvent_;
};

}  // namespace du21r
