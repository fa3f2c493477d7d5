// mdlComm: the port slots, results and report labels over a test backend, and
// the POSIX backend on a pseudo-terminal.
#include "link/mdl_comm.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "common/pseudo_terminal.h"
#include "core/preferences.h"
#include "sim/device_sim.h"
#include "link/port_paths.h"
#include "link/posix_serial.h"
#include "sim/sim_serial.h"
#include "link_test_support.h"
#include "support/api_error.h"

namespace du21r::test {
namespace {

// A backend whose every open fails with a chosen Windows error code.
class FailingBackend : public SerialBackend {
public:
    // Each Open is counted in opens, reports code_ through error and returns no line. Describe
    // supplies the device path that failure messages quote.
    explicit FailingBackend(int32_t code) : code_(code) {}
    std::unique_ptr<SerialLine> Open(int16_t, LineAccess, int32_t& error) override {
        ++opens;
        error = code_;
        return nullptr;
    }
    std::string Describe(int16_t port) override { return "/dev/ttyTEST" + std::to_string(port); }
    int opens = 0;

private:
    int32_t code_;
};

class MdlCommTest : public LinkTest {};

// A second open of an open port returns 1 without calling the backend again. Closing resets the
// handle slot to -1. A second close returns -1, and reopening goes to the backend again, so its
// count reaches 2.
TEST_F(MdlCommTest, OpenTwiceReturnsOneAndCloseAllowsReopening) {
    DeviceSim device;
    SimSerialBackend backend;
    backend.Attach(2, &device);
    SetSerialBackend(&backend);
    EXPECT_EQ(G_CommOpen(2), 0);
    EXPECT_EQ(G_CommOpen(2), 1);
    EXPECT_EQ(backend.OpenCount(2), 1);
    EXPECT_EQ(G_CheckComm(2), 1);
    EXPECT_EQ(G_CommClose(2), 0);
    EXPECT_EQ(G_CommHandle[2], -1);
    EXPECT_EQ(G_CommClose(2), -1);
    EXPECT_EQ(G_CommOpen(2), 0);
    EXPECT_EQ(backend.OpenCount(2), 2);
    EXPECT_EQ(G_CommClose(2), 0);
}

// Ports -1 and 10 lie just outside the accepted numbers. Every call returns -1, the backend never
// sees an open, and no box is shown.
TEST_F(MdlCommTest, NumbersOutOfRangeAreRefusedWithoutAPlatformCall) {
    FailingBackend backend(kErrorFileNotFound);
    SetSerialBackend(&backend);
    uint8_t buf[4] = {};
    int16_t a, b, c, d;
    for (int16_t port : {int16_t(-1), int16_t(10)}) {
        EXPECT_EQ(G_CheckComm(port), -1);
        EXPECT_EQ(G_CommOpen(port), -1);
        EXPECT_EQ(G_CommClose(port), -1);
        EXPECT_EQ(G_SetCommBuf(port, 1024, 1024), -1);
        EXPECT_EQ(G_SetCommState(port, "9600,n,8,1"), -1);
        EXPECT_EQ(G_SetCommTimeouts(port, 100, 100), -1);
        EXPECT_EQ(G_ClearQue(port, 12), -1);
        EXPECT_EQ(G_SendMsgByte(port, buf), -1);
        EXPECT_EQ(G_RcvMsgByte(port, buf, 4), -1);
        EXPECT_EQ(G_GetCommModemStatus(port, a, b, c, d), -1);
        EXPECT_EQ(G_GetReceiveLength(port), -1);
    }
    EXPECT_EQ(backend.opens, 0);
    EXPECT_TRUE(prompt_.boxes.empty());
}

TEST_F(MdlCommTest, SendsAndReceivesExactlyTheBytesAskedFor) {
    DeviceSim device;
    SimSerialBackend backend;
    backend.Attach(1, &device);
    SetSerialBackend(&backend);
    ASSERT_EQ(G_CommOpen(1), 0);
    // G_SendMsgByte takes no length. The device records this send as the command "V", without its
    // CR.
    const uint8_t v[2] = {'V', 0x0D};
    EXPECT_EQ(G_SendMsgByte(1, v), 0);
    ASSERT_EQ(device.Commands().size(), 1u);
    EXPECT_EQ(device.Commands()[0], "V");
    // The reply "300/300" is 7 characters, plus the CR, which makes 8 bytes waiting.
    EXPECT_EQ(G_GetReceiveLength(1), 8);  // "300/300" CR
    uint8_t buf[8] = {};
    EXPECT_EQ(G_RcvMsgByte(1, buf, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "300/");
    EXPECT_EQ(G_GetReceiveLength(1), 4);
    // Asking for 8 bytes returns only the 4 still waiting. A read on an empty queue returns -1
    // instead of 0.
    EXPECT_EQ(G_RcvMsgByte(1, buf, 8), 4);
    EXPECT_EQ(G_RcvMsgByte(1, buf, 8), -1);  // nothing waiting
    int16_t cts, dsr, ring, rlsd;
    EXPECT_EQ(G_GetCommModemStatus(1, cts, dsr, ring, rlsd), 0);
    EXPECT_EQ(cts, 1);
    // Pulling the cable drops CTS, but the status call itself still succeeds with 0.
    device.PullCable();
    EXPECT_EQ(G_GetCommModemStatus(1, cts, dsr, ring, rlsd), 0);
    EXPECT_EQ(cts, 0);
    G_CommClose(1);
    // After the close, a send still returns 0, so callers see no failure.
    EXPECT_EQ(G_SendMsgByte(1, v), 0);  // a closed port: nothing sent, no failure
}

// G_CheckComm fails without any message. Only the open shows a box: it carries the system error
// text and names the failing step, and the same step name is also written to SYSTEM.LOG.
TEST_F(MdlCommTest, MissingDeviceIsReportedOnlyByTheOpen) {
    FailingBackend backend(kErrorFileNotFound);
    SetSerialBackend(&backend);
    EXPECT_EQ(G_CheckComm(3), -1);
    EXPECT_TRUE(prompt_.boxes.empty());
    EXPECT_EQ(G_CommOpen(3), -1);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].title, u"DU21R設定");
    EXPECT_NE(prompt_.boxes[0].text.find(u"2:システムは指定されたファイルを見つけることができません。(20"),
              std::u16string::npos);
    EXPECT_NE(prompt_.boxes[0].text.find(u")G_CommOpen()のCreateFile()(0)"), std::u16string::npos);
    std::u16string log;
    DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
    EXPECT_NE(log.find(u"G_CommOpen()のCreateFile()"), std::u16string::npos);
}

// Access denied is reported again on every failed open. Each box holds the step name, the
// "dialout" group and the device path given by Describe.
TEST_F(MdlCommTest, PermissionFailureExplainsHowToGetAccessInItsOneBox) {
    FailingBackend backend(kErrorAccessDenied);
    SetSerialBackend(&backend);
    EXPECT_EQ(G_CommOpen(7), -1);
    EXPECT_EQ(G_CommOpen(7), -1);
    // One box per failed open, the error report and the way to get access together.
    ASSERT_EQ(prompt_.boxes.size(), 2u);
    for (const auto& b : prompt_.boxes) {
        EXPECT_NE(b.text.find(u"G_CommOpen()のCreateFile()"), std::u16string::npos);
        EXPECT_NE(b.text.find(u"dialout"), std::u16string::npos);
        EXPECT_NE(b.text.find(u"/dev/ttyTEST7"), std::u16string::npos);
    }
}

// A search over several ports: numbers with nothing behind them are passed
// over, the ports that exist but fail are gathered into one message.
TEST_F(MdlCommTest, ABatchGathersTheFailuresOfASearch) {
    FailingBackend missing(kErrorFileNotFound);
    FailingBackend busy(kErrorBusy);
    // All four combinations are run: skipping missing ports or not, with a "file not found"
    // backend and with a busy backend.
    for (bool skipMissing : {true, false}) {
        for (FailingBackend* backend : {&missing, &busy}) {
            SetSerialBackend(backend);
            prompt_.boxes.clear();
            std::u16string text;
            {
                // While the batch object lives, failed opens are gathered instead of shown. Text()
                // is read before Show so the gathered message can be checked.
                CommOpenBatch batch(skipMissing);
                for (int16_t p = 1; p <= 9; ++p) EXPECT_EQ(G_CommOpen(p), -1);
                EXPECT_TRUE(prompt_.boxes.empty()) << "nothing is shown while the batch gathers";
                text = batch.Text();
                batch.Show();
            }
            // Only missing ports with skipMissing on stay silent. For example, skipMissing true
            // with the "missing" backend gives 0 boxes and no "COM9" entry, while the busy backend
            // always gives exactly one box.
            const bool reported = backend == &busy || !skipMissing;
            EXPECT_EQ(prompt_.boxes.size(), reported ? 1u : 0u);
            // Each gathered entry starts with "COMn (path): ". The last port searched, 9, is
            // checked.
            EXPECT_EQ(text.find(u"COM9 (/dev/ttyTEST9): ") != std::u16string::npos, reported);
        }
    }
    // Without a batch every failure is shown as it happens.
    prompt_.boxes.clear();
    // Once the batch has gone out of scope, the next failure shows its own box at once.
    EXPECT_EQ(G_CommOpen(1), -1);
    EXPECT_EQ(prompt_.boxes.size(), 1u);
}

// Stop bits are stored times two so that 1.5 fits in an int: 1 becomes 2, 1.5 becomes 3 and 2
// becomes 4. Parity letters are lower-cased, and spaces after commas are accepted.
TEST(LineSettingsTest, ModeStrings) {
    struct Case {
        const char* mode;
        bool ok;
        int baud;
        char parity;
        int data;
        int stop2;
    } cases[] = {
        {"9600,n,8,1", true, 9600, 'n', 8, 2},   {"9600,N,8,1", true, 9600, 'n', 8, 2},
        {"19200, e, 7, 2", true, 19200, 'e', 7, 4}, {"4800,o,8,1.5", true, 4800, 'o', 8, 3},
        {"9600,n,8", false, 0, 0, 0, 0},          {"9600,x,8,1", false, 0, 0, 0, 0},
        {"fast,n,8,1", false, 0, 0, 0, 0},        {"9600,n,9,1", false, 0, 0, 0, 0},
        {"9600,n,8,3", false, 0, 0, 0, 0},        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LineSettings s;
        ASSERT_EQ(BuildLineSettings(c.mode, s), c.ok) << c.mode;
        // A refused string only checks the return value. The contents of s are not checked.
        if (!c.ok) continue;
        EXPECT_EQ(s.baud, c.baud);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.dataBits, c.data);
        EXPECT_EQ(s.stopBitsTimes2, c.stop2);
    }
}

