// du21r-cli read, write and monitor against du21r-devsim, run as a script runs
// them. The companion runs from a scratch copy of the program folder, so its
// transfer log and system log land there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/settings_file.h"
#include "editor/validation.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliTransferTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        TempDir::WriteBytes(dir_.File("du21r-cli"), TempDir::ReadBytes(std::string(DU21R_PROGRAM_DIR) + "/du21r-cli"));
        chmod(dir_.File("du21r-cli").c_str(), 0755);
    }

    // Starts the companion; `ready` (when given) is polled until it holds, then
    // SIGINT is sent, as a user's Ctrl+C.
    CliResult RunCli(std::vector<std::string> args, const std::function<bool(const std::string&)>& ready = {}) {
        int out[2];
        if (pipe(out) != 0) return {};
        std::string errFile = dir_.File("stderr.txt");
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            int in = open("/dev/null", O_RDONLY);
            dup2(in, STDIN_FILENO);
            std::string program = dir_.File("du21r-cli");
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        CliResult r;
        char buf[4096];
        bool interrupted = false;
        for (;;) {
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            r.out.append(buf, static_cast<size_t>(n));
            if (ready && !interrupted && ready(r.out)) {
                kill(pid, SIGINT);
                interrupted = true;
            }
        }
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = TempDir::ReadBytes(errFile);
        return r;
    }

    std::string WriteSettings(const DeviceSettings& s, const std::string& name) {
        Settings = s;
        std::string path = dir_.File(name);
        EXPECT_TRUE(WriteSettingsFile(path, true));
        return path;
    }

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
    EXPECT_EQ(r.exitCode, 2) << "the dump folder does not exist";
    ASSERT_EQ(mkdir((dir_.Path() + "/dumps").c_str(), 0755), 0);
    r = RunCli({"read", "--port", device.Path(), "--type", "A", out, "--dump-dir", dir_.Path() + "/dumps", "--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(LogHas("機種：Ａタイプ"));  // a read logs no model line
    ASSERT_TRUE(ReadSettingsFile(out));
    EXPECT_EQ(Settings.TelNum, written.TelNum);
    EXPECT_EQ(Settings.ContactMessage, written.ContactMessage);
    EXPECT_EQ(Settings.Password, written.Password);
    EXPECT_EQ(TempDir::ReadBytes(dir_.Path() + "/dumps/internal.bin").size(), 256u);
    EXPECT_EQ(TempDir::ReadBytes(dir_.Path() + "/dumps/external.bin").size(), 4096u);

    // An existing file is not replaced without --force.
    r = RunCli({"read", "--port", device.Path(), "--type", "A", out});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(CliTransferTest, WriteChecksTheSettingsFirst) {
    DevsimProcess device(Device({}));
    DeviceSettings bad = FullSettings();
    bad.Password = u"12";
    bad.TelNum[1].clear();
    ASSERT_TRUE(ValidateSettings(bad).HasErrors());
    std::string in = WriteSettings(bad, "bad.ini");
    CliResult w = RunCli({"write", "--port", device.Path(), in});
    EXPECT_EQ(w.exitCode, 2);
    EXPECT_NE(w.err.find("not sent"), std::string::npos);
    EXPECT_TRUE(TransferLogLines().empty());
    w = RunCli({"write", "--port", device.Path(), in, "--ignore-errors"});
    EXPECT_EQ(w.exitCode, 0) << w.err;
}

TEST_F(CliTransferTest, ExitCodesCarryTheOutcome) {
    std::string in = WriteSettings(FullSettings(), "in.ini");
    {
        DevsimProcess device(Device({"--version", "299/301"}));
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
    CliResult w = RunCli({"write", "--port", "COM12", in});
    EXPECT_EQ(w.exitCode, 2);
    w = RunCli({"write", "--port", dir_.File("no-such-port"), in});
    EXPECT_EQ(w.exitCode, 2);
    EXPECT_NE(w.err.find("選択されているポートは使用中、もしくは使用できません。"), std::string::npos);
}

TEST_F(CliTransferTest, CtrlCCancelsASilentDeviceAndClosesThePort) {
    DevsimProcess device(Device({"--no-model-code"}));
    std::string in = WriteSettings(FullSettings(), "in.ini");
    CliResult w;
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t child = fork();
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::string program = dir_.File("du21r-cli");
            std::string port = device.Path();
            execl(program.c_str(), program.c_str(), "write", "--port", port.c_str(), in.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string output;
        char buf[1024];
        bool sent = false;
        // The companion announces the wait on standard error ("本体の電源スイッチ...").
        for (;;) {
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            output.append(buf, static_cast<size_t>(n));
            if (!sent && output.find("本体の電源スイッチ(POWER)をONにして下さい。") != std::string::npos) {
                kill(child, SIGINT);
                sent = true;
            }
        }
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        w.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        w.err = output;
    }
    EXPECT_EQ(w.exitCode, 2);
    EXPECT_NE(w.err.find("cancelled"), std::string::npos);
    std::vector<std::string> lines = TransferLogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.end()[-2], "ポートクローズ：1");
    EXPECT_EQ(lines.back(), "ポートクローズ：成功");
}

TEST_F(CliTransferTest, MonitorShowsEachEventWithItsDescription) {
    DevsimProcess device({"--no-pace", "--events", "!A7,!B0,!91", "--event-gap", "0"});
    CliResult m = RunCli({"monitor", "--port", device.Path()},
                         [](const std::string& out) { return out.find("!91 1\n") != std::string::npos; });
    EXPECT_EQ(m.exitCode, 0) << m.err;
    EXPECT_EQ(m.out, "!A7 通話中ON\n!B0\n!91 1\n");
    std::u16string log;
    DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
    EXPECT_NE(log.find(u" !A7 通話中ON\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace du21r::test
