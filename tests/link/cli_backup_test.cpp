// du21r-cli backups, restore, verify and history against du21r-devsim, run as
// a script runs them from a scratch copy of the program folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "common/run_program.h"
#include "core/settings_file.h"
#include "link/device_backup.h"
#include "link/transfer_history.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Runs du21r-cli from a copy inside the scratch directory. Its program folder, with the backups
// folder and the transfer history, is then that directory.
class CliBackupTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        TempDir::WriteBytes(dir_.File("du21r-cli"), TempDir::ReadBytes(std::string(DU21R_PROGRAM_DIR) + "/du21r-cli"));
        // Makes the copied program runnable; RunProgram executes this copy.
        chmod(dir_.File("du21r-cli").c_str(), 0755);
    }
    ProgramRun Cli(const std::vector<std::string>& args) { return RunProgram(dir_.File("du21r-cli"), args); }
    // Writes s through the global Settings, which is left holding s afterwards. Returns the file's
    // path.
    std::string SettingsFile(const DeviceSettings& s, const std::string& name) {
        Settings = s;
        std::string path = dir_.File(name);
        EXPECT_TRUE(WriteSettingsFile(path, true));
        return path;
    }
    // Simulator arguments: no pacing, and memory kept in two dump files named after the device,
    // saved on stop. A later simulator started with the same name therefore holds what the earlier
    // one was left with.
    std::vector<std::string> Device(const std::string& name) {
        return {"--no-pace", "--internal", dir_.File(name + "-internal.bin"), "--external",
                dir_.File(name + "-external.bin"), "--save"};
    }
    // Splits on '\n' and keeps only text that ends in a newline. For example, "a\tb\nc\n" gives
    // {"a\tb", "c"}, while a last line without '\n' is dropped.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
};

