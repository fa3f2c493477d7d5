// Transfers end to end: the real POSIX serial layer on a pseudo-terminal,
// du21r-devsim answering on the other end, waits through the poll waiter.
#include <gtest/gtest.h>

#include <chrono>

#include "common/hook_waiter.h"
#include "common/silent_transfer_host.h"
#include "encoding/device_image.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Keeps the last progress shown.
class NullHost : public SilentTransferHost {
public:
    // Only the most recent percentage is kept, so a test can check that a transfer ended by
    // showing 100.
    void SetProgress(int percent) override { last = percent; }
    int last = -1;
};

class DevsimTest : public LinkTest {
protected:
    // Every simulator starts unpaced, with its two memories backed by dump files in the test
    // folder. The tests read those dumps after Stop() to see what the device holds. `extra` adds a
    // fault or a device type on top.
    std::vector<std::string> DeviceArgs(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--no-pace", "--internal", dir_.File("internal.bin"), "--external",
                                         dir_.File("external.bin"), "--save"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    int16_t Run(bool readMode, int16_t port = 1, bool automatic = false) {
        // The state is reset on each run, so a cancel flag or a port search from an earlier run
        // cannot leak in. It is a member so that waiter hooks can set `cancel` and tests can read
        // flags such as ctsFlag afterwards.
        state_ = TransferState{};
        state_.configuredPort = port;
        state_.autoPort = automatic;
        state_.M_IsReadMode = readMode;
        TransferSession session(state_, waiter_, host_);
        int16_t r = session.ConnectAndTransfer();
        // The port is closed after every run, whatever the result, so the next Run or a
        // G_CheckComm call can open it again.
        session.ClosePort();
        return r;
    }

    // Every other port number stands for a device that is not there.
    void PinAllPorts(int16_t devicePort, const std::string& path) {
        // Ports 1 to 9 are all pinned. Every port but `devicePort` names a file that does not
        // exist in the temp folder, so an automatic search meets no device there.
        for (int16_t p = 1; p <= 9; ++p)
            SetCommPathOverride(p, p == devicePort ? path : dir_.File("absent" + std::to_string(p)));
    }

    HookWaiter waiter_;
    NullHost host_;
    TransferState state_;
};

TEST_F(DevsimTest, WriteThenReadGivesBackTheSettingsAndTheDeviceHoldsTheImages) {
    DevsimProcess device(DeviceArgs({}));
    ASSERT_FALSE(device.Path().empty());
    SetCommPathOverride(1, device.Path());
    const DeviceSettings written = FullSettings(2);
    Settings = written;
    ASSERT_EQ(Run(false), 0);
    EXPECT_EQ(host_.last, 100);

    ResetSettings(Settings);
    ASSERT_EQ(Run(true), 0);
    EXPECT_EQ(Settings.TelNum, written.TelNum);
    EXPECT_EQ(Settings.TelType, written.TelType);
    EXPECT_EQ(Settings.ContactMessage, written.ContactMessage);
    EXPECT_EQ(Settings.CenterNumber, written.CenterNumber);
    EXPECT_EQ(Settings.IdCode, written.IdCode);
    EXPECT_EQ(Settings.ChatterTime, written.ChatterTime);

    ASSERT_EQ(device.Stop(), 0);
    // The buffers are sized as the image builders need, but only the first 128 inside bytes and
    // the first `le` outside bytes are compared with the dumps.
    std::vector<uint8_t> inside(257, 0), outside(4096, 0);
    ASSERT_EQ(MakeInsideEEPROMData(written, inside), 123);
    int le = MakeOutsideEEPROMData(written, outside);
    std::vector<uint8_t> internal = ReadDump(dir_.File("internal.bin"));
    std::vector<uint8_t> external = ReadDump(dir_.File("external.bin"));
    ASSERT_EQ(internal.size(), 256u);
    ASSERT_EQ(external.size(), 4096u);
    EXPECT_TRUE(std::equal(inside.begin(), inside.begin() + 128, internal.begin()));
    EXPECT_EQ(internal[128], 0xFF);  // beyond the blocks written
    EXPECT_TRUE(std::equal(outside.begin(), outside.begin() + le, external.begin()));
}

TEST_F(DevsimTest, WritingWhatTheDeviceHoldsSendsNoWrites) {
    DevsimProcess device(DeviceArgs({}));
    SetCommPathOverride(1, device.Path());
    Settings = FullSettings(1);
    ASSERT_EQ(Run(false), 0);
    ASSERT_GT(LogCount("送信：WI"), 0);
    // The second write of the same settings sends no WI or WO, because the session reads the
    // device first and finds nothing to change. It reads 4 internal blocks, which is 128 bytes at
    // 32 per block, rather than all eight.
    ASSERT_EQ(Run(false), 0);
    EXPECT_EQ(LogCount("送信：WI"), 0);
    EXPECT_EQ(LogCount("送信：WO"), 0);
    EXPECT_EQ(LogCount("送信：RI"), 4);
    EXPECT_GT(LogCount("送信：RO"), 2);
}

// One transfer right after another: the port is closed and opened again at
// once, wherever that falls among the simulator's wake-ups, and every opening
// is served (a read that got no answer would wait until its deadline).
TEST_F(DevsimTest, PortReopenedAtOnceIsServedEveryTime) {
    DevsimProcess device(DeviceArgs({}));
    SetCommPathOverride(1, device.Path());
    Settings = FullSettings(1);
    ASSERT_EQ(Run(false), 0);
    // Each of the 40 reads gets its own 5-second deadline. Once it passes, the hook sets `cancel`,
    // so a reopening the simulator missed fails that read instead of hanging the test.
    for (int i = 0; i < 40; ++i) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        waiter_.hook = [this, deadline] {
            if (std::chrono::steady_clock::now() > deadline) state_.cancel = true;
        };
        ASSERT_EQ(Run(true), 0) << "read " << i << " after the port was closed and opened again";
    }
    // The hook is cleared so the waiter does not keep cancelling through the rest of the test.
    waiter_.hook = nullptr;
}