// An unknown parity letter fails while the mode string is parsed. That gives -2, which is distinct
// from the -1 of a bad port number, and the box names the BuildCommDCB step.
TEST_F(MdlCommTest, BadModeStringGivesMinusTwo) {
    DeviceSim device;
    SimSerialBackend backend;
    backend.Attach(1, &device);
    SetSerialBackend(&backend);
    ASSERT_EQ(G_CommOpen(1), 0);
    EXPECT_EQ(G_SetCommState(1, "9600,q,8,1"), -2);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_NE(prompt_.boxes[0].text.find(u"G_SetCommState()のBuildCommDCB"), std::u16string::npos);
    G_CommClose(1);
}

// Without pins, the devices fill port numbers from 1 upward in list order. Number 0 gets no
// device, and with three devices number 4 stays empty.
TEST(PortPathsTest, PinnedNumbersKeepTheirPathsAndTheRestTakeTheDevicesInOrder) {
    const std::vector<std::string> devices = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0"};
    auto paths = AssignPortPaths({}, devices);
    EXPECT_EQ(paths[1], "/dev/ttyUSB0");
    EXPECT_EQ(paths[3], "/dev/ttyS0");
    EXPECT_EQ(paths[4], "");
    EXPECT_EQ(paths[0], "");
    // Numbers 0 and 1 are pinned. The unpinned devices, ttyUSB0 and then ttyS0, fill the free
    // numbers 2 and 3 in order.
    paths = AssignPortPaths({{1, "/dev/ttyUSB1"}, {0, "/srv/sim"}}, devices);
    EXPECT_EQ(paths[0], "/srv/sim");
    EXPECT_EQ(paths[1], "/dev/ttyUSB1");
    EXPECT_EQ(paths[2], "/dev/ttyUSB0");  // the pinned device is not offered twice
    EXPECT_EQ(paths[3], "/dev/ttyS0");
    EXPECT_EQ(paths[4], "");
}

