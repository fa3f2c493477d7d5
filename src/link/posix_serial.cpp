#include "link/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "link/mdl_comm.h"
#include "link/port_paths.h"
#include "text/cp932.h"
#include "support/api_error.h"
#include "support/syslog.h"
#include "support/monotonic_clock.h"

namespace du21r {
namespace {

bool SpeedOf(int32_t baud, speed_t& speed) {
    switch (baud) {
        case 110: speed = B110; return true;
        case 300: speed = B300; return true;
        case 600: speed = B600; return true;
        case 1200: speed = B1200; return true;
        case 2400: speed = B2400; return true;
        case 4800: speed = B4800; return true;
        case 9600: speed = B9600; return true;
        case 19200: speed = B19200; return true;
        case 38400: speed = B38400; return true;
        case 57600: speed = B57600; return true;
        case 115200: speed = B115200; return true;
        default: return false;
    }
}

class PosixSerialLine : public SerialLine {
public:
    // `exclusive`: TIOCEXCL was set on the terminal and is cleared before it closes.
    PosixSerialLine(int fd, bool exclusive, std::string path)
        : fd_(fd), exclusive_(exclusive), path_(std::move(path)) {
        // Whether the line has modem lines is learnt now, while it surely is
        // connected: a terminal that hung up answers every ioctl with EIO.
        int m = 0;
        if (ioctl(fd_, TIOCMGET, &m) != 0 && (errno == ENOTTY || errno == EINVAL)) noModemLines_ = true;
    }
    ~PosixSerialLine() override {
        if (fd_ >= 0) {
            ReleaseExclusive();
            ::close(fd_);
        }
    }

    int32_t Handle() const override { return fd_; }

    int32_t SetQueueSizes(uint32_t receiveSize, uint32_t transmitSize) override {
        // The kernel keeps queues of its own size; a request is only checked.
        if (receiveSize == 0 || transmitSize == 0) return kErrorInvalidParameter;
        return kErrorSuccess;
    }

    int32_t Configure(const LineSettings& s) override {
        speed_t speed{};
        if (!SpeedOf(s.baud, speed)) return kErrorInvalidParameter;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return Failure(errno);
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
        switch (s.dataBits) {
            case 5: t.c_cflag |= CS5; break;
            case 6: t.c_cflag |= CS6; break;
            case 7: t.c_cflag |= CS7; break;
            default: t.c_cflag |= CS8; break;
        }
        switch (s.parity) {
            case 'e': t.c_cflag |= PARENB; break;
            case 'o': t.c_cflag |= PARENB | PARODD; break;
            case 'm': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
            case 's': t.c_cflag |= PARENB | CMSPAR; break;
            default: break;
        }
        if (s.stopBitsTimes2 > 2) t.c_cflag |= CSTOPB;
        t.c_cflag |= CLOCAL | CREAD;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(fd_, TCSANOW, &t) != 0) return Failure(errno);
        wakeLevel_ = 0;
        return kErrorSuccess;
    }

    int32_t SetTimeouts(uint32_t readConstantMs, uint32_t writeConstantMs) override {
        readTimeoutMs_ = readConstantMs;
        writeTimeoutMs_ = writeConstantMs;
        return kErrorSuccess;
    }

    int32_t Purge(uint32_t flags) override {
        bool rx = (flags & (kPurgeRxClear | kPurgeRxAbort)) != 0;
        bool tx = (flags & (kPurgeTxClear | kPurgeTxAbort)) != 0;
        if (!rx && !tx) return kErrorSuccess;
        int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
        if (tcflush(fd_, which) != 0) return Failure(errno);
        return kErrorSuccess;
    }

    int32_t Write(std::span<const uint8_t> bytes, size_t& written) override {
        written = 0;
        int64_t deadline = MonotonicMs() + writeTimeoutMs_;
        while (written < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Failure(errno);
            // The output queue is full: wait for room until the write timeout.
            int64_t left = deadline - MonotonicMs();
            if (left <= 0) return kErrorSuccess;
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return Failure(errno);
            if (p.revents & (POLLHUP | POLLERR)) {
                NoteHangUp();
                return kErrorIoDevice;
            }
        }
        return kErrorSuccess;
    }

