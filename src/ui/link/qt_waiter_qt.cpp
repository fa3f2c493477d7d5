/*
 * Implements the Waiter by running a nested QEventLoop for each wait. Wait adds a read notifier
 * for each descriptor that LineWatch names, and optionally a cap timer, then runs the loop until
 * one of them, the tick or Wake quits it. loop_ points at the innermost running loop so that Wake
 * and the destructor can end it. woken_ records whether this class ended the loop; a loop that
 * ends without it is taken as the application quitting.
 */
#include "ui/link/qt_waiter_qt.h"

#include <poll.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <memory>
#include <vector>


namespace du21r {

QtWaiter::QtWaiter(QObject* parent) : QObject(parent) {
    tick_.setObjectName(QStringLiteral("tmr100ms"));
    tick_.setInterval(kTickIntervalMs);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &QtWaiter::OnTick);
}

QtWaiter::~QtWaiter() {
    // A wait still running when the waiter is destroyed is quit so its exec returns.
    if (loop_) loop_->quit();
}

void QtWaiter::StartTick() {
    if (!tick_.isActive()) tick_.start();
}

void QtWaiter::StopTick() { tick_.stop(); }

void QtWaiter::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtWaiter::OnTick() {
    // The tick is delivered first and then ends the current wait, so the waiting caller looks at
    // its state on every tick.
    DeliverTick();
    Wake();
}

void QtWaiter::Wake() {
    if (!loop_) return;
    woken_ = true;
    loop_->quit();
}

void QtWaiter::WaitForData(std::span<const int16_t> ports, int32_t count) { Wait(ports, count, -1); }

void QtWaiter::WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) {
    Wait(ports, count, MsUntil(deadlineMs));
}

void QtWaiter::Wait(std::span<const int16_t> ports, int32_t count, int capMs) {
    QEventLoop loop;
    bool lineEvent = false;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (const auto& line : lines_.LinesToWatch(ports, count)) {
        const int fd = line.fd;
        const int16_t port = line.port;
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QSocketNotifier* n = notifier.get();
        connect(n, &QSocketNotifier::activated, &loop, [this, &loop, &lineEvent, n, port, fd] {
            pollfd p{fd, POLLIN, 0};
            // A zero-timeout poll tells a hang-up from plain data. A hung-up descriptor is noted
            // and its notifier disabled so it does not keep firing.
            if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                lines_.NoteHangUp(port);
                lineEvent = true;
                n->setEnabled(false);
            }
            woken_ = true;
            loop.quit();
        });
        notifiers.push_back(std::move(notifier));
    }

    // Without a tick the wait still ends now and then, so a caller whose
    // ports have no descriptor gets to look at its flags.
    QTimer cap;
    // A negative cap means no limit, except when no tick runs; then one tick period is the limit.
    if (capMs < 0 && !tick_.isActive()) capMs = kTickIntervalMs;
    if (capMs >= 0) {
        cap.setSingleShot(true);
        cap.setTimerType(Qt::PreciseTimer);
        connect(&cap, &QTimer::timeout, &loop, [this, &loop] {
            woken_ = true;
            loop.quit();
        });
        cap.start(capMs);
    }

    // The outer loop is saved and restored so that nested waits each leave Wake aimed at the right
    // loop.
    QEventLoop* outer = loop_;
    loop_ = &loop;
    woken_ = false;
    loop.exec();
    // woken_ is read before being reset, because the reset readies it for the next wait.
    const bool woken = woken_;
    loop_ = outer;
    woken_ = false;
    notifiers.clear();

    if (lineEvent) DeliverLineEvent();
    // Nobody here ended the wait: the application is quitting, and every
    // further wait would end at once.
    if (!woken && interrupt_) interrupt_();
}

}  // namespace du21r