TEST_F(MdlCommTest, PosixPortOnAPseudoTerminal) {
    Pty pty;
    SetCommPathOverride(4, pty.Path());
    EXPECT_EQ(CommDescribe(4), pty.Path());
    // G_CheckComm returns 0 for a device that exists but is closed, and 1 once the port is open.
    EXPECT_EQ(G_CheckComm(4), 0);
    ASSERT_EQ(OpenAndSetUpPort(4), 0);
    EXPECT_EQ(G_CheckComm(4), 1);
    // Held exclusively: another open of the same device is refused as busy.
    int32_t error = 0;
    EXPECT_EQ(PosixSerialBackend::OpenPath(pty.Path(), LineAccess::Probe, error), nullptr);
    EXPECT_EQ(error, kErrorBusy);

    // After set-up the line is raw, with no canonical mode and no echo, and runs at 9600.
    termios t{};
    ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(cfgetospeed(&t), B9600);

    const uint8_t cmd[5] = {'R', 'I', '0', '0', 0x0D};
    EXPECT_EQ(G_SendMsgByte(4, cmd), 0);
    char got[8] = {};
    pollfd p{pty.Master(), POLLIN, 0};
    // The two-second poll makes a lost write fail the test instead of blocking it.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(read(pty.Master(), got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "RI00\r");

    // Bytes from the far end arrive asynchronously, so the loop waits up to about 200 ms, in 1 ms
    // steps, for all 4 to be counted.
    ASSERT_EQ(write(pty.Master(), "C2A\r", 4), 4);
    for (int i = 0; i < 200 && G_GetReceiveLength(4) < 4; ++i) usleep(1000);
    EXPECT_EQ(G_GetReceiveLength(4), 4);
    // ClearQue discards the 4 waiting bytes.
    EXPECT_EQ(G_ClearQue(4, 12), 0);
    EXPECT_EQ(G_GetReceiveLength(4), 0);

    int16_t cts, dsr, ring, rlsd;
    EXPECT_EQ(G_GetCommModemStatus(4, cts, dsr, ring, rlsd), 0);
    EXPECT_EQ(cts, 1);
    pty.Hangup();  // the cable is pulled
    EXPECT_EQ(G_GetCommModemStatus(4, cts, dsr, ring, rlsd), 0);
    EXPECT_EQ(cts, 0);
    // A pulled cable is no port failure: nothing waits, writes are lost, no report.
    EXPECT_EQ(G_GetReceiveLength(4), 0);
    EXPECT_EQ(G_SendMsgByte(4, cmd), 0);
    uint8_t buf[4];
    EXPECT_EQ(G_RcvMsgByte(4, buf, 4), -1);
    EXPECT_TRUE(prompt_.boxes.empty());
    EXPECT_EQ(G_CommClose(4), 0);
}

