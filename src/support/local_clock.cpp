/*
 * Hands out the local time from the installed source when one is set, else from the system clock.
 */
#include "support/local_clock.h"

#include <ctime>

namespace du21r {
namespace {

LocalTimeSource& Source() {
    static LocalTimeSource source;
    return source;
}

LocalTime SystemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0.
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

LocalTime NowLocal() { return Source() ? Source()() : SystemLocalTime(); }

void SetLocalTimeSource(LocalTimeSource source) { Source() = std::move(source); }

}  // namespace du21r
