// The POSIX serial layer on real pseudo-terminals: the exclusive flag cleared
// before every close, each kind of wrong path explained in its own words, a
// line whose other end hangs up (before the program ever asked for the modem
// lines) taken for a pulled cable in every path that polls it, and a whole
// transfer with replies that arrive split across many reads.
#include "link/posix_serial.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "common/pseudo_terminal.h"
#include "common/silent_transfer_host.h"
#include "link/poll_waiter.h"
#include "link/port_monitor.h"
#include "link_test_support.h"
#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "support/api_error.h"

#ifndef TIOCGEXCL
#define TIOCGEXCL _IOR('T', 0x40, int)
#endif

namespace du21r::test {
namespace {

// The exclusive mode of the terminal at `path` as another program meets it:
// 1 when it is exclusive (an ordinary user's open is refused as busy; root's
// open goes through and reads the flag), 0 when it is not, -1 otherwise.
int ExclusiveFlag(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY ? 1 : -1;
    int excl = -1;
    if (ioctl(fd, TIOCGEXCL, &excl) != 0) excl = -1;
    close(fd);
    return excl;
}

class PosixSerialTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Every number the test does not give a line stands for nothing, so the
        // machine's own serial ports play no part.
        for (int16_t p = 0; p <= 9; ++p) SetCommPathOverride(p, dir_.File("no-device-" + std::to_string(p)));
    }

    int SysLogLinesWith(const std::u16string& part) const {
        std::u16string log;
        DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
        int n = 0;
        for (size_t at = 0; (at = log.find(part, at)) != std::u16string::npos; at += part.size()) ++n;
        return n;
    }

    // The memories a write left in the device, for the read that follows.
    std::pair<std::array<uint8_t, kSimInternalSize>, std::array<uint8_t, kSimExternalSize>> written_{};
};

TEST_F(PosixSerialTest, ExclusiveModeIsClearedBeforeEveryClose) {
    Pty pty;
    SetCommPathOverride(4, pty.Path());
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(OpenAndSetUpPort(4), 0) << round;
        EXPECT_EQ(ExclusiveFlag(pty.Path()), 1) << "other programs are kept out while the port is open";
        EXPECT_EQ(G_CommClose(4), 0);
        EXPECT_EQ(ExclusiveFlag(pty.Path()), 0) << "a later open by an ordinary user must not be refused";
    }
    // The line object going away without a close clears it too.
    int32_t error = 0;
    {
        auto line = PosixSerialBackend::OpenPath(pty.Path(), LineAccess::ReadWrite, error);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(ExclusiveFlag(pty.Path()), 1);
    }
    EXPECT_EQ(ExclusiveFlag(pty.Path()), 0);
    EXPECT_TRUE(prompt_.boxes.empty());
}

TEST_F(PosixSerialTest, EachKindOfWrongPathHasItsOwnMessage) {
    TempDir::WriteBytes(dir_.File("plain.txt"), "x");
    struct Case {
        std::string path;
        int32_t code;
        std::u16string says;
    } cases[] = {
        {dir_.Path(), kErrorDirectory, u" はフォルダーで、シリアルポートではありません。"},
        {dir_.File("plain.txt"), kErrorNotSerialDevice, u" は普通のファイルで、シリアルポートではありません。"},
        {"/dev/null", kErrorNotSerialDevice, u" は端末ではないデバイスなどで、シリアルポートではありません。"},
        {dir_.File("missing"), kErrorFileNotFound, u" はありません。"},
    };
    for (const auto& c : cases) {
        prompt_.boxes.clear();
        SetCommPathOverride(3, c.path);
        EXPECT_EQ(G_CheckComm(3), -1) << c.path;
        EXPECT_EQ(G_CommOpen(3), -1) << c.path;
        int32_t error = 0;
        EXPECT_EQ(PosixSerialBackend::OpenPath(c.path, LineAccess::Probe, error), nullptr);
        EXPECT_EQ(error, c.code) << c.path;
        ASSERT_EQ(prompt_.boxes.size(), 1u) << c.path;
        const std::u16string& text = prompt_.boxes[0].text;
        EXPECT_NE(text.find(u"G_CommOpen()のCreateFile()"), std::u16string::npos);
        EXPECT_NE(text.find(FromUtf8(c.path) + c.says), std::u16string::npos) << c.path;
        EXPECT_EQ(text.find(u"dialout"), std::u16string::npos) << "no permission hint for " << c.path;
    }
}

