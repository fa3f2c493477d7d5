// The transfer exchange against the in-process simulated device: handshake,
// version check, reads and writes block by block, and every way a transfer
// ends early.
#include "link/transfer_protocol.h"

#include <gtest/gtest.h>

#include <functional>

#include "encoding/device_image.h"
#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Stands in for the window. It keeps every bottom message with its colour, each progress value,
// and whether the progress area was shown or the window closed. onBottom runs before the message
// is stored, so a test can sample the tick count at the first one.
class RecordingHost : public TransferHost {
public:
    void ShowBottomMessage(const std::u16string& text, int32_t colour) override {
        if (onBottom) onBottom();
        bottom.push_back(text);
        colours.push_back(colour);
    }
    void ShowProgressArea() override { progressShown = true; }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void CloseWindow() override { closed = true; }
    std::function<void()> onBottom;
    std::vector<std::u16string> bottom;
    std::vector<int32_t> colours;
    std::vector<int> progress;
    bool progressShown = false;
    bool closed = false;
};

class TransferProtocolTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The simulated device answers on port 1, which is also the configured port.
        backend_.Attach(1, &device_);
        SetSerialBackend(&backend_);
        state_.configuredPort = 1;
        // A transfer that would wait for ever is a failed test, not a hang.
        waiter_.onWait = [this](int n) {
            if (n > 1000) state_.cancel = true;
        };
    }

    // Runs one full session in the given mode on the shared state. The external length and the
    // no-settings flag are read before ClosePort ends the session.
    int16_t Run(bool readMode) {
        state_.M_IsReadMode = readMode;
        TransferSession session(state_, waiter_, host_);
        // 0 is success and -1 a failure; the version check also gives 1.
        int16_t r = session.ConnectAndTransfer();
        externalLength_ = session.ExternalLength();
        noSettings_ = session.DeviceHeldNoSettings();
        session.ClosePort();
        return r;
    }

    // The device's commands of one kind ("WI", "RO" ...).
    int CommandCount(const std::string& op) const {
        int n = 0;
        for (const auto& c : device_.Commands())
            if (c.rfind(op, 0) == 0) ++n;
        return n;
    }

    DeviceSim device_;
    SimSerialBackend backend_;
    SimWaiter waiter_;
    RecordingHost host_;
    TransferState state_;
    int32_t externalLength_ = 0;
    bool noSettings_ = false;
};