TEST_F(CliBackupTest, WriteWriteBackupsRestoreVerify) {
    // A differs from B at least in contact message 5 and in the password, and the verify output
    // below checks both.
    DeviceSettings a = FullSettings(0);
    a.ContactMessage[5] = u"ｼﾝﾆﾕｳ ｹｲﾎｳ";
    const DeviceSettings b = FullSettings(1);
    const std::string fileA = SettingsFile(a, "a.ini");
    const std::string fileB = SettingsFile(b, "b.ini");
    std::vector<uint8_t> memA;
    {
        // First session: A is written to an empty device, and the write reports "-" for the
        // backup.
        DevsimProcess device(Device("d"));
        ProgramRun w = Cli({"write", "--port", device.Path(), fileA});
        ASSERT_EQ(w.exitCode, 0) << w.err;
        EXPECT_NE(w.err.find("du21r-cli: 書き込み 成功, port COM1 (" + device.Path() + "), file " + fileA +
                             ", backup -"),
                  std::string::npos)
            << w.err;
        // Verify exits 0 on a match and 1 on a difference. Only the settings that differ are
        // listed, one per line, as tab-separated name and two values.
        ProgramRun v = Cli({"verify", "--port", device.Path(), fileA});
        EXPECT_EQ(v.exitCode, 0) << v.err;
        v = Cli({"verify", "--port", device.Path(), fileB});
        EXPECT_EQ(v.exitCode, 1) << v.err;
        EXPECT_EQ(v.out.find("電話番号1"), std::string::npos);  // unchanged settings are not listed
        EXPECT_NE(v.out.find("パスワード\t1234\t7391\n"), std::string::npos) << v.out;
        EXPECT_NE(v.out.find("接点メッセージ5\t\tｼﾝﾆﾕｳ ｹｲﾎｳ\n"), std::string::npos) << v.out;
        // The dump is read after Stop(), once the simulator has saved its memory.
        ASSERT_EQ(device.Stop(), 0);
        memA = ReadDump(dir_.File("d-internal.bin"));
    }
    std::string backupOfA;
    {
        // Same dump names, so this device starts out holding A. Writing B first keeps A as a
        // backup, which is the only line backups lists: its path, then the port, type and version
        // separated by tabs.
        DevsimProcess device(Device("d"));
        ProgramRun w = Cli({"write", "--port", device.Path(), fileB});
        ASSERT_EQ(w.exitCode, 0) << w.err;
        ProgramRun list = Cli({"backups"});
        ASSERT_EQ(list.exitCode, 0);
        const auto lines = Lines(list.out);
        ASSERT_EQ(lines.size(), 1u) << list.out;
        // The backup's path is the first field, up to the first tab.
        backupOfA = lines[0].substr(0, lines[0].find('\t'));
        EXPECT_EQ(backupOfA.rfind(dir_.File("backups/"), 0), 0u) << backupOfA;
        EXPECT_NE(lines[0].find("\tCOM1 (" + device.Path() + ")\tＡタイプ\t300/300"), std::string::npos) << lines[0];
        EXPECT_NE(w.err.find(", backup " + backupOfA), std::string::npos) << w.err;

        // Restoring the backup puts A back. Verify against A then passes, and the saved internal
        // memory matches the first session's byte for byte.
        ProgramRun r = Cli({"restore", "--port", device.Path(), backupOfA});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("du21r-cli: 復元 成功"), std::string::npos) << r.err;
        ProgramRun v = Cli({"verify", "--port", device.Path(), fileA});
        EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
        ASSERT_EQ(device.Stop(), 0);
        EXPECT_EQ(ReadDump(dir_.File("d-internal.bin")), memA);
    }
    // A backup name that does not exist is refused with exit 2.
    ProgramRun missing = Cli({"restore", "--port", "COM1", dir_.File("backups/none")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no such backup"), std::string::npos);

    // Six transfers, in order: write A, verify A (match), verify B (differ), write B, restore,
    // verify A. The backups and history commands and the refused restore add no line.
    ProgramRun h = Cli({"history"});
    ASSERT_EQ(h.exitCode, 0);
    const auto lines = Lines(h.out);
    ASSERT_EQ(lines.size(), 7u) << h.out;  // the header and six transfers
    EXPECT_EQ(lines[0], TransferHistoryHeader());
    EXPECT_NE(lines[1].find(",du21r-cli,書き込み,"), std::string::npos);
    EXPECT_NE(lines[2].find(",照合,") , std::string::npos);
    EXPECT_NE(lines[2].find(",一致,"), std::string::npos);
    EXPECT_NE(lines[3].find(",相違,"), std::string::npos);
    EXPECT_NE(lines[5].find(",復元,"), std::string::npos);
    EXPECT_NE(lines[5].find(backupOfA + "/settings.ini"), std::string::npos) << lines[5];
}

// Two companions run at once against two devices. Each adds exactly one complete history line, and
// the full expected text of each line shows the two were not interleaved.
TEST_F(CliBackupTest, TwoConcurrentRunsEachAddOneWholeLine) {
    const std::string file = SettingsFile(FullSettings(2), "c.ini");
    DevsimProcess one(Device("one"));
    DevsimProcess two(Device("two"));
    ProgramRun r1, r2;
    std::thread t1([&] { r1 = Cli({"write", "--port", one.Path(), file}); });
    std::thread t2([&] { r2 = Cli({"verify", "--port", two.Path(), file}); });
    t1.join();
    t2.join();
    EXPECT_EQ(r1.exitCode, 0) << r1.err;
    // The fresh device holds no settings, so the verify reports a difference and gives a reason.
    EXPECT_EQ(r2.exitCode, 1) << r2.err;  // a fresh device holds no settings
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTransferHistory(lines));
    ASSERT_EQ(lines.size(), 2u);
    // Puts the write line first: x goes before y only when x is a write and y is not.
    std::sort(lines.begin(), lines.end(), [](const std::string& x, const std::string& y) {
        return x.find(",書き込み,") != std::string::npos && y.find(",書き込み,") == std::string::npos;
    });
    EXPECT_NE(lines[0].find(",du21r-cli,書き込み,COM1 (" + one.Path() + "),Ａタイプ,300/300," + file + ",,成功,"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(",du21r-cli,照合,COM1 (" + two.Path() + "),Ａタイプ,300/300," + file +
                            ",,相違,本体に設定がありません"),
              std::string::npos)
        << lines[1];
}

// If the backup of the device's current settings cannot be saved, the write stops with exit 2. It
// names the path and suggests --no-backup.
TEST_F(CliBackupTest, ABackupThatCannotBeSavedStopsTheCliWrite) {
    const std::string file = SettingsFile(FullSettings(2), "c.ini");
    DevsimProcess device(Device("d"));
    ASSERT_EQ(Cli({"write", "--port", device.Path(), file}).exitCode, 0);
    // A regular file named "backups" stands where the backups folder would go, so the backup
    // cannot be saved there.
    TempDir::WriteBytes(dir_.File("backups"), "");
    const std::string other = SettingsFile(FullSettings(1), "o.ini");
    ProgramRun w = Cli({"write", "--port", device.Path(), other});
    EXPECT_EQ(w.exitCode, 2);
    EXPECT_NE(w.err.find("cannot be kept as a backup: " + dir_.File("backups")), std::string::npos) << w.err;
    EXPECT_NE(w.err.find("nothing was written (--no-backup"), std::string::npos);
    // No write command was sent, but a read was: the device is read to take the backup before
    // anything is written.
    EXPECT_EQ(LogCount("送信：WI"), 0);
    EXPECT_TRUE(LogHas("送信：RIE0"));
    // With --no-backup the write goes through, and the backup read is not sent.
    w = Cli({"write", "--port", device.Path(), other, "--no-backup"});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_GT(LogCount("送信：WI"), 0);
    // Without a backup the write reads only the blocks it compares.
    EXPECT_FALSE(LogHas("送信：RIE0"));
}

}  // namespace
}  // namespace du21r::test
