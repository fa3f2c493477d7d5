#include "pty_cable.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace du21r::devsim {

PtyCable::~PtyCable() {
    Pull();
}

bool PtyCable::Plug(const std::string& link, std::string& error) {
    Pull();
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        if (m >= 0) ::close(m);
        return false;
    }
    char name[256];
    if (ptsname_r(m, name, sizeof name) != 0) {
        error = std::string("ptsname: ") + std::strerror(errno);
        ::close(m);
        return false;
    }
    master_ = m;
    slave_ = name;
    opens_ = 0;
    int on = 1;
    packetMode_ = ::ioctl(m, TIOCPKT, &on) == 0;
    ResetLineSettings();

    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 && inotify_add_watch(inotify_, slave_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    if (inotify_ < 0) {
        // Without notifications the master reports a hang-up while no slave is
        // open, but only after a first open and close: arm it that way.
        int s = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (s >= 0) ::close(s);
    }

    if (!link.empty()) {
        // Only a symlink is ever replaced: the name may not hide a real file.
        struct stat st{};
        if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symlink";
            return false;
        }
        link_ = link;
        std::string temp = link + ".new";
        ::unlink(temp.c_str());
        if (::symlink(slave_.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), link.c_str()) != 0) {
            error = "cannot make the link " + link + ": " + std::strerror(errno);
            ::unlink(temp.c_str());
            return false;
        }
    }
    return true;
}

bool PtyCable::ReadMaster(std::vector<uint8_t>& data) {
    bool changed = false;
    uint8_t buf[513];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        if (!packetMode_) {
            data.insert(data.end(), buf, buf + n);
            continue;
        }
        // In packet mode every read starts with a status byte: zero before
        // data, else what happened to the line.
        if (buf[0] == TIOCPKT_DATA)
            data.insert(data.end(), buf + 1, buf + n);
        else if (buf[0] & TIOCPKT_IOCTL)
            changed = true;
    }
    return changed;
}

void PtyCable::Pull() {
    if (inotify_ >= 0) ::close(inotify_);
    if (master_ >= 0) ::close(master_);
    inotify_ = master_ = -1;
    opens_ = 0;
    closed_ = false;
}

void PtyCable::RemoveLink() {
    if (link_.empty()) return;
    char target[512];
    ssize_t n = ::readlink(link_.c_str(), target, sizeof target - 1);
    // Only our own link goes; another simulator may have taken the name since.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == slave_) ::unlink(link_.c_str());
    link_.clear();
}

bool PtyCable::UpdateOpenState() {
    int before = opens_;
    if (inotify_ >= 0) {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            ssize_t n = ::read(inotify_, buf, sizeof buf);
            if (n <= 0) break;
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->mask & IN_OPEN) ++opens_;
                if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                    opens_ = opens_ > 0 ? opens_ - 1 : 0;
                    if (opens_ == 0) closed_ = true;
                }
                p += sizeof(inotify_event) + e->len;
            }
        }
    } else if (master_ >= 0) {
        opens_ = MasterHungUp() ? 0 : 1;
        if (before > 0 && opens_ == 0) closed_ = true;
    }
    return opens_ != before || closed_;
}

bool PtyCable::MasterHungUp() const {
    pollfd p{master_, 0, 0};
    return master_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

bool PtyCable::SlaveIsRaw() const {
    termios t{};
    if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
    return (t.c_lflag & (ICANON | ECHO)) == 0;
}

void PtyCable::ResetLineSettings() {
    termios t{};
    if (master_ < 0 || tcgetattr(master_, &t) != 0) return;
    // EXTPROC makes packet mode report each change of the line settings; a
    // raw line reads the same with it.
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN | EXTPROC;
    t.c_iflag |= ICRNL;
    t.c_oflag |= OPOST;
    tcsetattr(master_, TCSANOW, &t);
}

}  // namespace du21r::devsim