TEST(TransferProgressPercentTest, RoundsHalvesToEven) {
    struct Case {
        int d1, t1, d2, t2, percent;
    } cases[] = {
        {256, 256, 0, 4096, 6},      // after the last internal block of a read
        {32, 256, 0, 4096, 1},       // 0.735 rounds up
        {128, 123, 0, 77, 62},       // the internal part never counts more than its length: 61.5 -> 62
        {1, 2, 0, 2, 25},            // 25 exactly
        {1, 8, 0, 0, 12},            // 12.5 -> 12 (even)
        {3, 8, 0, 0, 38},            // 37.5 -> 38 (even)
        {123, 123, 4096, 4096, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferProgressPercent(c.d1, c.t1, c.d2, c.t2), c.percent) << c.d1 << "/" << c.t1;
}

TEST_F(TransferProtocolTest, WriteThenReadGivesBackTheSettings) {
    // A write followed by a read must give back every setting, so the image goes out and comes
    // back intact.
    const DeviceSettings written = FullSettings();
    Settings = written;
    ASSERT_EQ(Run(false), 0);
    // More than two external writes, so the message image spans several blocks. Progress ends at
    // 100, and every verify reported 正常.
    EXPECT_GT(CommandCount("WO"), 2);
    EXPECT_EQ(host_.progress.back(), 100);
    EXPECT_TRUE(LogHas("照合：正常"));
    EXPECT_EQ(LogCount("照合：エラー"), 0);

    // Clearing the settings first means the comparisons below can only pass if the read filled
    // them.
    ResetSettings(Settings);
    ASSERT_EQ(Run(true), 0);
    const DeviceSettings& expected = written;
    const DeviceSettings& got = Settings;
    EXPECT_EQ(got.TelType, expected.TelType);
    EXPECT_EQ(got.TelNum, expected.TelNum);
    EXPECT_EQ(got.Password, expected.Password);
    EXPECT_EQ(got.ChatterTime, expected.ChatterTime);
    EXPECT_EQ(got.ContactMessage[1], expected.ContactMessage[1]);
    EXPECT_EQ(got.ContactMessage[10], expected.ContactMessage[10]);
    EXPECT_EQ(got.CenterNumber, expected.CenterNumber);
    EXPECT_EQ(got.IdCode, expected.IdCode);
    EXPECT_EQ(got.DialType, expected.DialType);
    EXPECT_EQ(got.AllClearCall, expected.AllClearCall);
    EXPECT_EQ(got.MustCall, expected.MustCall);
    EXPECT_EQ(got.InputType, expected.InputType);
}

TEST_F(TransferProtocolTest, WriteLogsTheExchangeLineByLine) {
    Settings = FullSettings();
    ASSERT_EQ(Run(false), 0);
    std::vector<std::string> lines = TransferLogLines();
    ASSERT_GE(lines.size(), 12u);
    const std::vector<std::string> head = {"日時：2004/05/10 14:32", "機種：Ａタイプ", "ポートオープン：1",
                                           "結果：成功", "受信：機種ｺｰﾄﾞ待ち", "受信：C2A", "送信：V",
                                           "受信：300/300", "送信：RI00"};
    // The log opens with the time, model, port open and its result, the wait for the model code
    // and its reply, the version exchange, and then the first internal block read.
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
    // Before block 00 is written the device's content is read. A fresh device answers with 32
    // bytes of 0xFF as 64 F's, and the write is then acknowledged with OK.
    EXPECT_EQ(lines[9], "受信：" + std::string(64, 'F'));
    EXPECT_EQ(lines[10], "送信：WI00");
    EXPECT_EQ(lines[11], "受信：OK");
    EXPECT_EQ(lines.end()[-2], "ポートクローズ：1");
    EXPECT_EQ(lines.back(), "ポートクローズ：成功");
    // Internal blocks 00-60 only (123 bytes), external up to the image's length.
    EXPECT_TRUE(LogHas("送信：WI60"));
    // Blocks step by 0x20, so the four blocks 00, 20, 40 and 60 (128 bytes) cover the 123, and
    // block 80 is never read.
    EXPECT_FALSE(LogHas("送信：RI80"));
    // The status text starts with the same time and model lines as the file.
    EXPECT_EQ(ComuniStatusText().rfind(u"日時：2004/05/10 14:32\r\n機種：Ａタイプ\r\n", 0), 0u);
}

TEST_F(TransferProtocolTest, WritingWhatTheDeviceHoldsSendsNoWrites) {
    // A second write of identical settings sends V and then only reads: blocks that already match
    // the device are not written.
    Settings = FullSettings(1);
    ASSERT_EQ(Run(false), 0);
    int commandsBefore = static_cast<int>(device_.Commands().size());
    ASSERT_EQ(Run(false), 0);
    std::vector<std::string> second(device_.Commands().begin() + commandsBefore, device_.Commands().end());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), "V");
    for (size_t i = 1; i < second.size(); ++i) EXPECT_TRUE(second[i].rfind("R", 0) == 0) << second[i];
    EXPECT_EQ(LogCount("送信：W"), 0);
}

TEST_F(TransferProtocolTest, DeviceWithoutSettingsReadsOnlyTheInternalBlocks) {
    Settings = FullSettings();
    const DeviceSettings before = Settings;
    // A device never written reports no settings. All eight internal blocks, 00 to E0 in steps of
    // 0x20, are read, the external memory is not read, and the settings stay as they were.
    ASSERT_EQ(Run(true), 0);  // a fresh device: internal byte 0 is 0xFF
    EXPECT_TRUE(noSettings_);
    EXPECT_EQ(CommandCount("RI"), 8);
    EXPECT_EQ(CommandCount("RO"), 0);
    EXPECT_TRUE(Settings == before);
    // After the eighth internal block the progress is 256 of 256 + 4096, which rounds to 6, as in
    // the first progress case.
    EXPECT_EQ(host_.progress[7], 6);
    EXPECT_TRUE(LogHas("送信：RIE0"));
}

