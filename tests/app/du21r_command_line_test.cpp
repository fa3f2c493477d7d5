// The desktop application's command line through the real program: help and
// version without a display, usage errors, and a clear message instead of the
// toolkit's abort when there is no display. Runs a copy in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/child_process.h"
#include "common/run_program.h"
#include "common/temp_dir.h"
#include "support/version.h"

namespace du21r {
namespace {

using test::ProgramRun;
using test::TempDir;

class Du21rCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(test::BuiltProgram("DU21R"), program_);
    }

    // Runs the copy with no window system in its environment.
    ProgramRun RunWithoutDisplay(const std::string& args) {
        return test::RunProgram("/bin/sh", {"-c", "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                                  "HOME='" + dir_.Path() + "' '" + program_ + "' " + args});
    }

    TempDir dir_;
    const std::string program_ = dir_.File("DU21R");
};

TEST_F(Du21rCommandLineTest, HelpAndVersionNeedNoDisplay) {
    const ProgramRun version = RunWithoutDisplay("--version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string("DU21R ") + kVersionString + "\n");

    for (const char* option : {"--help", "-h"}) {
        const ProgramRun help = RunWithoutDisplay(option);
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_NE(help.out.find("[FILE.INI]"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
        // The toolkit's own options are taken but not advertised.
        EXPECT_EQ(help.out.find("-platform"), std::string::npos) << help.out;
    }
}

TEST_F(Du21rCommandLineTest, UsageErrorsExitOne) {
    for (const char* args : {"--no-such-option", "a.ini b.ini"}) {
        const ProgramRun run = RunWithoutDisplay(args);
        EXPECT_EQ(run.exitCode, 1) << args;
        EXPECT_FALSE(run.err.empty()) << args;
        EXPECT_TRUE(run.out.empty()) << args;
    }
}

TEST_F(Du21rCommandLineTest, NoDisplayIsExplainedNotAborted) {
    for (const char* args : {"", "site.ini", "-platform xcb"}) {
        const ProgramRun run = RunWithoutDisplay(args);
        EXPECT_EQ(run.exitCode, 1) << args << run.err;  // not a signal's abort
        EXPECT_NE(run.err.find("DU21R: cannot show its windows"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("xvfb-run -a DU21R"), std::string::npos) << run.err;
    }
    // Nothing is written before the display is known to be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

}  // namespace
}  // namespace du21r
