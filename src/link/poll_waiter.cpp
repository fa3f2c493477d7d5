#include "link/poll_waiter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "support/monotonic_clock.h"

namespace du21r {
namespace {

// The wake-up pipe is process-wide so that a signal handler can reach it.
int g_pipe[2] = {-1, -1};

void EnsurePipe() {
    if (g_pipe[0] >= 0) return;
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace

PollWaiter::PollWaiter() { EnsurePipe(); }

PollWaiter::~PollWaiter() = default;

void PollWaiter::Interrupt() {
    if (g_pipe[1] >= 0) {
        int saved = errno;
        char b = 1;
        ssize_t r = write(g_pipe[1], &b, 1);
        (void)r;
        errno = saved;
    }
}

void PollWaiter::StartTick() {
    if (tickRunning_) return;
    tickRunning_ = true;
    nextTickMs_ = MonotonicMs() + kTickIntervalMs;
}

void PollWaiter::StopTick() { tickRunning_ = false; }

void PollWaiter::ProcessEvents() { Wait({}, 0, 0); }

void PollWaiter::WaitForData(std::span<const int16_t> ports, int32_t count) {
    // Even without a tick the wait ends now and then, so a caller whose ports
    // have no descriptor still gets to look at its flags.
    Wait(ports, count, kTickIntervalMs);
}

void PollWaiter::WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) {
    Wait(ports, count, MsUntil(deadlineMs));
}

void PollWaiter::DrainInterrupts() {
    char buf[64];
    bool any = false;
    while (g_pipe[0] >= 0 && read(g_pipe[0], buf, sizeof buf) > 0) any = true;
    if (any && interrupt_) interrupt_();
}

void PollWaiter::Wait(std::span<const int16_t> ports, int32_t count, int timeoutCapMs) {
    std::vector<pollfd> fds;
    std::vector<int16_t> fdPorts;
    if (g_pipe[0] >= 0) {
        fds.push_back({g_pipe[0], POLLIN, 0});
        fdPorts.push_back(-1);
    }
    for (const auto& line : lines_.LinesToWatch(ports, count)) {
        fds.push_back({line.fd, POLLIN, 0});
        fdPorts.push_back(line.port);
    }

    int64_t now = MonotonicMs();
    int timeout = timeoutCapMs;
    if (tickRunning_) {
        int64_t untilTick = nextTickMs_ - now;
        if (untilTick < 0) untilTick = 0;
        if (untilTick < timeout) timeout = static_cast<int>(untilTick);
    }
    int r = poll(fds.data(), fds.size(), timeout);
    if (r < 0 && errno != EINTR) r = 0;

    bool lineEvent = false;
    for (size_t i = 0; r > 0 && i < fds.size(); ++i) {
        if (fdPorts[i] < 0) {
            if (fds[i].revents & POLLIN) DrainInterrupts();
            continue;
        }
        if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lines_.NoteHangUp(fdPorts[i]);
            lineEvent = true;
        }
    }
    if (lineEvent) DeliverLineEvent();

    if (tickRunning_) {
        now = MonotonicMs();
        if (now >= nextTickMs_) {
            nextTickMs_ += kTickIntervalMs;
            // After a long stall the tick goes on from now rather than firing a burst.
            if (nextTickMs_ <= now) nextTickMs_ = now + kTickIntervalMs;
            DeliverTick();
        }
    }
}

}  // namespace du21r