TEST_F(TransferProtocolTest, ShortExternalImageEndsAfterTwoBlocks) {
    Settings = FullSettings();
    // Without mail destinations, and with center number 2 empty, nothing follows the 38-byte
    // header in the message image.
    for (int i = 1; i <= kDestinations; ++i)
        if (Settings.TelType[i] == kTelMail) Settings.TelType[i] = kTelVoice;
    Settings.CenterNumber[2].clear();
    ASSERT_EQ(Run(false), 0);  // the message image is the bare 38-byte header
    ResetSettings(Settings);
    ASSERT_EQ(Run(true), 0);
    EXPECT_EQ(externalLength_, 38);
    // 38 bytes take two 32-byte blocks, 0000 and 0020.
    EXPECT_EQ(LogCount("送信：RO"), 2);
    EXPECT_TRUE(LogHas("送信：RO0020"));
    EXPECT_EQ(Settings.TelType[2], kTelVoice);
}

TEST_F(TransferProtocolTest, LongExternalImageReadsUpToItsLength) {
    Settings = FullSettings();
    ASSERT_EQ(Run(false), 0);
    // The device now claims 4096 bytes of external memory; 128 blocks of 32, the last at 0FE0 =
    // 4064, cover it.
    device_.MutableConfig().faults.externalLength = 4096;
    ResetSettings(Settings);
    ASSERT_EQ(Run(true), 0);
    EXPECT_TRUE(LogHas("送信：RO0FE0"));
    EXPECT_EQ(LogCount("送信：RO"), 128);
    EXPECT_EQ(externalLength_, 4096);
}

TEST_F(TransferProtocolTest, ExternalLengthBeyondTheEepromFailsWithTheTransferError) {
    Settings = FullSettings();
    ASSERT_EQ(Run(false), 0);
    // 4128 is more than the 4096 the previous test reads in full. The read fails before anything
    // is copied into the settings.
    device_.MutableConfig().faults.externalLength = 4097 + 31;
    ResetSettings(Settings);
    const DeviceSettings reset = Settings;
    EXPECT_EQ(Run(true), -1);
    EXPECT_TRUE(Settings == reset);
    EXPECT_TRUE(BoxShown(u"設定内容の転送", u"設定内容の転送に失敗しました。\r\n[OK]ボタンをクリックしてから再び転送処理を行ってください。"));
    EXPECT_TRUE(LogHas("エラー：外部メモリ長異常"));
    // The failure also reaches the host as a red bottom message.
    EXPECT_EQ(host_.bottom.back(), u"設定内容の転送に失敗しました。");
    EXPECT_EQ(host_.colours.back(), kColourRed);
}

TEST_F(TransferProtocolTest, DamagedImagesDoNotReplaceTheSettings) {
    Settings = FullSettings();
    ASSERT_EQ(Run(false), 0);
    // A message pointer into the header: the reader calls the image damaged.
    device_.External()[2] = 4;
    device_.External()[3] = 0;
    // These settings differ from what the device holds, so comparing with before shows the damaged
    // read copied nothing.
    Settings = FullSettings(1);
    const DeviceSettings before = Settings;
    EXPECT_EQ(Run(true), -1);
    EXPECT_TRUE(Settings == before);
    EXPECT_TRUE(LogHas("エラー：受信データ異常"));
}

// One handshake case: the model code line the device sends, the type selected before the transfer,
// and the expected status line and box text.
struct ModelCase {
    const char* code;
    int16_t type;
    const char* statusLine;
    const char16_t* boxText;
};

