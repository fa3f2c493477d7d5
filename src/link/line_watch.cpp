/*
 * Picks which open ports to poll. A port whose line hung up is skipped while its open count is
 * unchanged, and it is forgotten once the port has been reopened.
 */
#include "link/line_watch.h"

#include "link/mdl_comm.h"

namespace du21r {

std::vector<LineWatch::Line> LineWatch::LinesToWatch(std::span<const int16_t> ports, int32_t count) {
    std::vector<Line> lines;
    for (int16_t port : ports) {
        const int fd = CommWaitDescriptor(port);
        if (fd < 0) continue;
        auto hung = hungUp_.find(port);
        if (hung != hungUp_.end()) {
            if (hung->second == CommOpenSerial(port)) continue;
            hungUp_.erase(hung);
        }
        CommSetWakeLevel(port, count);
        lines.push_back({port, fd});
    }
    return lines;
}

// Keyed by the port's open count, so the next successful open makes this entry stale.
void LineWatch::NoteHangUp(int16_t port) { hungUp_[port] = CommOpenSerial(port); }

}  // namespace du21r
