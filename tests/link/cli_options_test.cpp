// The command lines of du21r-cli and du21r-devsim, through the built programs
// as a script runs them: --opt=value and --opt value alike, --help for every
// command, --version, the exit code of a wrong command line, read taking the
// device's own type, and --timeout against a device that never answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/run_program.h"
#include "core/settings_file.h"
#include "link_test_support.h"
#include "support/version.h"

namespace du21r::test {
namespace {

// Copies both built programs into the scratch folder, so each runs from there as a script would
// run it.
class CliOptionsTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        for (const char* program : {"du21r-cli", "du21r-devsim"}) {
            TempDir::WriteBytes(dir_.File(program), TempDir::ReadBytes(BuiltProgram(program)));
            chmod(dir_.File(program).c_str(), 0755);
        }
    }

    ProgramRun Cli(const std::vector<std::string>& args) { return RunProgram(dir_.File("du21r-cli"), args); }
    ProgramRun Devsim(const std::vector<std::string>& args) {
        return RunProgram(dir_.File("du21r-devsim"), args);
    }

    std::string WriteSettings(const DeviceSettings& s, const std::string& name) {
        Settings = s;
        std::string path = dir_.File(name);
        EXPECT_TRUE(WriteSettingsFile(path, true));
        return path;
    }

    // The type a settings file written by the companion holds.
    int16_t TypeOfFile(const std::string& path) {
        CurrentType = kTypeA;
        if (!ReadSettingsFile(path)) return kTypeNone;
        return Settings.ModelCode;
    }
};

TEST_F(CliOptionsTest, EveryCommandHasItsHelpWithExitCodes) {
    // The overview lists each command indented by two spaces and followed by a space. Each
    // command's own help works as both "CMD --help" and "help CMD": it exits 0, writes nothing to
    // standard error, and shows a usage line and an exit-code section.
    const ProgramRun overview = Cli({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    // command is a std::string copy, so it can be joined with the string literals around it.
    for (const std::string command : {"check", "decode", "diff", "encode", "image", "load-image", "monitor",
                                      "ports", "read", "report", "show", "write"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(overview.out.find("  " + command + " "), std::string::npos) << overview.out;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{command, "--help"}, std::vector<std::string>{"help", command}}) {
            const ProgramRun help = Cli(args);
            EXPECT_EQ(help.exitCode, 0) << help.err;
            EXPECT_NE(help.out.find("Usage: du21r-cli " + command), std::string::npos) << help.out;
            EXPECT_NE(help.out.find("Exit codes:\n  0  "), std::string::npos) << help.out;
            EXPECT_EQ(help.err, "");
        }
    }
}

// Both programs print their name and the project's version string on one line, and exit 0.
TEST_F(CliOptionsTest, VersionIsTheProjectVersion) {
    const ProgramRun cli = Cli({"--version"});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.out, std::string("du21r-cli ") + kVersionString + "\n");
    const ProgramRun sim = Devsim({"--version"});
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_EQ(sim.out, std::string("du21r-devsim ") + kVersionString + "\n");
}