TEST_F(TransferProtocolTest, AByteAfterTheLastBlockOfAReadFailsTheRead) {
    Settings = FullSettings(1);
    ASSERT_EQ(Run(false), 0);
    // A clean read first, to learn how many external blocks a read of these settings takes.
    const int before = CommandCount("RO");
    ASSERT_EQ(Run(true), 0);
    const int blocks = CommandCount("RO") - before;

    // The same read again; once the last block's reply has been taken, the
    // device sends one byte more.
    DeviceSettings untouched;
    ResetSettings(untouched);
    Settings = untouched;
    const int start = CommandCount("RO");
    bool sent = false;
    waiter_.onWait = [&](int n) {
        if (n > 1000) state_.cancel = true;
        // Fires once. It waits until the read has sent as many block commands as the clean read
        // did and the device has no reply left to send.
        if (!sent && CommandCount("RO") == start + blocks && device_.PendingOutput() == 0) {
            device_.SendEvent("");  // a lone CR
            sent = true;
        }
    };
    EXPECT_EQ(Run(true), -1);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(LogHas("エラー：受信データ異常"));
    EXPECT_TRUE(Settings == untouched);
    // cancel stays false, so the failure came from the extra byte and not from the wait limit.
    EXPECT_FALSE(state_.cancel);
}

TEST_F(TransferProtocolTest, ModelCodeHandshakeOnTheChosenPort) {
    const ModelCase cases[] = {
        {"COM\r", kTypeA, "エラー：旧タイプの接続",
         u"旧タイプのSentovarinが接続されています。\r\nSentovarin 21NAに接続しなおしてから再び転送処理を行ってください。"},
        {"C2A\r", kTypeD, "エラー：Ｄタイプの接続",
         u"Sentovarin 21NAが接続されています。\r\nSentovarin 21NDに接続しなおしてから再び転送処理を行ってください。"},
        {"C2D\r", kTypeA, "エラー：Ａタイプの接続",
         u"Sentovarin 21NDが接続されています。\r\nSentovarin 21NAに接続しなおしてから再び転送処理を行ってください。"},
        {"C2X\r", kTypeA, "エラー：未知のコード受信",
         u"判別不可能な機種が接続されています。\r\nSentovarin 21NAに接続しなおしてから再び転送処理を行ってください。"},
    };
    // Each code the selected type does not match fails in both modes. It leaves CurrentType as it
    // was and never reaches the version command V.
    for (const auto& c : cases) {
        for (bool readMode : {false, true}) {
            device_.MutableConfig().modelCode = c.code;
            CurrentType = c.type;
            prompt_.boxes.clear();
            EXPECT_EQ(Run(readMode), -1) << c.code;
            EXPECT_TRUE(LogHas(c.statusLine)) << c.code;
            EXPECT_TRUE(BoxShown(u"設定内容の転送", c.boxText)) << c.code;
            EXPECT_EQ(CurrentType, c.type);
        }
    }
    EXPECT_EQ(CommandCount("V"), 0);
}

TEST_F(TransferProtocolTest, GarbageInsteadOfAModelCodeIsAnUnknownCode) {
    // Nine garbage bytes arrive where the model code should be.
    device_.MutableConfig().faults.garbageBytes = 9;
    EXPECT_EQ(Run(true), -1);
    EXPECT_TRUE(LogHas("エラー：未知のコード受信"));
}

TEST_F(TransferProtocolTest, VersionCheck) {
    struct Case {
        const char* line;
        int16_t result;
        int16_t deviceVersion;
    } cases[] = {{"300/300", 0, 300}, {"299/299", 1, 299}, {"3A0/305", 1, 305}, {"312/299", 0, 299}};
    for (const auto& c : cases) {
        device_.MutableConfig().versionLine = c.line;
        prompt_.boxes.clear();
        DeviceVersion = 300;
        EXPECT_EQ(Run(true), c.result) << c.line;
        EXPECT_EQ(DeviceVersion, c.deviceVersion) << c.line;
        EXPECT_EQ(BoxShown(u"設定内容の転送", u"本体のバージョンが合いません。対応したバージョンの設定ソフトを使用してください"),
                  c.result == 1)
            << c.line;
    }
    // The last case, 312/299, leaves the text with a point after the first digit of the first
    // number.
    EXPECT_EQ(DeviceVersionText, u"3.12/299");
}