TEST_F(PosixSerialTest, ThePermissionHintOnlyForADeviceNode) {
    TempDir::WriteBytes(dir_.File("plain.txt"), "x");
    struct Case {
        std::string path;
        int32_t code;
        bool hint;
    } cases[] = {
        {"/dev/null", kErrorAccessDenied, true},  // a device node that refused us
        {dir_.File("plain.txt"), kErrorAccessDenied, false},
        {dir_.Path(), kErrorAccessDenied, false},
        {"/dev/null", kErrorBusy, false},
    };
    for (const auto& c : cases) {
        const std::u16string text = ExplainPathOpenFailure(c.path, c.code);
        EXPECT_EQ(text.find(u"dialout") != std::u16string::npos, c.hint) << c.path << " " << c.code;
        EXPECT_FALSE(text.empty());
    }
}

// The other end goes away right after the open, before anything asked for the
// modem lines: every later call is a pulled cable, never a port failure.
TEST_F(PosixSerialTest, HangUpBeforeTheFirstModemQueryIsAPulledCable) {
    Pty pty;
    SetCommPathOverride(4, pty.Path());
    ASSERT_EQ(OpenAndSetUpPort(4), 0);
    pty.Hangup();
    uint8_t buf[8];
    const uint8_t cmd[3] = {'V', 0x0D, 0};
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(G_GetReceiveLength(4), 0);
        int16_t cts = 9, dsr, ring, rlsd;
        EXPECT_EQ(G_GetCommModemStatus(4, cts, dsr, ring, rlsd), 0);
        EXPECT_EQ(cts, 0);
        EXPECT_EQ(G_RcvMsgByte(4, buf, 4), -1);
        EXPECT_EQ(G_SendMsgByte(4, std::span<const uint8_t>(cmd, 2)), 0);
        EXPECT_EQ(G_ClearQue(4, 12), 0);
    }
    EXPECT_TRUE(prompt_.boxes.empty());
    EXPECT_LE(SysLogLinesWith(FromUtf8(pty.Path())), 1);
    EXPECT_EQ(SysLogLinesWith(u"1117"), 0);
    EXPECT_EQ(G_CommClose(4), 0);
}

TEST_F(PosixSerialTest, TheMonitorTakesAHungUpLineForSilence) {
    // Hung up while the monitor still searches, and while it watches the one
    // port that spoke.
    for (bool selected : {false, true}) {
        Pty pty;
        SetCommPathOverride(2, pty.Path());
        const int linesBefore = SysLogLinesWith(FromUtf8(pty.Path()));
        PortMonitor monitor;
        ASSERT_EQ(monitor.OpenAll(), 1) << "the numbers without a device are passed over";
        if (selected) {
            ASSERT_EQ(write(pty.Master(), "!A5", 3), 3);
            for (int i = 0; i < 500 && monitor.SelectedPort() == 0; ++i) {
                monitor.Tick();
                usleep(1000);
            }
            ASSERT_EQ(monitor.SelectedPort(), 2);
        }
        pty.Hangup();
        for (int i = 0; i < 300; ++i) EXPECT_TRUE(monitor.Tick().empty());
        EXPECT_EQ(monitor.SelectedPort(), selected ? 2 : 0);
        monitor.CloseAll();
        EXPECT_TRUE(prompt_.boxes.empty());
        EXPECT_LE(SysLogLinesWith(FromUtf8(pty.Path())) - linesBefore, 1);
        EXPECT_EQ(SysLogLinesWith(u"1117"), 0);
    }
}

// A waiter on the real clock that gives up (sets the cancel flag) after a
// number of waits, counting what it was asked.
class CountingWaiter : public PollWaiter {
public:
    explicit CountingWaiter(TransferState& state, int limit) : state_(state), limit_(limit) {}
    void WaitForData(std::span<const int16_t> ports, int32_t count) override {
        if (++waits_ > limit_) state_.cancel = true;
        PollWaiter::WaitForData(ports, count);
    }
    void WaitForDataUntil(std::span<const int16_t> ports, int32_t count, int64_t deadlineMs) override {
        if (++waits_ > limit_) state_.cancel = true;
        PollWaiter::WaitForDataUntil(ports, count, deadlineMs);
    }
    int waits_ = 0;

private:
    TransferState& state_;
    int limit_;
};

using NullHost = SilentTransferHost;

