/*
 * Provides serial lines on POSIX terminals. OpenExclusive opens a tty without blocking and takes
 * an advisory lock, and OpenPath adds TIOCEXCL for read-write access. PosixSerialLine turns the
 * line operations (settings, timeouts, purge, queue sizes, modem status) into termios, poll and
 * ioctl calls, and returns error codes built by WindowsErrorFromErrno. The descriptor never
 * blocks, so reads and writes get all their waiting from poll, bounded by the stored timeouts. A
 * pseudo-terminal whose other end is gone is recorded in hungUp_ and reported as success with no
 * data and CTS off, not as an error.
 */
#include "link/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "link/port_paths.h"
#include "support/api_error.h"
#include "support/monotonic_clock.h"

namespace du21r {
namespace {

// Only these standard rates are accepted; any other baud makes Configure return
// kErrorInvalidParameter.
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
    explicit PosixSerialLine(int fd) : fd_(fd) {}
    // Drops the exclusive flag before closing so the next opener is not refused. It does nothing
    // when Close has already set fd_ to -1.
    ~PosixSerialLine() override {
        if (fd_ < 0) return;
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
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
        // Raw mode comes first, then the size, parity, stop and flow bits are cleared so that only
        // the requested ones are set below.
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
        switch (s.dataBits) {
            case 5: t.c_cflag |= CS5; break;
            case 6: t.c_cflag |= CS6; break;
            case 7: t.c_cflag |= CS7; break;
            // Any data-bit count other than 5, 6 or 7 gives 8.
            default: t.c_cflag |= CS8; break;
        }
        switch (s.parity) {
            case 'e': t.c_cflag |= PARENB; break;
            case 'o': t.c_cflag |= PARENB | PARODD; break;
            case 'm': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
            case 's': t.c_cflag |= PARENB | CMSPAR; break;
            // Any letter other than e, o, m or s gives no parity.
            default: break;
        }
        // stopBitsTimes2 is twice the stop bits: 2 means one stop bit, while 3 (1.5) and 4 both
        // set two.
        if (s.stopBitsTimes2 > 2) t.c_cflag |= CSTOPB;
        // CLOCAL ignores the modem control lines and CREAD enables the receiver. Software flow
        // control is switched off on the next line.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(fd_, TCSANOW, &t) != 0) return Failure(errno);
        // VMIN was just rewritten to 0, so the cached level is reset and the next SetWakeLevel
        // call applies again.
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
        // Both directions flush input and output together; otherwise only the requested one is
        // flushed.
        int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
        if (tcflush(fd_, which) != 0) return Failure(errno);
        return kErrorSuccess;
    }

    int32_t Write(std::span<const uint8_t> bytes, size_t& written) override {
        written = 0;
        // With a zero write timeout the deadline is already reached, so the call returns at the
        // first full queue.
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
            // A timeout still counts as success; written tells how much went out. Example: of 100
            // bytes the kernel takes 60, then no room opens before the deadline, so the call
            // returns success with written 60.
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

    // Returns as soon as any bytes arrive, without waiting to fill the buffer. It waits at most
    // once, for readTimeoutMs_, and not at all when that is 0.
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
                    // A hang-up reads as success with nothing received.
                    return kErrorSuccess;
                }
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return Failure(errno);
            }
            if (waited || readTimeoutMs_ == 0) return kErrorSuccess;
            pollfd p{fd_, POLLIN, 0};
            // VMIN 1 makes poll report the line readable as soon as one byte arrives.
            SetWakeLevel(1);
            int r = poll(&p, 1, static_cast<int>(readTimeoutMs_));
            if (r < 0 && errno != EINTR) return Failure(errno);
            waited = true;
        }
    }

    // Only reports how many bytes are waiting; a negative count is reported as 0.
    int32_t ClearErrors(uint32_t& waiting) override {
        waiting = 0;
        int n = 0;
        if (ioctl(fd_, FIONREAD, &n) != 0) return Failure(errno);
        waiting = n > 0 ? static_cast<uint32_t>(n) : 0;
        return kErrorSuccess;
    }

    int32_t ModemStatus(uint32_t& bits) override {
        bits = 0;
        if (!noModemLines_) {
            int m = 0;
            if (ioctl(fd_, TIOCMGET, &m) == 0) {
                if (m & TIOCM_CTS) bits |= kMsCtsOn;
                if (m & TIOCM_DSR) bits |= kMsDsrOn;
                if (m & TIOCM_RNG) bits |= kMsRingOn;
                if (m & TIOCM_CAR) bits |= kMsRlsdOn;
                return kErrorSuccess;
            }
            // ENOTTY or EINVAL means the device has no modem lines; from then on the check below
            // stands in for them.
            if (errno != ENOTTY && errno != EINVAL) return Failure(errno);
            noModemLines_ = true;
        }
        // A pseudo-terminal: the cable is plugged in while the other end is open.
        if (!hungUp_ && HangUpPending()) hungUp_ = true;
        // CTS stays on until a hang-up is seen. Nothing shown clears hungUp_, so after that it
        // stays off.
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
        int fd = fd_;
        // fd_ is set to -1 before closing, so the destructor skips it and a second Close returns
        // kErrorInvalidHandle.
        fd_ = -1;
        // A pseudo-terminal outlives this session: the exclusive flag would
        // keep the next program (not root) out of it.
        ioctl(fd, TIOCNXCL);
        // EINTR from close counts as success.
        if (::close(fd) != 0 && errno != EINTR) return WindowsErrorFromErrno(errno);
        return kErrorSuccess;
    }

    int WaitDescriptor() const override { return fd_; }

    void SetWakeLevel(uint32_t count) override {
        if (count == 0) count = 1;
        // VMIN is a cc_t, so the count is clamped to 1..255.
        if (count > 255) count = 255;
        if (count == wakeLevel_ || hungUp_) return;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return;
        // With O_NONBLOCK reads VMIN only decides when poll reports the line
        // readable; reads still return whatever is waiting.
        t.c_cc[VMIN] = static_cast<cc_t>(count);
        t.c_cc[VTIME] = 0;
        // The cache changes only when tcsetattr succeeds, so a failed change is tried again on the
        // next call.
        if (tcsetattr(fd_, TCSANOW, &t) == 0) wakeLevel_ = count;
    }

