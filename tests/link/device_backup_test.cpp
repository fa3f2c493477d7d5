// The device's previous settings kept on every write and written back, end to
// end: the real POSIX serial layer on a pseudo-terminal, du21r-devsim answering.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "common/hook_waiter.h"
#include "common/silent_transfer_host.h"
#include "core/settings_file.h"
#include "link/device_backup.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

using NullHost = SilentTransferHost;

class DeviceBackupTest : public LinkTest {
protected:
    std::vector<std::string> DeviceArgs() {
        return {"--no-pace", "--internal", dir_.File("internal.bin"), "--external", dir_.File("external.bin"),
                "--save"};
    }
    void StartDevice() {
        device_ = std::make_unique<DevsimProcess>(DeviceArgs());
        ASSERT_TRUE(device_->Ready());
        SetCommPathOverride(1, device_->Path());
    }
    // The device's two memories as it holds them now (it is stopped to save them).
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> StopAndDump() {
        EXPECT_EQ(device_->Stop(), 0);
        device_.reset();
        return {ReadDump(dir_.File("internal.bin")), ReadDump(dir_.File("external.bin"))};
    }

    // A write of Settings (or of `restore`) that keeps a backup; `goOn` answers
    // a backup that cannot be saved.
    int16_t Write(bool goOn = false, const DeviceBackup* restore = nullptr) {
        TransferState state;
        state.configuredPort = 1;
        TransferSession session(state, waiter_, host_);
        std::unique_ptr<DeviceBackupKeeper> keeper;
        auto decide = [&](const std::string& error) {
            failure_ = error;
            return goOn;
        };
        if (restore)
            keeper = std::make_unique<BackupRestorer>(*restore, session, state, decide);
        else
            keeper = std::make_unique<DeviceBackupKeeper>(session, state, decide);
        session.SetWriteHooks(keeper.get());
        const int16_t r = session.ConnectAndTransfer();
        session.ClosePort();
        saved_ = keeper->SavedFolder();
        return r;
    }

    HookWaiter waiter_;
    NullHost host_;
    std::unique_ptr<DevsimProcess> device_;
    std::string saved_;
    std::string failure_;
};

// A has more and longer messages than B, so its message image is the longer.
DeviceSettings SettingsA() {
    DeviceSettings a = FullSettings(0);
    a.ContactMessage[3] = u"ｹﾑﾘ ｶﾝﾁ ﾀﾞｲ3 ｿｳｺ";
    a.ContactMessage[9] = u"ｾﾞﾝｶｲｼﾞﾖ";
    return a;
}

DeviceSettings SettingsB() {
    DeviceSettings b = FullSettings(1);
    b.TelNum[1] = u"0398765432";
    b.ContactMessage[2].clear();
    return b;
}

TEST_F(DeviceBackupTest, WriteAWriteBRestoreGivesBackAByteForByte) {
    StartDevice();
    Settings = SettingsA();
    ASSERT_EQ(Write(), 0);
    EXPECT_TRUE(saved_.empty()) << "a fresh device holds no settings, so it gets no backup";
    EXPECT_TRUE(ListDeviceBackups().empty());
    const auto [internalA, externalA] = StopAndDump();

    StartDevice();
    Settings = SettingsB();
    ASSERT_EQ(Write(), 0);
    ASSERT_FALSE(saved_.empty());
    const std::string backupOfA = saved_;
    const auto [internalB, externalB] = StopAndDump();
    ASSERT_NE(internalA, internalB);

    // The backup holds the device's memories as they were before B.
    DeviceBackup b;
    std::string error;
    ASSERT_TRUE(LoadDeviceBackup(backupOfA, b, error)) << error;
    EXPECT_EQ(b.internal, internalA);
    ASSERT_GE(b.external.size(), static_cast<size_t>(b.statedLength));
    EXPECT_TRUE(std::equal(b.external.begin(), b.external.end(), externalA.begin()));
    EXPECT_EQ(b.statedLength, externalA[36] + 256 * externalA[37]);
    EXPECT_EQ(b.port, 1);
    EXPECT_EQ(b.portPath, CommDevicePath(1));
    EXPECT_EQ(b.type, kTypeA);
    EXPECT_EQ(b.versionLine, u"300/300");
    EXPECT_EQ(b.firstNumber, SettingsA().TelNum[1]);
    // Its settings file holds what A decodes to.
    Settings = SettingsB();
    ASSERT_TRUE(ReadSettingsFile(JoinPath(backupOfA, kBackupSettingsFile)));
    EXPECT_EQ(Settings.TelNum, SettingsA().TelNum);
    EXPECT_EQ(Settings.ContactMessage, SettingsA().ContactMessage);

    // Restore: the device holds A again, every byte; a backup of B came first.
    StartDevice();
    ResetSettings(Settings);
    ASSERT_EQ(Write(false, &b), 0);
    ASSERT_FALSE(saved_.empty());
    EXPECT_NE(saved_, backupOfA);
    const auto [internalR, externalR] = StopAndDump();
    EXPECT_EQ(internalR, internalA);
    EXPECT_EQ(externalR, externalA);

    const auto list = ListDeviceBackups();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].folder, saved_);  // newest first
    EXPECT_EQ(list[1].folder, backupOfA);
}