TEST_F(DevsimTest, DeviceWithoutSettingsAndShortMessageImage) {
    DevsimProcess device(DeviceArgs({}));
    SetCommPathOverride(1, device.Path());
    const DeviceSettings before = FullSettings();
    Settings = before;
    // On a fresh device the read leaves Settings as it was. It reads all eight internal blocks
    // (256 bytes / 32) and no external block, since there are no settings to follow into the
    // message image.
    ASSERT_EQ(Run(true), 0);  // a fresh device: internal byte 0 is 0xFF
    EXPECT_TRUE(Settings == before);
    EXPECT_EQ(LogCount("送信：RI"), 8);
    EXPECT_EQ(LogCount("送信：RO"), 0);

    // With every destination set to voice and centre number 2 empty, the message image shrinks.
    // The later read needs only 2 external blocks, because a stated length of 38 bytes spans 32 +
    // 6.
    for (int i = 1; i <= kDestinations; ++i) Settings.TelType[i] = kTelVoice;
    Settings.CenterNumber[2].clear();
    ASSERT_EQ(Run(false), 0);
    ASSERT_EQ(Run(true), 0);
    EXPECT_EQ(LogCount("送信：RO"), 2);  // length 38: the first two blocks only
}

struct TypeCase {
    const char* deviceType;
    int16_t chosen;
    const char* statusLine;
};

// Each case pairs the device type the simulator claims with the type the user chose. Every
// mismatch, old device or unknown reply ends the run with -1, logs its own error line and still
// closes the port.
TEST_F(DevsimTest, WrongOldAndUnknownDevicesOnAChosenPort) {
    const TypeCase cases[] = {{"D", kTypeA, "エラー：Ａタイプの接続"},
                              {"A", kTypeD, "エラー：Ｄタイプの接続"},
                              {"old", kTypeA, "エラー：旧タイプの接続"},
                              {"unknown", kTypeD, "エラー：未知のコード受信"}};
    for (const auto& c : cases) {
        DevsimProcess device(DeviceArgs({"--type", c.deviceType}));
        SetCommPathOverride(1, device.Path());
        CurrentType = c.chosen;
        EXPECT_EQ(Run(true), -1) << c.deviceType;
        EXPECT_TRUE(LogHas(c.statusLine)) << c.deviceType;
        EXPECT_TRUE(LogHas("ポートクローズ：成功"));
    }
}