private:
    // A pseudo-terminal whose other end has gone behaves like a port whose
    // cable was pulled: nothing to read, writes lost, no error to report.
    int32_t Failure(int err) {
        // EIO on a pseudo-terminal means its other end has gone; the hang-up is recorded and
        // success returned.
        if (err == EIO && IsPseudoTerminal()) {
            NoteHangUp();
            return kErrorSuccess;
        }
        return WindowsErrorFromErrno(err);
    }

    bool IsPseudoTerminal() {
        // Probed once with TIOCMGET and cached; a tty without modem lines is taken as a
        // pseudo-terminal.
        if (!modemChecked_) {
            int m = 0;
            if (ioctl(fd_, TIOCMGET, &m) != 0 && (errno == ENOTTY || errno == EINVAL)) noModemLines_ = true;
            modemChecked_ = true;
        }
        return noModemLines_;
    }

    bool HangUpPending() const {
        pollfd p{fd_, 0, 0};
        // No events are requested, but poll reports POLLHUP and POLLERR anyway. The zero timeout
        // makes this an immediate check.
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
    }

    void NoteHangUp() {
        // Real ports are never marked as hung up here.
        if (IsPseudoTerminal()) hungUp_ = true;
    }

    int fd_;
    uint32_t readTimeoutMs_ = 0;
    uint32_t writeTimeoutMs_ = 0;
    // The VMIN this object last set; 0 after Configure, so the next request always applies.
    uint32_t wakeLevel_ = 0;
    bool noModemLines_ = false;
    bool modemChecked_ = false;
    bool hungUp_ = false;
};

// Opens `path` as a terminal that no other program holds. The advisory lock
// also stops root, whom TIOCEXCL lets through.
int OpenExclusive(const std::string& path, int flags, int32_t& error) {
    error = kErrorSuccess;
    if (path.empty()) {
        error = kErrorFileNotFound;
        return -1;
    }
    // O_NONBLOCK keeps open and read from waiting, and O_NOCTTY stops the port from becoming the
    // controlling terminal.
    int fd = ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = WindowsErrorFromErrno(errno);
        return -1;
    }
    if (!isatty(fd)) {
        // Something that opens but is not a terminal is refused as if it did not exist.
        error = kErrorFileNotFound;  // not a serial device
        ::close(fd);
        return -1;
    }
    // LOCK_NB makes a lock held elsewhere fail at once, reported as kErrorBusy.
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
    // Read-only opens take the advisory lock too, but only read-write opens set TIOCEXCL.
    int fd = OpenExclusive(path, access == LineAccess::ReadWrite ? O_RDWR : O_RDONLY, error);
    if (fd < 0) return nullptr;
    // Keep other programs out for as long as the port is open.
    if (access == LineAccess::ReadWrite) ioctl(fd, TIOCEXCL);
    return std::make_unique<PosixSerialLine>(fd);
}

std::unique_ptr<SerialLine> PosixSerialBackend::Open(int16_t port, LineAccess access, int32_t& error) {
    // The number is resolved on every open, so a new pin or override applies to the next open. A
    // number with no device gives an empty path, and OpenExclusive reports it as
    // kErrorFileNotFound.
    return OpenPath(CommDevicePath(port), access, error);
}

// Gives the path the number stands for now, "" when it stands for none.
std::string PosixSerialBackend::Describe(int16_t port) { return CommDevicePath(port); }

}  // namespace du21r