TEST_F(DeviceBackupTest, TheWriteComparesAgainstWhatTheBackupRead) {
    StartDevice();
    Settings = SettingsA();
    ASSERT_EQ(Write(), 0);
    clearComuniStatus();
    ASSERT_EQ(Write(), 0);  // the same settings again
    EXPECT_FALSE(saved_.empty());
    // All eight internal blocks once, no block read twice, nothing written.
    EXPECT_EQ(LogCount("送信：RI"), 8);
    EXPECT_EQ(LogCount("送信：WI"), 0);
    EXPECT_EQ(LogCount("送信：WO"), 0);
    DeviceBackup b;
    std::string error;
    ASSERT_TRUE(LoadDeviceBackup(saved_, b, error)) << error;
    EXPECT_EQ(LogCount("送信：RO"), static_cast<int>(b.external.size() / 32));
}

TEST_F(DeviceBackupTest, ABackupThatCannotBeSavedStopsTheWriteBeforeAnythingIsWritten) {
    StartDevice();
    Settings = SettingsA();
    ASSERT_EQ(Write(), 0);
    const auto [internalA, externalA] = StopAndDump();

    // A file where the backups folder belongs: no folder can be made there.
    TempDir::WriteBytes(BackupsRoot(), "not a folder");
    StartDevice();
    Settings = SettingsB();
    clearComuniStatus();
    EXPECT_EQ(Write(false), -1);
    EXPECT_NE(failure_.find(BackupsRoot()), std::string::npos) << failure_;
    EXPECT_TRUE(LogHas("エラー：控えの保存失敗"));
    EXPECT_EQ(LogCount("送信：WI"), 0);
    EXPECT_EQ(LogCount("送信：WO"), 0);
    auto [internalNow, externalNow] = StopAndDump();
    EXPECT_EQ(internalNow, internalA);
    EXPECT_EQ(externalNow, externalA);

    // Told to go on, the write goes through without a backup.
    StartDevice();
    EXPECT_EQ(Write(true), 0);
    EXPECT_TRUE(saved_.empty());
    std::tie(internalNow, externalNow) = StopAndDump();
    EXPECT_NE(internalNow, internalA);
}

TEST_F(DeviceBackupTest, OnlyTheNewestHundredAreKept) {
    DeviceBackup b;
    b.type = kTypeA;
    b.port = 2;
    b.versionLine = u"300/300";
    b.internal.assign(256, 0xFF);
    b.internal[0] = 0x01;
    b.external.assign(64, 0);
    b.external[36] = 38;
    b.statedLength = 38;
    std::string error;
    for (int i = 0; i < kBackupsKept + 3; ++i) {
        b.time = LocalTime{2020, 1, 1 + i / 24, i % 24, 0, 0};
        ASSERT_TRUE(SaveDeviceBackup(b, error)) << error;
    }
    b.time = LocalTime{2030, 1, 1, 0, 0, 0};
    ASSERT_TRUE(SaveDeviceBackup(b, error)) << error;
    const std::string first = b.folder;
    ASSERT_TRUE(SaveDeviceBackup(b, error)) << error;  // the same second
    EXPECT_EQ(b.folder, first + "-2");
    const auto list = ListDeviceBackups();
    ASSERT_EQ(list.size(), static_cast<size_t>(kBackupsKept));
    EXPECT_EQ(list.front().folder, b.folder);
    EXPECT_EQ(BackupTimeText(list.back().time), "2020/01/01 05:00:00");
    // A damaged backup cannot be loaded.
    TempDir::WriteBytes(JoinPath(b.folder, kBackupInternalFile), "short");
    DeviceBackup loaded;
    EXPECT_FALSE(LoadDeviceBackup(b.folder, loaded, error));
    EXPECT_NE(error.find(kBackupInternalFile), std::string::npos);
}

}  // namespace
}  // namespace du21r::test

namespace du21r::test {
namespace {

TEST_F(DeviceBackupTest, TheApplicationAsksWhetherToWriteWithoutABackup) {
    prompt_.answers = {PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_FALSE(AskWriteWithoutBackup("/x/backups: 書き込み禁止"));
    EXPECT_TRUE(AskWriteWithoutBackup("/x/backups: 書き込み禁止"));
    ASSERT_EQ(prompt_.boxes.size(), 2u);
    EXPECT_EQ(prompt_.boxes[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompt_.boxes[0].title, u"設定内容の転送");
    EXPECT_EQ(prompt_.boxes[0].text.rfind(u"本体の設定の控えを保存できませんでした。\r\n/x/backups: 書き込み禁止\r\n", 0), 0u);
    EXPECT_NE(prompt_.boxes[0].text.find(u"控えを取らずに書き込みますか？"), std::u16string::npos);
}

}  // namespace
}  // namespace du21r::test