TEST_F(DevsimTest, AutomaticSearchAdoptsOrRefusesTheDeviceType) {
    DevsimProcess device(DeviceArgs({"--type", "D"}));
    PinAllPorts(3, device.Path());
    CurrentType = kTypeA;
    // With the search on and type A chosen, the D-type device found on port 3 refuses the write
    // with -1. Only that mismatch raises a box: the eight absent ports are skipped silently.
    EXPECT_EQ(Run(false, 1, true), -1);
    EXPECT_TRUE(LogHas("エラー：Ａタイプの接続"));
    EXPECT_EQ(prompt_.boxes.size(), 1u);  // the mismatch only: the eight missing devices are passed over

    // A read with the search on succeeds against the same device and changes CurrentType to the
    // found type D.
    ASSERT_EQ(Run(true, 1, true), 0);
    EXPECT_EQ(CurrentType, kTypeD);
    EXPECT_TRUE(LogHas("ポート自動検出：3"));
    EXPECT_TRUE(LogHas("ポートクローズ：3"));
}

TEST_F(DevsimTest, AutomaticSearchPassesOverOldAndUnknownDevicesUntilCancel) {
    for (const char* type : {"old", "unknown"}) {
        DevsimProcess device(DeviceArgs({"--type", type}));
        PinAllPorts(5, device.Path());
        // The hook waits until the simulator's reply for that device kind has been logged, then
        // cancels. The search thus stops after it has seen the device and passed it over without
        // an error line.
        const std::string seen = std::string("受信：") + (std::string(type) == "old" ? "COM" : "C2X");
        waiter_.hook = [&] {
            if (LogHas(seen)) state_.cancel = true;
        };
        EXPECT_EQ(Run(false, 1, true), -1) << type;
        EXPECT_EQ(LogCount("エラー："), 0) << type;
        EXPECT_TRUE(state_.cancel);
        waiter_.hook = nullptr;
        // Every port of the search was closed: the device can be opened again.
        EXPECT_EQ(G_CheckComm(5), 0);
    }
}

TEST_F(DevsimTest, Version299IsRefused) {
    DevsimProcess device(DeviceArgs({"--firmware-version", "299/299"}));
    SetCommPathOverride(1, device.Path());
    // A version of 299 gives 1, a result distinct from the -1 of a failed transfer, together with
    // a box about the mismatched version. The version read is still stored in DeviceVersion.
    EXPECT_EQ(Run(false), 1);
    EXPECT_TRUE(BoxShown(u"設定内容の転送", u"本体のバージョンが合いません。"));
    EXPECT_EQ(DeviceVersion, 299);
}

TEST_F(DevsimTest, CablePulledAtABlockEndsTheTransferAtOnce) {
    DevsimProcess device(DeviceArgs({"--cable-drop-at", "7"}));
    SetCommPathOverride(1, device.Path());
    Settings = FullSettings();
    // The lost cable shows as a cleared ctsFlag. The transfer ends at once with -1 and no message
    // box.
    EXPECT_EQ(Run(false), -1);
    EXPECT_FALSE(state_.ctsFlag);
    EXPECT_TRUE(prompt_.boxes.empty());
    // RI00 WI00 RI00 RI20 WI20 RI20, then RI40 pulled the cable before any answer.
    EXPECT_EQ(LogCount("送信：R") + LogCount("送信：W"), 7);
    // The log line three from the end is the RI40 that got no answer, so exactly two lines follow
    // it before the test looks.
    EXPECT_EQ(TransferLogLines().end()[-3], "送信：RI40");
    EXPECT_TRUE(LogHas("ポートクローズ：成功"));
}

TEST_F(DevsimTest, SilentDeviceWaitsUntilCancel) {
    DevsimProcess device(DeviceArgs({"--no-model-code"}));
    SetCommPathOverride(1, device.Path());
    int waits = 0;
    // The device never sends its model code, so only a cancel ends the wait. The hook counts waits
    // and cancels on the twelfth.
    waiter_.hook = [&] {
        if (++waits == 12) state_.cancel = true;  // about a second of silence
    };
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(prompt_.boxes.empty());
    EXPECT_TRUE(LogHas("受信：機種ｺｰﾄﾞ待ち"));
    EXPECT_TRUE(LogHas("ポートクローズ：成功"));
    EXPECT_EQ(G_CheckComm(1), 0);
}

