// The Waiter of programs without an event loop (the command-line companion,
// end-to-end tests): poll() on the descriptors of the ports waited for, a
// 100 ms tick kept on the monotonic clock, and a wake-up pipe that a signal
// handler may write to (Ctrl+C). The thread sleeps in poll() the whole time.
#pragma once

#include <cstdint>
#include <functional>

#include "link/line_watch.h"
#include "link/waiter.h"

namespace du21r {

class PollWaiter : public Waiter {
public:
    PollWaiter();
    ~PollWaiter() override;
    PollWaiter(const PollWaiter&) = delete;
    PollWaiter& operator=(const PollWaiter&) = delete;

    void StartTick() override;
    void StopTick() override;
    bool TickRunning() const override { return tickRunning_; }
    void ProcessEvents() override;
    void WaitForData(std::span<const int16_t> ports, int32_t count) override;
    void WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) override;

    // Called (in normal context) after Interrupt() woke the waiter; the
    // command line sets the cancel flag here.
    void SetInterruptHandler(std::function<void()> handler) { interrupt_ = std::move(handler); }
    // Async-signal-safe: wakes the waiter in use and has it call the interrupt handler.
    static void Interrupt();

private:
    void Wait(std::span<const int16_t> ports, int32_t count, int timeoutCapMs);
    void DrainInterrupts();

    bool tickRunning_ = false;
    int64_t nextTickMs_ = 0;
    std::function<void()> interrupt_;
    LineWatch lines_;
};

}  // namespace du21r
