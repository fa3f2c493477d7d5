// du21r-cli read, write and monitor against du21r-devsim, run as a script runs
// them. The companion runs from a scratch copy of the program folder, so its
// transfer log and system log land there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "common/run_program.h"
#include "core/settings_file.h"
#include "editor/validation.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

using CliResult = ProgramRun;

// Like the other link fixtures, this runs the companion from a copy in the scratch folder, so its
// transfer log and SYSTEM.LOG are written there.
class CliTransferTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        TempDir::WriteBytes(dir_.File("du21r-cli"), TempDir::ReadBytes(BuiltProgram("du21r-cli")));
        chmod(dir_.File("du21r-cli").c_str(), 0755);
    }

    // Runs the companion; once `ready` (when given) holds for its output it
    // gets SIGINT, as a user's Ctrl+C.
    CliResult RunCli(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& ready = {}) {
        // With no predicate the program simply runs to its end. Otherwise RunProgram is given an
        // adapter that tests only standard output.
        if (!ready) return RunProgram(dir_.File("du21r-cli"), args);
        return RunProgram(dir_.File("du21r-cli"), args, [&ready](const ProgramRun& run) { return ready(run.out); });
    }

    // Writes s through the global Settings and returns the path. Settings keeps s afterwards.
    std::string WriteSettings(const DeviceSettings& s, const std::string& name) {
        Settings = s;
        std::string path = dir_.File(name);
        EXPECT_TRUE(WriteSettingsFile(path, true));
        return path;
    }

    // Every device in this fixture uses the same two dump files and saves them on stop. A device
    // started later in a test therefore holds what an earlier one was left with.
    std::vector<std::string> Device(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--no-pace", "--internal", dir_.File("internal.bin"), "--external",
                                         dir_.File("external.bin"), "--save"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

TEST_F(CliTransferTest, WriteThenReadGivesBackTheSettings) {
    DevsimProcess device(Device({}));
    const DeviceSettings written = FullSettings(1);
    // The settings must pass validation before the test starts, or the write would be refused for
    // a different reason.
    ASSERT_FALSE(ValidateSettings(written).HasErrors());
    std::string in = WriteSettings(written, "in.ini");
    CliResult w = RunCli({"write", "--port", device.Path(), in});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_NE(w.err.find("設定内容の転送が終了しました。"), std::string::npos);
    EXPECT_NE(w.err.find("進行状況 100%"), std::string::npos);
    EXPECT_TRUE(LogHas("機種：Ａタイプ"));
    EXPECT_TRUE(LogHas("ポートクローズ：成功"));

    std::string out = dir_.File("out.ini");
    CliResult r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--dump-dir", dir_.Path() + "/dumps"});
    // A dump folder that does not exist is refused with exit 2. Once it exists, the read with
    // --force succeeds and writes the dumps.
    EXPECT_EQ(r.exitCode, 2) << "the dump folder does not exist";
    ASSERT_EQ(mkdir((dir_.Path() + "/dumps").c_str(), 0755), 0);
    r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--dump-dir", dir_.Path() + "/dumps", "--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // LogHas sees the read's log, which lacks the model line the write logged.
    EXPECT_FALSE(LogHas("機種：Ａタイプ"));  // a read logs no model line
    ASSERT_TRUE(ReadSettingsFile(out));
    EXPECT_EQ(Settings.TelNum, written.TelNum);
    EXPECT_EQ(Settings.ContactMessage, written.ContactMessage);
    EXPECT_EQ(Settings.Password, written.Password);
    // The internal dump is 256 bytes and the external dump 4096.
    EXPECT_EQ(TempDir::ReadBytes(dir_.Path() + "/dumps/internal.bin").size(), 256u);
    EXPECT_EQ(TempDir::ReadBytes(dir_.Path() + "/dumps/external.bin").size(), 4096u);

    // An existing file is not replaced without --force.
    r = RunCli({"read", "--port", device.Path(), "--type", "A", out});
    EXPECT_EQ(r.exitCode, 2);
}

// The quick start of the README, over and over against one simulator behind a
// stable link name: every open finds the port as free as the last close left it.
TEST_F(CliTransferTest, TheQuickStartRunsAnyNumberOfTimes) {
    // Writes and reads three times over the link path that the simulator announces. Every round
    // must succeed, so no run leaves the port in a state that blocks the next open.
    const std::string link = dir_.File("sentovarin");
    DevsimProcess device(Device({"--link", link}), "link: ");
    ASSERT_TRUE(device.Ready());
    std::string in = WriteSettings(FullSettings(2), "site.ini");
    for (int round = 0; round < 3; ++round) {
        CliResult w = RunCli({"write", "--port", link, in});
        EXPECT_EQ(w.exitCode, 0) << round << w.err;
        CliResult r = RunCli({"read", "--port", link, "--type", "A", dir_.File("back.ini"), "--force"});
        EXPECT_EQ(r.exitCode, 0) << round << r.err;
    }
}

// A read checks its outputs before it talks to the device: a settings file
// without write permission is kept even with --force, and a dump name that is
// a symbolic link is refused rather than followed.
TEST_F(CliTransferTest, ReadRefusesOutputsItMayNotReplace) {
    DevsimProcess device(Device({}));
    const std::string out = dir_.File("locked.ini");
    TempDir::WriteBytes(out, "locked");
    // The file is made read-only. --force must still not replace it, and the refusal comes before
    // any transfer, so the transfer log stays empty.
    ASSERT_EQ(chmod(out.c_str(), 0444), 0);
    CliResult r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--force"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("no write permission"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::ReadBytes(out), "locked");
    EXPECT_TRUE(TransferLogLines().empty()) << "refused before the transfer";

    ASSERT_EQ(mkdir(dir_.File("dumps").c_str(), 0755), 0);
    TempDir::WriteBytes(dir_.File("victim"), "victim");
    // dumps/internal.bin is a symbolic link to victim. The read exits 2 naming the link, and
    // victim keeps its contents.
    ASSERT_EQ(symlink(dir_.File("victim").c_str(), dir_.File("dumps/internal.bin").c_str()), 0);
    r = RunCli({"read", "--port", device.Path(), "--type", "A", dir_.File("new.ini"), "--dump-dir", dir_.File("dumps")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is a symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::ReadBytes(dir_.File("victim")), "victim");
}

TEST_F(CliTransferTest, WriteChecksTheSettingsFirst) {
    DevsimProcess device(Device({}));
    DeviceSettings bad = FullSettings();
    // A two-digit password and an empty first phone number both fail validation.
    bad.Password = u"12";
    bad.TelNum[1].clear();
    ASSERT_TRUE(ValidateSettings(bad).HasErrors());
    std::string in = WriteSettings(bad, "bad.ini");
    // Invalid settings are not sent: the write exits 1, says "not sent", and never opens the port,
    // so the transfer log is empty. --ignore-errors sends them anyway.
    CliResult w = RunCli({"write", "--port", device.Path(), in});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_NE(w.err.find("not sent"), std::string::npos);
    EXPECT_TRUE(TransferLogLines().empty());
    w = RunCli({"write", "--port", device.Path(), in, "--ignore-errors"});
    EXPECT_EQ(w.exitCode, 0) << w.err;
}

TEST_F(CliTransferTest, WriteRefusesWhatTheDeviceCannotHoldBeforeOpeningThePort) {
    // The port does not exist: a refusal must come before any attempt to open it.
    const std::string port = dir_.File("no-such-port");
    struct Case {
        const char* what;
        std::function<void(DeviceSettings&)> change;
        const char* line;
    } cases[] = {
        {"hyphens", [](DeviceSettings& s) { s.TelNum[1] = u"03-1234-5678"; },
         "通報先1：電話番号に使用できない文字があります。"},
        {"kind 7", [](DeviceSettings& s) { s.TelType[3] = 7; }, "通報先3：通報先の種類を選択してください。"},
        {"timer 256", [](DeviceSettings& s) { s.AbortTimer = 256; }, "アボートタイマー：0～255の範囲で設定してください。"},
        {"password of letters", [](DeviceSettings& s) { s.Password = u"abcd"; },
         "パスワード：数字４桁を入力してください。"},
    };
    // Each case changes one field of valid settings. Each must be refused with exit 1 and that
    // field's message, with no port message and no transfer-log line.
    for (const auto& c : cases) {
        DeviceSettings bad = FullSettings();
        c.change(bad);
        std::string in = WriteSettings(bad, "bad.ini");
        CliResult w = RunCli({"write", "--port", port, in});
        EXPECT_EQ(w.exitCode, 1) << c.what << w.err;
        EXPECT_NE(w.err.find(c.line), std::string::npos) << c.what << w.err;
        EXPECT_EQ(w.err.find("ポート"), std::string::npos) << c.what << w.err;
        EXPECT_TRUE(TransferLogLines().empty()) << c.what;
    }
}

// A read that fails, or that finds nothing to read, leaves the user's settings file and the
// earlier dumps untouched. Only a clean read replaces them.
TEST_F(CliTransferTest, AReadThatCannotBeTrustedWritesNothing) {
    const std::string out = dir_.File("site.ini");
    const std::string dumps = dir_.Path() + "/dumps";
    ASSERT_EQ(mkdir(dumps.c_str(), 0755), 0);
    TempDir::WriteBytes(dumps + "/internal.bin", "earlier internal");
    TempDir::WriteBytes(dumps + "/external.bin", "earlier external");
    const std::string mine = WriteSettings(FullSettings(1), "site.ini");
    const std::string before = TempDir::ReadBytes(mine);

    // A device that holds no settings: the user's file stays, exit 1.
    {
        DevsimProcess device(Device({}));
        CliResult r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--force", "--dump-dir", dumps});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("the device holds no settings"), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::ReadBytes(out), before);
        EXPECT_EQ(TempDir::ReadBytes(dumps + "/internal.bin"), "earlier internal");
    }
    // Give the device settings, then read with a stray byte in a block.
    {
        DevsimProcess device(Device({}));
        CliResult w = RunCli({"write", "--port", device.Path(), WriteSettings(FullSettings(2), "other.ini")});
        ASSERT_EQ(w.exitCode, 0) << w.err;
    }
    {
        // The device inserts a stray byte at 9 during the read. The read exits 2 without the
        // success message, the log records the receive error, and the file and both dumps keep
        // their earlier contents.
        DevsimProcess device(Device({"--stray-byte-at", "9"}));
        CliResult r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--force", "--dump-dir", dumps});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err.find("設定内容の転送が終了しました。"), std::string::npos) << r.err;
        EXPECT_TRUE(LogHas("エラー：受信データ異常"));
        EXPECT_EQ(TempDir::ReadBytes(out), before);
        EXPECT_EQ(TempDir::ReadBytes(dumps + "/internal.bin"), "earlier internal");
        EXPECT_EQ(TempDir::ReadBytes(dumps + "/external.bin"), "earlier external");
    }
    // The same device without the fault: now the file and the dumps are replaced.
    {
        // The same saved memory without the fault: the read replaces the file and writes a
        // 256-byte internal dump.
        DevsimProcess device(Device({}));
        CliResult r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--force", "--dump-dir", dumps});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(TempDir::ReadBytes(out), before);
        EXPECT_EQ(TempDir::ReadBytes(dumps + "/internal.bin").size(), 256u);
    }
}

// A firmware version that does not match gives exit 1. Every other failure gives exit 2: a device
// of the other type, a cable pulled mid-transfer, a refused port name and a port that cannot be
// opened.
TEST_F(CliTransferTest, ExitCodesCarryTheOutcome) {
    std::string in = WriteSettings(FullSettings(), "in.ini");
    {
        DevsimProcess device(Device({"--firmware-version", "299/301"}));
        CliResult w = RunCli({"write", "--port", device.Path(), in});
        EXPECT_EQ(w.exitCode, 1);
        EXPECT_NE(w.err.find("本体のバージョンが合いません。"), std::string::npos);
    }
    {
        DevsimProcess device(Device({"--type", "D"}));
        CliResult w = RunCli({"write", "--port", device.Path(), in});
        EXPECT_EQ(w.exitCode, 2);
        EXPECT_NE(w.err.find("Sentovarin 21NDが接続されています。"), std::string::npos);
    }
    {
        // The cable pulled in the middle: the wizard's failure text, not silence.
        DevsimProcess device(Device({"--cable-drop-at", "3"}));
        CliResult w = RunCli({"write", "--port", device.Path(), in});
        EXPECT_EQ(w.exitCode, 2);
        EXPECT_NE(w.err.find("設定内容の転送が失敗しました。\n通信ケーブル、通信ポート番号、ＡＣアダプターを確認して下さい。"),
                  std::string::npos)
            << w.err;
    }
    // COM12 is refused with exit 2. A path that does not exist as a port gives exit 2 and the
    // "port in use or unavailable" message.
    CliResult w = RunCli({"write", "--port", "COM12", in});
    EXPECT_EQ(w.exitCode, 2);
    w = RunCli({"write", "--port", dir_.File("no-such-port"), in});
    EXPECT_EQ(w.exitCode, 2);
    EXPECT_NE(w.err.find("選択されているポートは使用中、もしくは使用できません。"), std::string::npos);
}

TEST_F(CliTransferTest, CtrlCCancelsASilentDeviceAndClosesThePort) {
    // --no-model-code makes the device stay silent, so the write waits until it is interrupted.
    DevsimProcess device(Device({"--no-model-code"}));
    std::string in = WriteSettings(FullSettings(), "in.ini");
    // The companion announces the wait on standard error ("本体の電源スイッチ...").
    CliResult w = RunProgram(dir_.File("du21r-cli"), {"write", "--port", device.Path(), in}, [](const ProgramRun& run) {
        return run.err.find("本体の電源スイッチ(POWER)をONにして下さい。") != std::string::npos;
    });
    EXPECT_EQ(w.exitCode, 2);
    EXPECT_NE(w.err.find("cancelled"), std::string::npos);
    std::vector<std::string> lines = TransferLogLines();
    // A cancelled write exits 2 and says "cancelled". The transfer log then ends with the close's
    // status line followed by the close's success line.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.end()[-2], "ポートクローズ：1");
    EXPECT_EQ(lines.back(), "ポートクローズ：成功");
}

// The simulator sends three events with no gap between them. The monitor prints one line per
// event, adding the description where it has one.
TEST_F(CliTransferTest, MonitorShowsEachEventWithItsDescription) {
    DevsimProcess device({"--no-pace", "--events", "!A7,!B0,!91", "--event-gap", "0"});
    // Once the last event's line appears, the monitor gets SIGINT, and it still exits 0.
    CliResult m = RunCli({"monitor", "--port", device.Path()},
                         [](const std::string& out) { return out.find("!91 1\n") != std::string::npos; });
    EXPECT_EQ(m.exitCode, 0) << m.err;
    EXPECT_EQ(m.out, "!A7 通話中ON\n!B0\n!91 1\n");
    std::u16string log;
    // SYSTEM.LOG is in CP932, with CRLF line ends, and it records the described event as well.
    DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
    EXPECT_NE(log.find(u" !A7 通話中ON\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace du21r::test
