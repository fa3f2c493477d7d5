// Milliseconds on the monotonic clock, for timeouts and ticks that must not
// jump when the wall clock is set.
#pragma once

#include <time.h>

#include <cstdint>

namespace du21r {

inline int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace du21r
