// The local date and time the logs stamp their lines with. Tests pin the clock
// so that log lines can be checked exactly.
#pragma once

#include <functional>

namespace du21r {

struct LocalTime {
    int year = 0;    // four digits
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
    int second = 0;  // 0-59
};

using LocalTimeSource = std::function<LocalTime()>;

// The current local time, from the installed source or the system clock.
LocalTime NowLocal();

// Installs a time source; an empty function restores the system clock.
void SetLocalTimeSource(LocalTimeSource source);

}  // namespace du21r
