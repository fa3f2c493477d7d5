// du21r-cli check, run as the installer's scripts run it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/run_program.h"
#include "common/temp_dir.h"
#include "text/cp932.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

using CliRun = test::ProgramRun;

// The companion runs from a scratch copy of the program folder, so what it
// writes to its system log lands there and not beside the built programs.
class CliCopy {
public:
    // The default argument reads the shipped DEFAULT.CFG. Writing the bytes of the built program
    // does not carry its mode over, so chmod makes the copy executable.
    explicit CliCopy(const std::string& reference = TempDir::ReadBytes(test::BuiltProgram("DEFAULT.CFG"))) {
        TempDir::WriteBytes(Program(), TempDir::ReadBytes(test::BuiltProgram("du21r-cli")));
        chmod(Program().c_str(), 0755);
        TempDir::WriteBytes(dir_.File("DEFAULT.CFG"), reference);
    }
    std::string Program() const { return dir_.File("du21r-cli"); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    CliRun Run(const std::vector<std::string>& args) const { return test::RunProgram(Program(), args); }

private:
    TempDir dir_;
};

// The static copy is made on the first call and shared by every RunCheck in the test program, so
// all these checks use the shipped reference file.
CliRun RunCheck(const std::string& file) {
    static const CliCopy cli;
    return cli.Run({"check", file});
}

// A settings file of type A: `kinds` gives 通報種別1..6, `lines` the other keys
// that matter; telecontrol commands are valid and distinct.
std::string SettingsFile(const std::string& kinds, const std::string& lines) {
    // Model 3 is written first. The six kinds and twelve telecontrol commands follow, and then the
    // caller's lines.
    std::string text = "[設定]\r\nSentovarin の機種=3\r\n";
    // kinds must hold at least six characters, one digit per contact. For example, "313333" makes
    // contact 2 a mail contact.
    for (int n = 1; n <= 6; ++n)
        text += "通報種別" + std::to_string(n) + "=" + kinds.substr(n - 1, 1) + "\r\n";
    // The commands are 1011, 1022 and so on up to 1132, all four digits and all different.
    for (int a = 1; a <= 12; ++a)
        text += "テレコンコマンド" + std::to_string(a) + "=" + std::to_string(1000 + 11 * a) + "\r\n";
    return Sjis(text + lines);
}

// Exit code 0 means valid, 1 means check errors printed one per line on stdout, and 2 means the
// file is no settings file or is missing, with nothing printed.
TEST(CheckCommand, ExitCodesAndLines) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        int exitCode;
        std::string out;
    } cases[] = {
        {"valid", SettingsFile("333333", ""), 0, ""},
        {"errors", SettingsFile("313333", "電話番号2=\r\n着信許可=True\r\nパスワード=12\r\n"), 1,
         "通報先2：電話番号を入力してください。\n"
         "通報先2：携帯メールセンターを設定してください。\n"
         "パスワード：数字４桁を入力してください。\n"},
        {"forbidden number", SettingsFile("033333", "電話番号1=110\r\n"), 1,
         "通報先1：この電話番号は登録できません。\n"},
        {"not a settings file", Sjis("[その他]\r\nキー=1\r\n"), 2, ""},
        {"missing", "", 2, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(std::string(c.what) + ".INI");
        // An empty content means no file is written, which produces the missing case.
        if (!c.content.empty()) TempDir::WriteBytes(path, c.content);
        CliRun run = RunCheck(path);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
}

TEST(CheckCommand, HostileSettingsFiles) {
    // What a hand-made or damaged file can hold that the device cannot take as
    // written: check names each, and exits 1.
    TempDir dir;
    struct Case {
        const char* what;
        std::string content;
        int exitCode;
        std::string out;
    } cases[] = {
        {"hyphens in a number", SettingsFile("033333", "電話番号1=03-1234-5678\r\n"), 1,
         "通報先1：電話番号に使用できない文字があります。\n"},
        {"full-width digits", SettingsFile("303333", "電話番号2=０９０１２３４５６７８\r\n"), 1,
         "通報先2：電話番号に使用できない文字があります。\n"},
        {"blanks in a mail number", SettingsFile("133333", "電話番号1=090 1234 5678\r\nセンター番号1=0570D8\r\n"), 1,
         "通報先1：電話番号に使用できない文字があります。\n"},
        {"kind 7", SettingsFile("733333", "電話番号1=0312345678\r\n"), 1,
         "通報先1：通報先の種類を選択してください。\n"},
        {"negative chattering time", SettingsFile("333333", "入力チャタリング時間1=-100\r\n"), 1,
         "入力１のチャタリング時間：0～1310700ミリ秒の範囲で設定してください。\n"},
        {"dial type -1", SettingsFile("333333", "ダイヤル種別=-1\r\n"), 1,
         "電話回線の種類：自動判定、プッシュ回線、ダイヤル回線のいずれかを選択してください。\n"},
        {"input type -1", SettingsFile("333333", "接点入力タイプ3=-1\r\n"), 1,
         "入力信号３の接点仕様：0（チェックなし）か1（チェックあり）を設定してください。\n"},
        {"timer 256", SettingsFile("333333", "呼出タイマー=256\r\n"), 1,
         "呼出タイマー：0～255の範囲で設定してください。\n"},
        {"letters in the password, telecontrol off", SettingsFile("333333", "パスワード=abcd\r\n"), 1,
         "パスワード：数字４桁を入力してください。\n"},
        {"lower-case d in a centre procedure",
         SettingsFile("133333", "電話番号1=09012345678\r\nセンター番号1=0570d8\r\n"), 1,
         "通報先1：携帯メールセンターの手順に使用できない文字があります。\n"},
        {"value that is not a number", SettingsFile("333333", "呼出タイマー=abc\r\n"), 2, ""},
        {"every limit at its edge", SettingsFile("033333", "電話番号1=D9,0312345678#*\r\n呼出タイマー=255\r\n"
                                                            "入力チャタリング時間8=1310700\r\nダイヤル種別=2\r\n"),
         0, ""},
    };
    // Each case file is named after its case so a failure message shows which one.
    for (const auto& c : cases) {
        const std::string path = dir.File(std::string(c.what) + ".INI");
        TempDir::WriteBytes(path, c.content);
        CliRun run = RunCheck(path);
        // stderr is added to the failure output, since an unexpected exit 2 reports its reason
        // there.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
}

// The test uses its own copy so that rewriting DEFAULT.CFG leaves the shared copy used by RunCheck
// alone. In each case check exits 2, prints nothing on stdout, and names the reference path
// followed by ": " and the reason.
TEST(CheckCommand, AReferenceFileUnfitToCheckWithIsNamedAndRefused) {
    const CliCopy copy;
    const std::string cli = copy.Program();
    const std::string settings = copy.File("site.INI");
    // Number 110 is refused by an intact reference file, as the last part of this test shows. That
    // is what an unfit one would fail to catch.
    TempDir::WriteBytes(settings, SettingsFile("033333", "電話番号1=110\r\n"));
    const std::string reference = copy.File("DEFAULT.CFG");
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"saved as UTF-8", "[フリーメッセージコード]\r\n11=\"ｱ ｱ\"\r\n[登録不可番号]\r\na=110\r\n",
         "is UTF-8 text"},
        {"no banned numbers", Sjis("[フリーメッセージコード]\r\n11=\"ｱ ｱ\"\r\n"), "no numbers in [登録不可番号]"},
        {"empty", "", "is empty"},
    };
    for (const auto& c : cases) {
        // The same reference path is overwritten for each case.
        TempDir::WriteBytes(reference, c.bytes);
        CliRun run = test::RunProgram(cli, {"check", settings});
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(reference + ": "), std::string::npos) << c.what << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << run.err;
    }
    // A FIFO as the file: refused without waiting on it.
    std::filesystem::remove(reference);
    ASSERT_EQ(mkfifo(reference.c_str(), 0600), 0);
    CliRun run = test::RunProgram(cli, {"check", settings});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;
    // The same file with one comment line saved as UTF-8: that line only is
    // lost, 110 is still refused, and the system log names the line.
    std::filesystem::remove(reference);
    // The shipped file gets a comment line in UTF-8 prepended. Exit code 1 shows the check still
    // ran against the rest of the file.
    const std::string shipped = TempDir::ReadBytes(test::BuiltProgram("DEFAULT.CFG"));
    TempDir::WriteBytes(reference, "; 注釈\r\n" + shipped);
    run = test::RunProgram(cli, {"check", settings});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "通報先1：この電話番号は登録できません。\n");
    std::u16string log;
    // The system log is written in CP932, so it is decoded before the search.
    ASSERT_TRUE(DecodeCp932(TempDir::ReadBytes(copy.File("SYSTEM.LOG")), log));
    EXPECT_NE(log.find(FromUtf8(reference) + u" 1行目："), std::u16string::npos) << ToUtf8(log);
}

// Two encode runs are compared: the character as an input method types it, and the character the
// code page holds.
TEST(CheckCommand, EncodeTakesLookalikesAsTheirCodePageForms) {
    // U+301C as a Japanese input method gives it: converted as U+FF5E, not left out.
    const CliCopy cli;
    CliRun typed = cli.Run({"encode", "--kuten", "\xE3\x80\x9C"});
    CliRun cp932 = cli.Run({"encode", "--kuten", "\xEF\xBD\x9E"});
    EXPECT_EQ(typed.exitCode, 0);
    EXPECT_EQ(typed.err, "");
    EXPECT_EQ(typed.out, cp932.out);
    // A bare newline would mean nothing was encoded.
    EXPECT_NE(typed.out, "\n");
}

}  // namespace
}  // namespace du21r