TEST_F(TransferProtocolTest, OverlongVersionLineFailsWithoutOverrun) {
    // A version line far past 32 characters is refused before any block is read.
    device_.MutableConfig().faults.longVersionLength = 200;
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(LogHas("エラー：バージョン受信長異常"));
    EXPECT_TRUE(BoxShown(u"設定内容の転送", u"設定内容の転送に失敗しました。"));
    EXPECT_EQ(CommandCount("RI"), 0);
    // A line of exactly 32 characters and CR still fits.
    device_.MutableConfig().faults.longVersionLength = 32;
    EXPECT_EQ(Run(false), 0);
}

TEST_F(TransferProtocolTest, CablePulledAtAnyBlockEndsTheTransfer) {
    for (int block : {1, 3, 9, 17}) {
        DeviceSim device;
        // Each case uses a fresh device that drops the cable on that block command. Exactly that
        // many block commands reach it, CTS ends low, no box is shown, and the port is still
        // closed.
        device.MutableConfig().faults.cableDropAtBlock = block;
        backend_.Attach(1, &device);
        Settings = FullSettings(block);
        prompt_.boxes.clear();
        EXPECT_EQ(Run(false), -1) << block;
        EXPECT_EQ(device.BlockCommandCount(), block);
        EXPECT_FALSE(state_.ctsFlag);
        EXPECT_TRUE(prompt_.boxes.empty()) << "a lost cable ends the wait without a message of its own";
        EXPECT_TRUE(LogHas("ポートクローズ：成功"));
    }
}

TEST_F(TransferProtocolTest, SilentDeviceWaitsUntilCancel) {
    // No model code ever comes. Only the cancel at the 25th wait ends the transfer, with one
    // waiting line, no box, and port 1's handle back at -1.
    device_.MutableConfig().modelCode.clear();
    waiter_.onWait = [this](int n) {
        if (n == 25) state_.cancel = true;
    };
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(state_.cancel);
    EXPECT_TRUE(prompt_.boxes.empty());
    EXPECT_EQ(LogCount("受信：機種ｺｰﾄﾞ待ち"), 1);
    EXPECT_EQ(G_CommHandle[1], -1);
}

TEST_F(TransferProtocolTest, DeviceFallingSilentMidwayWaitsUntilCancel) {
    // The device answers four commands and ignores the fifth; the session keeps waiting until the
    // cancel at wait 40.
    device_.MutableConfig().faults.silentAfterCommands = 4;
    Settings = FullSettings();
    waiter_.onWait = [this](int n) {
        if (n == 40) state_.cancel = true;
    };
    EXPECT_EQ(Run(false), -1);
    EXPECT_EQ(device_.Commands().size(), 5u);
}

TEST_F(TransferProtocolTest, VerifyMismatchStopsAtThatBlock) {
    Settings = FullSettings();
    // Verification fails at the third written block: two 正常 lines, then the error, and the write
    // stops. Block 40 is the third (00, 20, 40), and 60 is never reached. The mismatch is logged
    // only as 照合, with no エラー line.
    device_.MutableConfig().faults.verifyErrorAtBlock = 3;
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(LogHas("照合：エラー"));
    EXPECT_EQ(LogCount("照合：正常"), 2);
    EXPECT_EQ(LogCount("送信：WI"), 3);
    EXPECT_EQ(LogCount("エラー："), 0);
    EXPECT_TRUE(LogHas("送信：WI40"));
    EXPECT_FALSE(LogHas("送信：RI60"));
    EXPECT_TRUE(BoxShown(u"設定内容の転送", u"設定内容の転送に失敗しました。"));
}

TEST_F(TransferProtocolTest, NoCtsWithinThirtyTicks) {
    device_.PullCable();
    EXPECT_EQ(Run(false), -1);
    // CTS is sampled once when the wait starts and then on each of 30 ticks, 31 in all, before the
    // cable error.
    EXPECT_EQ(waiter_.Ticks(), 31);
    EXPECT_TRUE(LogHas("通信ケーブル：接続エラー"));
    EXPECT_TRUE(BoxShown(u"設定内容の転送",
                         u"通信ケーブルにパソコンとSentovarin 21NAが接続されていません。\r\n"
                         u"[OK]ボタンをクリックしてから再び転送処理を行ってください。"));
    EXPECT_EQ(host_.bottom.back(), u"通信ケーブルを接続して下さい。");
}