TEST_F(PosixSerialTest, TheSearchPassesOverAHungUpLineWithoutABox) {
    Pty pty;
    SetCommPathOverride(6, pty.Path());
    TransferState state;
    state.autoPort = true;
    state.M_IsReadMode = true;
    CountingWaiter waiter(state, 10);
    NullHost host;
    int16_t result = 0;
    {
        TransferSession session(state, waiter, host);
        // The line goes away while the search polls it.
        std::thread pull([&] {
            usleep(50 * 1000);
            pty.Hangup();
        });
        result = session.ConnectAndTransfer();
        pull.join();
        session.ClosePort();
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(state.cancel);
    EXPECT_TRUE(prompt_.boxes.empty()) << "neither the missing numbers nor the pulled cable make a box";
    EXPECT_EQ(SysLogLinesWith(u"1117"), 0);
    for (int16_t p = 1; p <= 9; ++p) EXPECT_TRUE(G_CommHandle[p] == -1 || G_CommHandle[p] == 0) << p;
}

// Hangs up the far end of a pseudo-terminal the moment the transfer logs that
// its port opened: after the open, before the set-up and the first CTS sample.
class HangUpAfterOpen : public TransferLogObserver {
public:
    explicit HangUpAfterOpen(Pty& pty) : pty_(pty) { AddTransferLogObserver(this); }
    ~HangUpAfterOpen() override { RemoveTransferLogObserver(this); }
    void OnStatusLine(const std::u16string& line) override {
        if (line == u"結果：成功") pty_.Hangup();
    }

private:
    Pty& pty_;
};

TEST_F(PosixSerialTest, TheCtsWaitEndsWithOneMessageWhenTheLineHungUp) {
    Pty pty;
    SetCommPathOverride(1, pty.Path());
    TransferState state;
    state.configuredPort = 1;
    SimWaiter waiter;  // the 30 ticks pass in virtual time; the line is real
    NullHost host;
    int16_t result = 0;
    {
        HangUpAfterOpen pull(pty);
        TransferSession session(state, waiter, host);
        result = session.ConnectAndTransfer();
        session.ClosePort();
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pty.Master(), -1) << "the line was hung up during the transfer";
    EXPECT_GT(waiter.Ticks(), 30);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].title, u"設定内容の転送");
    EXPECT_NE(prompt_.boxes[0].text.find(u"通信ケーブルにパソコンと"), std::u16string::npos);
    EXPECT_EQ(SysLogLinesWith(u"1117"), 0);
    EXPECT_LE(SysLogLinesWith(FromUtf8(pty.Path())), 1);
}

// Plays the device on the master side of a pseudo-terminal from a thread of
// its own, writing every reply in small pieces with pauses between them, so
// the program meets replies split across many reads.
class SplittingDevice {
public:
    SplittingDevice(Pty& pty, DeviceSim& device) : pty_(pty), device_(device) {
        thread_ = std::thread([this] { Run(); });
    }
    ~SplittingDevice() {
        stop_ = true;
        thread_.join();
    }
    int Pieces() const { return pieces_; }

private:
    void Run() {
        static constexpr size_t kSizes[] = {1, 3, 2, 5, 1, 7};
        bool poweredOn = false;
        size_t k = 0;
        while (!stop_) {
            // Powered on once the program has set the line up (raw mode).
            termios t{};
            if (!poweredOn && tcgetattr(pty_.Master(), &t) == 0 && (t.c_lflag & ICANON) == 0) {
                device_.PowerOn();
                poweredOn = true;
            }
            uint8_t in[256];
            const ssize_t n = read(pty_.Master(), in, sizeof in);
            if (n > 0) device_.Receive(std::span<const uint8_t>(in, static_cast<size_t>(n)));
            if (device_.PendingOutput() > 0) {
                std::vector<uint8_t> piece = device_.TakeOutput(kSizes[k++ % std::size(kSizes)]);
                if (write(pty_.Master(), piece.data(), piece.size()) > 0) ++pieces_;
            }
            usleep(300);
        }
    }

    Pty& pty_;
    DeviceSim& device_;
    std::atomic<bool> stop_{false};
    std::atomic<int> pieces_{0};
    std::thread thread_;
};

TEST_F(PosixSerialTest, ATransferSurvivesRepliesSplitAcrossReads) {
    Settings = FullSettings(1);
    for (bool readMode : {false, true}) {
        Pty pty;
        SetCommPathOverride(1, pty.Path());
        DeviceSim device;
        if (readMode) {
            // The device holds what the write left there.
            device.Internal() = written_.first;
            device.External() = written_.second;
        }
        TransferState state;
        state.configuredPort = 1;
        state.M_IsReadMode = readMode;
        CountingWaiter waiter(state, 200000);
        NullHost host;
        int16_t result = 0;
        {
            SplittingDevice player(pty, device);
            TransferSession session(state, waiter, host);
            if (readMode) ResetSettings(Settings);
            result = session.ConnectAndTransfer();
            session.ClosePort();
            EXPECT_GT(player.Pieces(), 100) << "the replies came in many pieces";
        }
        ASSERT_EQ(result, 0) << (readMode ? "read" : "write");
        EXPECT_TRUE(prompt_.boxes.empty());
        if (!readMode) written_ = {device.Internal(), device.External()};
    }
    const DeviceSettings expected = FullSettings(1);
    EXPECT_EQ(Settings.TelNum, expected.TelNum);
    EXPECT_EQ(Settings.CenterNumber, expected.CenterNumber);
    EXPECT_EQ(Settings.ContactMessage[11], expected.ContactMessage[11]);
    EXPECT_EQ(Settings.ChatterTime, expected.ChatterTime);
}

}  // namespace
}  // namespace du21r::test
