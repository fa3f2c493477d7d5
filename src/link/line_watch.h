// Which port descriptors a Waiter watches. A line that hung up leaves its
// descriptor ready for ever, so the port is not watched again until it is
// opened anew; every other port with a descriptor is watched and wakes the
// wait once the bytes waited for may be there.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace du21r {

class LineWatch {
public:
    struct Line {
        int16_t port;
        int fd;
    };

    // The lines of `ports` to watch for `count` bytes; each gets its wake level set.
    std::vector<Line> LinesToWatch(std::span<const int16_t> ports, int32_t count);
    // Records that the line of `port` hung up on its current opening.
    void NoteHangUp(int16_t port);

private:
    // Ports whose line hung up, with the opening they belong to.
    std::map<int16_t, uint64_t> hungUp_;
};

}  // namespace du21r
