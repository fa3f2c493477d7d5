// du21r-cli show and diff, run as a script runs them.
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

// Reads an expected file from the test data folder named by the build.
std::string Fixture(const std::string& name) {
    return TempDir::ReadBytes(std::string(DU21R_TEST_DATA_DIR) + "/core/" + name);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ShowCommandTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name, const std::string& bytes) {
        TempDir::WriteBytes(dir.File(name), bytes);
        // The path is quoted so it stays a single argument in the command line that RunCli runs.
        return "'" + dir.File(name) + "'";
    }
    TempDir dir;
};

TEST_F(ShowCommandTest, ShowPrintsTheFileInSettingsFileFormAsUtf8) {
    const CliRun run = RunCli("show " + File("site.ini", Fixture("settings_written.ini")));
    EXPECT_EQ(run.exitCode, 0);
    // The same lines as the file, in UTF-8 with plain line ends.
    std::string expected = Fixture("settings_written.ini");
    std::string lines;
    // The fixture uses CRLF line ends and show prints plain LF, so the carriage returns are
    // stripped before comparing.
    for (size_t k = 0; k < expected.size(); ++k)
        if (expected[k] != '\r') lines.push_back(expected[k]);
    // The expected text is in code page 932, so show's UTF-8 output is converted with Sjis before
    // comparing.
    EXPECT_EQ(Sjis(run.out), lines);
    EXPECT_TRUE(Contains(run.out, "接点メッセージ2=侵入=警報=\n"));
    EXPECT_EQ(run.err, "");
}

TEST_F(ShowCommandTest, ShowFillsMissingKeysAsTheApplicationDoes) {
    const CliRun run = RunCli("show " + File("min.ini", Sjis("[設定]\r\nSentovarin の機種=3\r\n")));
    EXPECT_EQ(run.exitCode, 0);
    // Missing keys are printed with the same defaults the reader fills in, in file key order.
    EXPECT_TRUE(Contains(run.out, "[設定]\nSentovarin の機種=3\n全解除呼出=False\n"));
    EXPECT_TRUE(Contains(run.out, "\nアボートタイマー=120\n"));
    EXPECT_TRUE(Contains(run.out, "\n入力チャタリング時間8=700\n"));
}

// Exit code 2 covers a refused file, an unreadable value, a missing file and a wrong argument
// count, and nothing is printed to standard output.
TEST_F(ShowCommandTest, RefusedUnreadableAndMissingFilesExitWithTwo) {
    const CliRun refused = RunCli("show " + File("other.ini", "[Window]\r\nLeft=1\r\n"));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(Contains(refused.err, "指定されたファイルは、Sentovarin 21V の設定ファイルではありません。"));

    const CliRun bad =
        RunCli("show " + File("bad.ini", Sjis("[設定]\r\nSentovarin の機種=4\r\nダイヤル種別=x\r\n")));
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(Contains(bad.err, dir.File("bad.ini")));
    EXPECT_TRUE(Contains(bad.err, "ダイヤル種別"));

    const CliRun notText =
        RunCli("show " + File("latin.ini", Sjis("[設定]\r\nSentovarin の機種=3\r\n識別コード=") + "X\x81\x7FY\r\n"));
    EXPECT_EQ(notText.exitCode, 2);
    EXPECT_TRUE(Contains(notText.err, dir.File("latin.ini") + ": not code page 932 text"));

    const CliRun missing = RunCli("show '" + dir.File("none.ini") + "'");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(Contains(missing.err, dir.File("none.ini")));

    EXPECT_EQ(RunCli("show").exitCode, 2);
    EXPECT_EQ(RunCli("show a b").exitCode, 2);
}

// diff exits 0 when the files match, 1 when fields differ and 2 on error, and prints each
// differing field as the key, a tab, the first value, a tab and the second value.
TEST_F(ShowCommandTest, DiffListsTheFieldsThatDiffer) {
    const std::string a = File("a.ini", Fixture("settings_written.ini"));
    const std::string b = File("b.ini", Sjis("[設定]\r\nSentovarin の機種=4\r\n"));
    const CliRun same = RunCli("diff " + a + " " + a);
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "");

    const CliRun differ = RunCli("diff " + a + " " + b);
    EXPECT_EQ(differ.exitCode, 1);
    EXPECT_TRUE(Contains(differ.out, "ダイヤル種別\t2\t0\n"));
    // An empty second value leaves a trailing tab before the newline.
    EXPECT_TRUE(Contains(differ.out, "接点メッセージ1\t火災発生 a=b\t\n"));
    EXPECT_TRUE(Contains(differ.out, "入力チャタリング時間8\t2147483647\t700\n"));
    EXPECT_FALSE(Contains(differ.out, "Sentovarin の機種"));  // equal in both

    const CliRun refused = RunCli("diff " + a + " " + File("empty.ini", ""));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(RunCli("diff " + a).exitCode, 2);
}

// Control characters from a file reach the terminal as visible escapes, never raw.
TEST_F(ShowCommandTest, ControlCharactersAreShownAsEscapes) {
    struct Case {
        std::string raw;      // bytes of the value in the file
        std::string printed;  // how show prints it
    } cases[] = {
        {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"a\tb", "a\\tb"},
        {"x\x0By\x1Fz", "x\\x0By\\x1Fz"},
        {"\x7F\x01", "\\x7F\\x01"},
        {"C:\\dir", "C:\\\\dir"},
        {Sjis("ｶﾅ漢字"), "ｶﾅ漢字"},
    };
    for (const auto& c : cases) {
        const std::string file = File("ctl.ini", Sjis("[設定]\r\nSentovarin の機種=3\r\n識別コード=") + c.raw + "\r\n");
        const CliRun run = RunCli("show " + file);
        EXPECT_EQ(run.exitCode, 0) << c.printed;
        EXPECT_TRUE(Contains(run.out, "\n識別コード=" + c.printed + "\n")) << c.printed << "\n" << run.out;
        // Every output byte is checked: no control character except newline, and no DEL; bytes of
        // multibyte characters never fall in these ranges.
        for (char ch : run.out) EXPECT_FALSE((ch > 0 && ch < 0x20 && ch != '\n') || ch == 0x7F) << c.printed;

        const CliRun diff = RunCli("diff " + file + " " + File("plain.ini", Sjis("[設定]\r\nSentovarin の機種=3\r\n")));
        EXPECT_EQ(diff.exitCode, 1);
        // diff escapes values the same way show does.
        EXPECT_TRUE(Contains(diff.out, "識別コード\t" + c.printed + "\t\n")) << diff.out;
    }
}

}  // namespace
}  // namespace du21r
