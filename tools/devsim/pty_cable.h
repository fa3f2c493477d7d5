// The simulated device's end of the cable: the master side of a
// pseudo-terminal. The application opens the slave path like a serial port;
// the simulator learns when it does (inotify on the slave, with the master's
// hang-up state as a fallback) and when the port has been set up raw (the
// master runs in packet mode, which reports every change of the slave's line
// settings as it happens). Pulling the cable closes the master, which the
// application sees as CTS going off; a new pseudo-terminal then stands ready
// at the same symlink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace du21r::devsim {

class PtyCable {
public:
    PtyCable() = default;
    ~PtyCable();
    PtyCable(const PtyCable&) = delete;
    PtyCable& operator=(const PtyCable&) = delete;

    // Creates a pseudo-terminal (and re-points `link` to it when not empty).
    bool Plug(const std::string& link, std::string& error);
    // Closes the master side: the application's port hangs up.
    void Pull();
    // Removes the symlink (at exit).
    void RemoveLink();

    int MasterFd() const { return master_; }
    int WatchFd() const { return inotify_; }
    const std::string& SlavePath() const { return slave_; }

    // Reads the pending open/close notifications; true when the count of
    // opens of the slave changed. Without inotify the master's hang-up state
    // tells whether the slave is open.
    bool UpdateOpenState();
    // True once after the slave was closed by everyone, even when it has been
    // opened again before the notifications were read.
    bool TakeClosed() {
        bool c = closed_;
        closed_ = false;
        return c;
    }
    bool SlaveOpen() const { return opens_ > 0; }
    // The master reported a hang-up: whatever was counted, the slave is closed.
    void NoteClosed() {
        if (opens_ > 0) closed_ = true;
        opens_ = 0;
    }
    bool UsesInotify() const { return inotify_ >= 0; }
    // True while the master reports a hang-up now: no program holds the slave.
    bool MasterHungUp() const;
    // Reads what the slave sent into `data` (appended). Returns true when the
    // slave's line settings were changed since the last call.
    bool ReadMaster(std::vector<uint8_t>& data);
    // The application has set the line up raw (no canonical mode, no echo).
    bool SlaveIsRaw() const;
    // Puts the slave's line settings back to a terminal's defaults, so the next
    // open can be told apart by its set-up.
    void ResetLineSettings();

private:
    int master_ = -1;
    int inotify_ = -1;
    std::string slave_;
    std::string link_;
    int opens_ = 0;
    bool closed_ = false;
    bool packetMode_ = false;
};

}  // namespace du21r::devsim