// The simulator corrupts the second internal block when checking it. The first block is checked OK
// once, the second fails, and the third (RI40) is never requested.
TEST_F(DevsimTest, VerifyMismatchStopsAtThatBlock) {
    DevsimProcess device(DeviceArgs({"--verify-error-at", "2"}));
    SetCommPathOverride(1, device.Path());
    const DeviceSettings written = FullSettings();
    Settings = written;
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(LogHas("照合：エラー"));
    EXPECT_EQ(LogCount("照合：正常"), 1);
    EXPECT_FALSE(LogHas("送信：RI40"));
    ASSERT_EQ(device.Stop(), 0);
    std::vector<uint8_t> inside(257, 0);
    ASSERT_EQ(MakeInsideEEPROMData(written, inside), 123);
    std::vector<uint8_t> internal = ReadDump(dir_.File("internal.bin"));
    ASSERT_EQ(internal.size(), 256u);
    // The dump confirms the failure: bytes 0 to 31 hold the first block as written, byte 39 inside
    // the bad block (32 to 63) differs, and bytes 64 to 127 were never written, so they remain
    // 0xFF.
    EXPECT_TRUE(std::equal(inside.begin(), inside.begin() + 32, internal.begin()));     // written before
    EXPECT_NE(internal[32 + 7], inside[32 + 7]);                                       // the bad block
    EXPECT_TRUE(std::all_of(internal.begin() + 64, internal.begin() + 128, [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(DevsimTest, AStrayByteInAReplyEndsTheTransferAndKeepsTheSettings) {
    {
        DevsimProcess device(DeviceArgs({}));
        SetCommPathOverride(1, device.Path());
        Settings = FullSettings(1);
        ASSERT_EQ(Run(false), 0);
        ASSERT_EQ(Run(true), 0);
        ASSERT_EQ(device.Stop(), 0);
    }
    // A clean write then read measures how many blocks a full read takes: eight internal plus the
    // RO count. The total must exceed 10, so a stray byte at block 10 falls inside an external
    // block.
    const int lastBlock = 8 + LogCount("送信：RO");  // eight internal blocks, then the external ones
    ASSERT_GT(lastBlock, 10);
    DeviceSettings untouched;
    ResetSettings(untouched);
    // `untouched` holds a phone number the device does not have, so a read that wrongly applied
    // part of the device's data would show up as a change.
    untouched.TelNum[1] = u"0000";
    struct Case {
        const char* what;
        bool read;
        std::vector<std::string> device;
    } cases[] = {
        {"in an internal block", true, DeviceArgs({"--stray-byte-at", "2"})},
        {"in an external block", true, DeviceArgs({"--stray-byte-at", "10"})},
        // Paced as on a wire: the byte comes after the block is complete.
        {"after the last block", true,
         {"--internal", dir_.File("internal.bin"), "--external", dir_.File("external.bin"), "--stray-byte-at",
          std::to_string(lastBlock)}},
        {"after a write's acknowledgement", false, DeviceArgs({"--stray-byte-at", "3"})},
    };
    for (const auto& c : cases) {
        DevsimProcess device(c.device);
        SetCommPathOverride(1, device.Path());
        prompt_.boxes.clear();
        // Read cases start from `untouched` and the write case from FullSettings(2). In every case
        // the stray byte must end the run with -1, log the bad-data error, leave Settings exactly
        // as it was, show one failure box and close the port.
        Settings = c.read ? untouched : FullSettings(2);
        const DeviceSettings before = Settings;
        EXPECT_EQ(Run(c.read), -1) << c.what;
        EXPECT_TRUE(LogHas("エラー：受信データ異常")) << c.what;
        EXPECT_TRUE(Settings == before) << c.what;
        EXPECT_TRUE(BoxShown(u"設定内容の転送", u"設定内容の転送に失敗しました。")) << c.what;
        EXPECT_EQ(prompt_.boxes.size(), 1u) << c.what;
        EXPECT_TRUE(LogHas("ポートクローズ：成功")) << c.what;
    }
}

TEST_F(DevsimTest, OverlongRepliesEndAsFailures) {
    {
        // A version reply of 100 bytes is refused as too long, and 64 bytes of garbage in place of
        // the model code end as an unknown code.
        DevsimProcess device(DeviceArgs({"--long-version", "100"}));
        SetCommPathOverride(1, device.Path());
        EXPECT_EQ(Run(false), -1);
        EXPECT_TRUE(LogHas("エラー：バージョン受信長異常"));
    }
    {
        DevsimProcess device(DeviceArgs({"--garbage", "64"}));
        SetCommPathOverride(1, device.Path());
        EXPECT_EQ(Run(false), -1);
        EXPECT_TRUE(LogHas("エラー：未知のコード受信"));
    }
}

}  // namespace
}  // namespace du21r::test
