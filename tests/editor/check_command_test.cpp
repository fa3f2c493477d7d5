// du21r-cli check, run as the installer's scripts run it.
#include <gtest/gtest.h>

#include <string>

#include "common/run_program.h"
#include "common/temp_dir.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

using CliRun = test::ProgramRun;

CliRun RunCheck(const std::string& file) { return test::RunCli("check '" + file + "'"); }

// A settings file of type A: `kinds` gives 通報種別1..6, `lines` the other keys
// that matter; telecontrol commands are valid and distinct.
std::string SettingsFile(const std::string& kinds, const std::string& lines) {
    std::string text = "[設定]\r\nSentovarin の機種=3\r\n";
    for (int n = 1; n <= 6; ++n)
        text += "通報種別" + std::to_string(n) + "=" + kinds.substr(n - 1, 1) + "\r\n";
    for (int a = 1; a <= 12; ++a)
        text += "テレコンコマンド" + std::to_string(a) + "=" + std::to_string(1000 + 11 * a) + "\r\n";
    return Sjis(text + lines);
}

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
        if (!c.content.empty()) TempDir::WriteBytes(path, c.content);
        CliRun run = RunCheck(path);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
}

}  // namespace
}  // namespace du21r
