// The Waiter of the desktop application: a wait runs the Qt event loop until
// data arrives on one of the ports waited for (a socket notifier on the port's
// descriptor), the 100 ms tick fires, a line hangs up, or the window wakes it
// (Cancel, closing). The thread sleeps in the event loop the whole time, and
// the window stays live.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "link/line_watch.h"
#include "link/waiter.h"

class QEventLoop;

namespace du21r {

class QtWaiter : public QObject, public Waiter {
    Q_OBJECT
public:
    explicit QtWaiter(QObject* parent = nullptr);
    ~QtWaiter() override;

    void StartTick() override;
    void StopTick() override;
    bool TickRunning() const override { return tick_.isActive(); }
    void ProcessEvents() override;
    void WaitForData(std::span<const int16_t> ports, int32_t count) override;
    void WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) override;

    // Ends the wait in progress, if any (the caller has set its flags first).
    void Wake();
    // Called when a wait was ended by the application quitting: the caller
    // sets its cancel flag, so the exchange stops rather than waiting again.
    void SetInterruptHandler(std::function<void()> handler) { interrupt_ = std::move(handler); }

    // The tick timer (the wizard's tmr100ms).
    QTimer& TickTimer() { return tick_; }
    bool Waiting() const { return loop_ != nullptr; }

private:
    void OnTick();
    // Runs the event loop until data, a tick, a hang-up or Wake(); at most
    // `capMs` (without a tick, at most one tick period when `capMs` is negative).
    void Wait(std::span<const int16_t> ports, int32_t count, int capMs);

    QTimer tick_;
    QEventLoop* loop_ = nullptr;
    bool woken_ = false;
    std::function<void()> interrupt_;
    LineWatch lines_;
};

}  // namespace du21r