    int32_t Read(std::span<uint8_t> buffer, size_t& received) override {
        received = 0;
        if (buffer.empty()) return kErrorSuccess;
        bool waited = false;
        for (;;) {
            ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n > 0) {
                received = static_cast<size_t>(n);
                return kErrorSuccess;
            }
            if (n == 0) {
                // Raw mode with VMIN 0 reads nothing as 0 bytes; a hang-up of
                // the other end of a pseudo-terminal also reads as 0.
                if (HangUpPending()) {
                    NoteHangUp();
                    return kErrorSuccess;
                }
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return Failure(errno);
            }
            if (waited || readTimeoutMs_ == 0) return kErrorSuccess;
            pollfd p{fd_, POLLIN, 0};
            SetWakeLevel(1);
            int r = poll(&p, 1, static_cast<int>(readTimeoutMs_));
            if (r < 0 && errno != EINTR) return Failure(errno);
            waited = true;
        }
    }

    int32_t ClearErrors(uint32_t& waiting) override {
        waiting = 0;
        int n = 0;
        if (ioctl(fd_, FIONREAD, &n) != 0) return Failure(errno);
        waiting = n > 0 ? static_cast<uint32_t>(n) : 0;
        return kErrorSuccess;
    }

    int32_t ModemStatus(uint32_t& bits) override {
        bits = 0;
        if (hungUp_) return kErrorSuccess;
        if (!noModemLines_) {
            int m = 0;
            if (ioctl(fd_, TIOCMGET, &m) == 0) {
                if (m & TIOCM_CTS) bits |= kMsCtsOn;
                if (m & TIOCM_DSR) bits |= kMsDsrOn;
                if (m & TIOCM_RNG) bits |= kMsRingOn;
                if (m & TIOCM_CAR) bits |= kMsRlsdOn;
                return kErrorSuccess;
            }
            if (errno != ENOTTY && errno != EINVAL) return Failure(errno);
            noModemLines_ = true;
        }
        // A pseudo-terminal: the cable is plugged in while the other end is open.
        if (HangUpPending()) hungUp_ = true;
        if (!hungUp_) bits |= kMsCtsOn;
        return kErrorSuccess;
    }

    int32_t RaiseRts() override {
        int bit = TIOCM_RTS;
        if (ioctl(fd_, TIOCMBIS, &bit) != 0) return Failure(errno);
        return kErrorSuccess;
    }

    int32_t Close() override {
        if (fd_ < 0) return kErrorInvalidHandle;
        ReleaseExclusive();
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return WindowsErrorFromErrno(errno);
        return kErrorSuccess;
    }

    bool CablePulled() const override { return hungUp_; }

    int WaitDescriptor() const override { return fd_; }

    void SetWakeLevel(uint32_t count) override {
        if (count == 0) count = 1;
        if (count > 255) count = 255;
        if (count == wakeLevel_ || hungUp_) return;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return;
        // With O_NONBLOCK reads VMIN only decides when poll reports the line
        // readable; reads still return whatever is waiting.
        t.c_cc[VMIN] = static_cast<cc_t>(count);
        t.c_cc[VTIME] = 0;
        if (tcsetattr(fd_, TCSANOW, &t) == 0) wakeLevel_ = count;
    }

private:
    // A line that was opened fine and then answers EIO (or says the device has
    // gone) has been hung up: the other end of a pseudo-terminal closed, a USB
    // adapter was unplugged. That is a pulled cable, not a port failure: CTS
    // off, nothing to read, writes lost, and nothing to report.
    int32_t Failure(int err) {
        if (err == EIO || err == ENXIO || err == ENODEV) {
            // One line in the log for the opening, however often it is polled.
            if (!hungUp_ && !loggedHangUp_)
                WriteSysLogMsg(FromUtf8(path_) + u": 回線が切断されました（通信ケーブルが外れたものとして扱います）");
            loggedHangUp_ = true;
            hungUp_ = true;
            return kErrorSuccess;
        }
        return WindowsErrorFromErrno(err);
    }