TEST_F(TransferProtocolTest, CtsIsSampledWhenTheWaitStartsAndThenOnEveryTick) {
    // The ticks that passed before the handshake asked to switch the device on.
    struct Case {
        int plugAtWait;  // 0: the cable is in from the start
        int ticksBeforeHandshake;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}};
    for (const Case& c : cases) {
        DeviceSim device;
        SimWaiter waiter;
        backend_.Attach(1, &device);
        if (c.plugAtWait > 0) device.PullCable();
        waiter.onWait = [&](int n) {
            if (n == c.plugAtWait) {
                device.PlugCable();
                device.PowerOn();
            }
            if (n > 1000) state_.cancel = true;
        };
        int ticksAtHandshake = -1;
        // Records the tick count at the first bottom message only.
        host_.onBottom = [&] {
            if (ticksAtHandshake < 0) ticksAtHandshake = waiter.Ticks();
        };
        // Each case starts from a fresh state on port 1.
        state_ = TransferState{};
        state_.configuredPort = 1;
        TransferSession session(state_, waiter, host_);
        EXPECT_EQ(session.ConnectAndTransfer(), 0) << c.plugAtWait;
        session.ClosePort();
        EXPECT_EQ(ticksAtHandshake, c.ticksBeforeHandshake) << c.plugAtWait;
        EXPECT_EQ(host_.bottom.front(), u"本体の電源スイッチ(POWER)をONにして下さい。") << c.plugAtWait;
        host_ = RecordingHost{};
    }
}

TEST_F(TransferProtocolTest, ChosenPortThatCannotBeOpened) {
    // Port 1 is held busy, so opening it fails. The window closes, and one box carries both the
    // open-error text and the port's own report.
    backend_.SetBusy(1, true);
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(host_.closed);
    EXPECT_TRUE(LogHas("結果：失敗"));
    EXPECT_TRUE(BoxShown(u"ポートオープンエラー",
                         u"選択されているポートは使用中、もしくは使用できません。\r\n"
                         u"他のアプリケーションでご使用の場合は、別のポートを選択するかアプリケーションを終了して下さい。\r\n"
                         u"この設定ソフトのみをご使用の場合は、もう一度ポートを選択し直してみて下さい。"));
    // One fault, one box: the port's own report is part of it.
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_NE(prompt_.boxes[0].text.find(u"G_CommOpen()のCreateFile()"), std::u16string::npos);
}

TEST_F(TransferProtocolTest, AutomaticSearchFindsTheDeviceAndClosesTheOtherPorts) {
    DeviceSim quiet;
    quiet.MutableConfig().modelCode.clear();
    // Ports 1 and 2 answer but never send a model code, and the device sits on port 5. The search
    // must settle on 5, store it as the configured port, and close every port it opened.
    backend_.Attach(1, &quiet);
    backend_.Attach(2, &quiet);
    backend_.Attach(5, &device_);
    state_.autoPort = true;
    Settings = FullSettings();
    ASSERT_EQ(Run(false), 0);
    EXPECT_EQ(state_.configuredPort, 5);
    EXPECT_TRUE(LogHas("ポート自動検出：5"));
    EXPECT_FALSE(LogHas("ポートオープン：1"));
    EXPECT_EQ(G_CommHandle[1], -1);
    EXPECT_EQ(G_CommHandle[2], -1);
    EXPECT_EQ(G_CommHandle[5], -1);  // closed by ClosePort
    // The six numbers without a device are not ports: passed over silently.
    EXPECT_TRUE(prompt_.boxes.empty());
}

