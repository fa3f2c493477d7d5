// du21r-cli's command-line parser alone: it hands back what to run without
// running it, and a command that reads its own arguments gets them as given.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

namespace du21r::cli {
namespace {

std::vector<std::string> handedOver;

int OwnArguments(const std::vector<std::string>& args) {
    handedOver = args;
    return 7;
}

const Registrar ownArgumentsCommand("own-arguments", "own-arguments [ANYTHING]",
                                    "a command that parses for itself", OwnArguments);

struct Parsed {
    CommandLine line;
    std::string out;
    std::string err;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "du21r-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Parsed p;
    p.line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CliParserTest, ParsingRunsNothingAndHandsBackTheCommand) {
    handedOver.clear();
    const Parsed p = Parse({"own-arguments", "--x", "y", "-z"});
    ASSERT_TRUE(p.line.run);
    EXPECT_TRUE(handedOver.empty()) << "nothing runs while parsing";
    EXPECT_EQ(p.line.run(), 7);
    EXPECT_EQ(handedOver, (std::vector<std::string>{"--x", "y", "-z"}));

    const Parsed write = Parse({"write", "--port=/nowhere/at/all", "--timeout", "3", "in.ini"});
    ASSERT_TRUE(write.line.run);
    EXPECT_EQ(write.out + write.err, "");
}

TEST(CliParserTest, ACommandThatParsesForItselfStillHasHelp) {
    const Parsed help = Parse({"own-arguments", "--help"});
    EXPECT_FALSE(help.line.run);
    EXPECT_EQ(help.line.exitCode, 0);
    EXPECT_NE(help.out.find("a command that parses for itself"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Usage: du21r-cli own-arguments [ANYTHING]"), std::string::npos) << help.out;
    EXPECT_NE(Parse({"--help"}).out.find("own-arguments"), std::string::npos);
}

TEST(CliParserTest, HelpVersionAndRefusalsEndWithoutACommand) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;  // 0: a text on standard output (help, version); 2: a refusal says why
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0},
        {{"read", "--help"}, 0},
        {{"help", "ports"}, 0},
        {{}, 2},
        {{"read"}, 2},
        {{"ports", "--pin", "COM1", "/dev/x", "--unpin", "COM2"}, 2},
        {{"ports", "--pin=LPT1", "/dev/x"}, 2},
        {{"nonsense"}, 2},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.line.run);
        EXPECT_EQ(p.line.exitCode, c.exitCode);
        EXPECT_FALSE((c.exitCode == 0 ? p.out : p.out + p.err).empty());
    }
}

}  // namespace
}  // namespace du21r::cli