    bool HangUpPending() const {
        pollfd p{fd_, 0, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
    }

    void NoteHangUp() { hungUp_ = true; }

    // The terminal outlives this opening (a pseudo-terminal whose other end
    // stays open): left exclusive, it would refuse every later open by an
    // ordinary user. The advisory lock, released by the close, guards the port
    // between programs.
    void ReleaseExclusive() {
        if (exclusive_ && fd_ >= 0) ioctl(fd_, TIOCNXCL);
        exclusive_ = false;
    }

    int fd_;
    bool exclusive_;
    std::string path_;
    bool loggedHangUp_ = false;
    uint32_t readTimeoutMs_ = 0;
    uint32_t writeTimeoutMs_ = 0;
    uint32_t wakeLevel_ = 0;
    bool noModemLines_ = false;
    bool hungUp_ = false;
};

// Opens `path` as a terminal that no other program holds. The advisory lock
// also stops root, whom TIOCEXCL lets through. Only a character device is
// opened at all: a folder, a file or a pipe is refused by what it is.
int OpenExclusive(const std::string& path, int flags, int32_t& error) {
    error = kErrorSuccess;
    if (path.empty()) {
        error = kErrorFileNotFound;
        return -1;
    }
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        error = WindowsErrorFromErrno(errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        error = kErrorDirectory;
        return -1;
    }
    if (!S_ISCHR(st.st_mode)) {
        error = kErrorNotSerialDevice;
        return -1;
    }
    int fd = ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = WindowsErrorFromErrno(errno);
        return -1;
    }
    if (!isatty(fd)) {
        error = kErrorNotSerialDevice;  // a device, but no terminal (/dev/null)
        ::close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? kErrorBusy : WindowsErrorFromErrno(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<SerialLine> PosixSerialBackend::OpenPath(const std::string& path, LineAccess access,
                                                         int32_t& error) {
    int fd = OpenExclusive(path, access == LineAccess::ReadWrite ? O_RDWR : O_RDONLY, error);
    if (fd < 0) return nullptr;
    // Keep other programs out for as long as the port is open.
    const bool exclusive = access == LineAccess::ReadWrite && ioctl(fd, TIOCEXCL) == 0;
    return std::make_unique<PosixSerialLine>(fd, exclusive, path);
}

std::unique_ptr<SerialLine> PosixSerialBackend::Open(int16_t port, LineAccess access, int32_t& error) {
    return OpenPath(CommDevicePath(port), access, error);
}

std::string PosixSerialBackend::Describe(int16_t port) { return CommDevicePath(port); }

std::u16string PosixSerialBackend::ExplainOpenFailure(int16_t port, int32_t error) {
    return ExplainPathOpenFailure(CommDevicePath(port), error);
}

std::u16string ExplainPathOpenFailure(const std::string& path, int32_t error) {
    const std::u16string name = FromUtf8(path);
    const std::u16string choose = u"シリアルポートのデバイス（/dev/ttyUSB0 など）を指定して下さい。";
    if (path.empty()) return u"この番号のシリアルポートは、このパソコンにはありません。";
    struct stat st{};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    switch (error) {
        case kErrorFileNotFound:
            return name + u" はありません。ケーブル（USB 変換器）が接続されているか確かめて下さい。";
        case kErrorDirectory:
            return name + u" はフォルダーで、シリアルポートではありません。\r\n" + choose;
        case kErrorNotSerialDevice:
            if (exists && S_ISREG(st.st_mode))
                return name + u" は普通のファイルで、シリアルポートではありません。\r\n" + choose;
            return name + u" は端末ではないデバイスなどで、シリアルポートではありません。\r\n" + choose;
        case kErrorAccessDenied:
            // The dialout hint only where it helps: a device node that refused us.
            if (exists && S_ISCHR(st.st_mode)) return SerialPermissionHint(path);
            return name + u" を開く権限がありません。";
        case kErrorBusy:
            return name + u" は他のプログラムが使用中です。そのプログラムを終了してから再び操作して下さい。";
        default:
            return {};
    }
}

}  // namespace du21r