TEST_F(TransferProtocolTest, AutomaticSearchReportsThePortsThatFailedInOneBox) {
    DeviceSim quiet;
    backend_.Attach(3, &quiet);
    backend_.Attach(4, &quiet);
    // Ports 3 and 4 exist but are busy, and port 1 is detached. The read still succeeds on port 5,
    // and both failed ports are listed in a single box.
    backend_.SetBusy(3, true);
    backend_.SetBusy(4, true);
    backend_.Attach(5, &device_);
    backend_.Attach(1, nullptr);
    state_.autoPort = true;
    ASSERT_EQ(Run(true), 0);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_NE(prompt_.boxes[0].text.find(u"COM3"), std::u16string::npos);
    EXPECT_NE(prompt_.boxes[0].text.find(u"COM4"), std::u16string::npos);
    EXPECT_NE(prompt_.boxes[0].text.find(u"170:"), std::u16string::npos);
}

TEST_F(TransferProtocolTest, AutomaticSearchAdoptsTheDeviceTypeWhenReading) {
    device_.MutableConfig().modelCode = "C2A\r";
    backend_.Attach(3, &device_);
    backend_.Attach(1, nullptr);
    state_.autoPort = true;
    // Reading from a type A device while D is selected switches CurrentType to A.
    CurrentType = kTypeD;
    ASSERT_EQ(Run(true), 0);
    EXPECT_EQ(CurrentType, kTypeA);
}

TEST_F(TransferProtocolTest, AutomaticSearchRefusesTheOtherTypeWhenWriting) {
    device_.MutableConfig().modelCode = "C2D\r";
    state_.autoPort = true;
    // Writing to a D device with A selected fails instead. It keeps A and leaves each handle from
    // 1 to 9 at -1 or 0.
    CurrentType = kTypeA;
    EXPECT_EQ(Run(false), -1);
    EXPECT_EQ(CurrentType, kTypeA);
    EXPECT_TRUE(LogHas("エラー：Ａタイプの接続"));
    for (int16_t p = 1; p <= 9; ++p) EXPECT_TRUE(G_CommHandle[p] == -1 || G_CommHandle[p] == 0) << p;
}

TEST_F(TransferProtocolTest, AutomaticSearchPassesOverOldAndUnknownCodesUntilCancel) {
    // In automatic mode an old or unknown code is not an error: the port is passed over with no
    // エラー line and no box. Only the cancel on every fifth wait ends the search.
    for (const char* code : {"COM\r", "C2X\r"}) {
        DeviceSim device;
        device.MutableConfig().modelCode = code;
        backend_.Attach(1, &device);
        state_.autoPort = true;
        state_.cancel = false;
        waiter_.onWait = [this](int n) {
            if (n % 5 == 0) state_.cancel = true;
        };
        prompt_.boxes.clear();
        EXPECT_EQ(Run(true), -1);
        EXPECT_EQ(LogCount("エラー："), 0) << code;
        EXPECT_TRUE(prompt_.boxes.empty()) << "numbers without a device are passed over silently";
        EXPECT_EQ(G_CommHandle[1], -1);
    }
}

TEST_F(TransferProtocolTest, AutomaticSearchWithoutAnyPort) {
    // With port 1 detached no port is left to try, and that case has its own box.
    backend_.Attach(1, nullptr);
    state_.autoPort = true;
    EXPECT_EQ(Run(false), -1);
    EXPECT_TRUE(BoxShown(u"ポートオープンエラー",
                         u"ポートはすべて使用中、もしくは使用できません。\r\n"
                         u"他のアプリケーションでご使用の場合は、そのアプリケーションを終了して下さい。\r\n"
                         u"この設定ソフトのみをご使用の場合は、他のパソコンで実行してみてください。"));
}

TEST_F(TransferProtocolTest, MessageImageTooLargeIsReportedAndNothingIsWritten) {
    Settings = FullSettings();
    Settings.AllowKuten = true;
    // 200 kanji in every message, with AllowKuten set, make the message image too large. This is
    // found before any read or write command is sent.
    for (int k = 1; k <= kMessages; ++k) Settings.ContactMessage[k] = std::u16string(200, u'漢');
    EXPECT_EQ(Run(false), -1);
    EXPECT_EQ(CommandCount("W"), 0);
    EXPECT_EQ(CommandCount("R"), 0);
    EXPECT_TRUE(BoxShown(u"DU21R設定", u"EEPROM Data が最大サイズを超えました"));
}

}  // namespace
}  // namespace du21r::test