// Each wrong command line exits 2 and names what is wrong on standard error. The empty-argument
// case looks for "", which find always locates at 0, so only its exit code is really tested.
TEST_F(CliOptionsTest, AWrongCommandLineEndsWithExitTwoAndSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"frobnicate"}, "frobnicate"},
        {{"show", "--bogus", "a.ini"}, "--bogus"},
        {{"show"}, "FILE"},
        {{"show", "a.ini", "b.ini"}, "b.ini"},
        {{"read", "--port", "COM12", "out.ini"}, "COM12"},
        {{"read", "--port=COM12", "out.ini"}, "COM12"},
        {{"read", "--port", "COM1", "--type", "X", "out.ini"}, "--type"},
        {{"write", "--port", "COM1", "--timeout", "soon", "in.ini"}, "--timeout"},
        {{"write", "--port=COM1", "--timeout=-3", "in.ini"}, "--timeout"},
        {{"write", "in.ini"}, "--port"},
        {{"load-image", "--type=A", "i.bin", "e.bin"}, "OUT.INI"},
        {{"encode", "--ref"}, "--ref"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Cli(c.args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // The simulator refuses unknown options, a non-numeric speed, and --version with a value. For
    // the last of these it points to --firmware-version.
    EXPECT_EQ(Devsim({"--bogus"}).exitCode, 2);
    EXPECT_EQ(Devsim({"--baud", "fast"}).exitCode, 2);
    const ProgramRun oldVersionOption = Devsim({"--version", "299/299"});
    EXPECT_EQ(oldVersionOption.exitCode, 2);
    EXPECT_NE(oldVersionOption.err.find("--firmware-version 299/299"), std::string::npos)
        << oldVersionOption.err;
}

// For each pair, "--opt value" and "--opt=value" must give the same exit code and byte-for-byte
// the same output on both streams.
TEST_F(CliOptionsTest, EqualsAndSpaceFormsGiveTheSameResult) {
    const std::string ref = dir_.File("DEFAULT.CFG");
    struct Pair {
        std::vector<std::string> spaced;
        std::vector<std::string> joined;
    };
    const std::vector<Pair> pairs = {
        {{"encode", "--ref", ref, "--free", "ｱｲｳ"}, {"encode", "--ref=" + ref, "--free", "ｱｲｳ"}},
        {{"decode", "--ref", ref, "112233"}, {"decode", "--ref=" + ref, "112233"}},
        {{"decode", "--ref", dir_.File("none.cfg"), "11"},
         {"decode", "--ref=" + dir_.File("none.cfg"), "11"}},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.joined[1]);
        const ProgramRun spaced = Cli(p.spaced);
        const ProgramRun joined = Cli(p.joined);
        EXPECT_EQ(spaced.exitCode, joined.exitCode);
        EXPECT_EQ(spaced.out, joined.out);
        EXPECT_EQ(spaced.err, joined.err);
    }
    // The first pair also has to succeed with real output, and the third, whose reference file is
    // missing, fails with exit 2 in both forms.
    EXPECT_EQ(Cli(pairs[0].joined).exitCode, 0);
    EXPECT_NE(Cli(pairs[0].joined).out, "\n");
    EXPECT_EQ(Cli(pairs[2].joined).exitCode, 2);

    // The simulator's options too: a device too old for this tool, either way.
    const std::string in = WriteSettings(FullSettings(), "in.ini");
    // The firmware version is given in either form. Either way the device is too old, so the write
    // exits 1 with the version-mismatch message.
    for (const std::vector<std::string>& firmware :
         {std::vector<std::string>{"--firmware-version", "299/301"},
          std::vector<std::string>{"--firmware-version=299/301"}}) {
        std::vector<std::string> args = {"--no-pace"};
        args.insert(args.end(), firmware.begin(), firmware.end());
        DevsimProcess device(args);
        ASSERT_TRUE(device.Ready());
        const ProgramRun w = Cli({"write", "--port=" + device.Path(), in});
        EXPECT_EQ(w.exitCode, 1) << w.err;
        EXPECT_NE(w.err.find("本体のバージョンが合いません。"), std::string::npos);
    }
}

// Without --type, read takes the type the device reports and stores it in the file. With --type
// naming the other type, read exits 2, names the connected model, and creates no file.
TEST_F(CliOptionsTest, ReadWithoutTypeTakesTheTypeTheDeviceAnnounces) {
    {
        DevsimProcess device({"--no-pace", "--type", "D"});
        ASSERT_TRUE(device.Ready());
        const ProgramRun r = Cli({"read", "--port", device.Path(), dir_.File("d.ini")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(TypeOfFile(dir_.File("d.ini")), kTypeD);

        // With --type the other type is refused, as before.
        const ProgramRun refused = Cli({"read", "--port", device.Path(), "--type=A", dir_.File("a.ini")});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find("Sentovarin 21NDが接続されています。"), std::string::npos) << refused.err;
        EXPECT_FALSE(FileExists(dir_.File("a.ini")));
    }
    DevsimProcess device({"--no-pace", "--type", "A"});
    ASSERT_TRUE(device.Ready());
    const ProgramRun r = Cli({"read", "--port=" + device.Path(), dir_.File("a.ini")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(TypeOfFile(dir_.File("a.ini")), kTypeA);
}

// A device that never answers the model query would make the companion wait forever. --timeout,
// given in either form, ends the wait with exit 2 and a message naming the option, after the port
// has been closed.
TEST_F(CliOptionsTest, TimeoutCancelsAWaitForASilentDevice) {
    const std::string in = WriteSettings(FullSettings(), "in.ini");
    struct Case {
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {{"write", "--timeout=0.5", in}},
        {{"read", "--timeout", "0.5", dir_.File("out.ini")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        DevsimProcess device({"--no-pace", "--no-model-code"});
        ASSERT_TRUE(device.Ready());
        std::vector<std::string> args = c.args;
        // The port is inserted after the command name. For example, {"write","--timeout=0.5",in}
        // becomes {"write","--port",P,"--timeout=0.5",in}.
        args.insert(args.begin() + 1, {"--port", device.Path()});
        const ProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--timeout"), std::string::npos) << run.err;
        // Cancelled cleanly: the port was closed as the wizard closes it.
        const std::vector<std::string> lines = TransferLogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "ポートクローズ：成功");
    }
    // The cancelled read did not create its output file.
    EXPECT_FALSE(FileExists(dir_.File("out.ini")));
}

}  // namespace
}  // namespace du21r::test
