// du21r-cli encode and decode, run as a script runs them.
#include <gtest/gtest.h>

#include <string>

#include "common/run_program.h"
#include "common/temp_dir.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

using test::RunCli;
using CliRun = test::ProgramRun;

// Each case runs the command line as a script would and checks both the exit code and the standard
// output; usage errors exit with 2 and print nothing.
TEST(EncodeCommand, EncodesAndDecodesWithTheShippedTables) {
    struct Case {
        std::string args;
        int exitCode;
        std::string out;
    } cases[] = {
        {"encode 'ﾃｽﾄ 亜'", 0, "*2*244334588#1601\n"},                 // free and kuten, as new settings
        {"encode --free 'テスト 亜'", 0, "*2*244334588\n"},             // 亜 left out
        {"encode --kuten ア", 0, "#0502\n"},
        {"encode --free --ext 'ｱa'", 0, "*2*211*3*316\n"},
        {"encode ''", 0, "\n"},
        {"decode '*2*244334588#1601##99'", 0, "ﾃｽﾄ 亜\n"},
        {"decode -- '*2*2'", 0, "--\n"},
        {"encode", 2, ""},
        {"encode --ext", 2, ""},
        {"encode --bogus x", 2, ""},
        {"decode a b", 2, ""},
        {"encode --ref", 2, ""},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        // Streaming the arguments labels a failure with the case that caused it.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
}

// A reference file given with --ref replaces the shipped tables for that run.
TEST(EncodeCommand, ReferenceFileCanBeChosenAndMustExist) {
    TempDir dir;
    const std::string ref = dir.File("codes.cfg");
    // Writes one free code, 55, as Shift_JIS with CRLF line ends; the checks below expect テ to
    // encode as 55 and 55 to decode as ﾃ.
    TempDir::WriteBytes(ref, Sjis("[フリーメッセージコード]\r\n55=\"ﾃ ﾃテ\"\r\n"));
    EXPECT_EQ(RunCli("encode --free --ref '" + ref + "' テ").out, "*2*255\n");
    EXPECT_EQ(RunCli("decode --ref '" + ref + "' '*2*255'").out, "ﾃ\n");

    // A --ref path that does not exist exits with 2 and leaves standard output empty, for encode
    // and decode alike.
    const CliRun missing = RunCli("encode --ref '" + dir.File("none.cfg") + "' x");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(RunCli("decode --ref '" + dir.File("none.cfg") + "' 12").exitCode, 2);
}

}  // namespace
}  // namespace du21r