// SetPortAssignment stores the pin in the preferences, and CommDevicePath reads it back. A missing
// device fails the check without a box, but fails the open with one.
TEST_F(MdlCommTest, PreferencesPinAPortNumberToADevice) {
    Pty pty;
    ASSERT_TRUE(SetPortAssignment(6, pty.Path()));
    EXPECT_EQ(CommDevicePath(6), pty.Path());
    EXPECT_EQ(G_CheckComm(6), 0);
    ASSERT_TRUE(SetPortAssignment(6, dir_.File("no-such-device")));
    EXPECT_EQ(G_CheckComm(6), -1);
    EXPECT_EQ(G_CommOpen(6), -1);
    EXPECT_EQ(prompt_.boxes.size(), 1u);
    // Not a terminal: no serial port either.
    TempDir::WriteBytes(dir_.File("plain"), "x");
    ASSERT_TRUE(SetPortAssignment(6, dir_.File("plain")));
    EXPECT_EQ(G_CheckComm(6), -1);
}

// A port that keeps failing the same way is reported once per opening.
TEST_F(MdlCommTest, ARepeatedFailureOfAnOpenPortIsReportedOnce) {
    Pty pty;
    SetCommPathOverride(2, pty.Path());
    ASSERT_EQ(G_CommOpen(2), 0);
    // "96000" parses as a mode string but is no speed the line accepts. So the call returns -1,
    // not the -2 of a bad string, and twenty failures give only one box.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(G_SetCommState(2, "96000,n,8,1"), -1);  // no such speed
    EXPECT_EQ(prompt_.boxes.size(), 1u);
    ASSERT_EQ(G_CommClose(2), 0);
    // Closing and reopening clears the record of what has been reported, so the same failure shows
    // a box again.
    ASSERT_EQ(G_CommOpen(2), 0);
    EXPECT_EQ(G_SetCommState(2, "96000,n,8,1"), -1);
    EXPECT_EQ(prompt_.boxes.size(), 2u) << "a new opening reports again";
    EXPECT_EQ(G_CommClose(2), 0);
}

}  // namespace
}  // namespace du21r::test
