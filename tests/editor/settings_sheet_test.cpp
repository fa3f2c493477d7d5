// The printable settings sheet: its content as the logic unit lays it out, and
// the PDF that du21r-cli sheet writes, read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "common/run_program.h"
#include "core/settings_file.h"
#include "editor/settings_sheet.h"
#include "../link/link_test_support.h"

namespace du21r::test {
namespace {

// The LinkTest base provides the temporary folder dir_. Sheet fixes the path, date and device
// version so the header expectations stay constant, and it always builds for type A.
class SettingsSheetTest : public LinkTest {
protected:
    SettingsSheet Sheet(const DeviceSettings& s, bool showPassword = false) {
        SheetOptions o;
        // The header shows only the file name, without its folder.
        o.filePath = "/home/installer/ビル1.INI";
        o.date = LocalTime{2004, 5, 10, 14, 32, 5};
        o.deviceVersion = u"3.00/300";
        o.showPassword = showPassword;
        return BuildSettingsSheet(s, kTypeA, o);
    }
    // Looks up a table by its heading. A missing table records a failure and returns a static
    // empty one, and the row-count ASSERTs then stop the test before any row is indexed.
    static const SheetTable& Table(const SettingsSheet& sheet, const std::u16string& heading) {
        for (const auto& t : sheet.tables)
            if (t.heading == heading) return t;
        ADD_FAILURE() << "no table " << ToUtf8(heading);
        static const SheetTable none;
        return none;
    }
};

TEST_F(SettingsSheetTest, TheContentTable) {
    const DeviceSettings s = FullSettings(1);
    const SettingsSheet sheet = Sheet(s);
    EXPECT_EQ(sheet.title, u"非常通報装置 Sentovarin 21NA 設定内容");
    const std::vector<std::pair<std::u16string, std::u16string>> header = {
        {u"機種", u"Sentovarin 21NA（Ａタイプ）"},
        {u"設定ファイル", u"ビル1.INI"},
        {u"作成日", u"2004/05/10"},
        {u"本体バージョン", u"3.00/300"}};
    EXPECT_EQ(sheet.header, header);

    const SheetTable& dest = Table(sheet, u"通報先の設定");
    // Each destination row holds the name, the kind, the number, the centre name, the procedure
    // with its explanation, and the call choice; unused destinations show "(設定しない)" and an empty
    // number.
    ASSERT_EQ(dest.rows.size(), 6u);
    const std::vector<std::u16string> voice = {u"通報先１", u"一般電話機、携帯、ＰＨＳ等（録音した音声で通報）",
                                               u"0312345678", u"", u"", u"何所か１ヵ所"};
    EXPECT_EQ(dest.rows[0], voice);
    EXPECT_EQ(dest.rows[1][1], u"携帯メール（携帯電話に文字メッセージで通報）");
    EXPECT_EQ(dest.rows[1][2], u"09012345678");
    EXPECT_FALSE(dest.rows[1][3].empty());  // the centre's name from the list
    // rfind with position 0 is a prefix test, so the procedure comes first, followed by a newline
    // and its explanation.
    EXPECT_EQ(dest.rows[1][4].rfind(u"0570000101D2D9#D1D8#D1D7\n", 0), 0u);  // procedure, then its explanation
    EXPECT_EQ(dest.rows[1][5], u"必ず通報");
    EXPECT_EQ(dest.rows[5][1], u"(設定しない)");
    EXPECT_EQ(dest.rows[5][2], u"");

    const SheetTable& inputs = Table(sheet, u"入力信号の接点仕様");
    ASSERT_EQ(inputs.rows.size(), 8u);
    EXPECT_EQ(inputs.rows[0], (std::vector<std::u16string>{u"入力信号１", u"ONで入力あり", u"1020 ms"}));
    EXPECT_EQ(inputs.rows[2][1], u"OFFで入力あり");

    const SheetTable& general = Table(sheet, u"全体の設定");
    const std::vector<std::vector<std::u16string>> generalRows = {
        {u"電話回線の種類", u"プッシュ回線"},
        {u"電源ON時に60秒間入力信号を無視する", u"しない"},
        {u"停電や復電時に通報する", u"しない"},
        {u"解除呼出の方法", u"全ての入力信号が解除になると解除呼出を行います"},
        {u"テレコン", u"しない"},
        {u"ﾊﾟｽﾜｰﾄﾞ", u"****"}};
    EXPECT_EQ(general.rows, generalRows);
    // By default the password is shown as asterisks; showPassword prints the real "1234".
    EXPECT_EQ(Table(Sheet(s, true), u"全体の設定").rows[5][1], u"1234");

    const SheetTable& commands = Table(sheet, u"テレコンコマンド");
    ASSERT_EQ(commands.rows.size(), 12u);
    EXPECT_EQ(commands.rows[0][0], u"出力１ ON");
    EXPECT_EQ(commands.rows[0][1], s.TeleconCmd[1]);

    const SheetTable& messages = Table(sheet, u"送信メッセージ編集");
    ASSERT_EQ(messages.rows.size(), 12u);
    EXPECT_EQ(messages.rows[0], (std::vector<std::u16string>{u"識別ｺｰﾄﾞ", u"ﾋﾞﾙ1", u"4"}));
    EXPECT_EQ(messages.rows[1], (std::vector<std::u16string>{u"入力信号１", u"ｶｻｲ ｹｲﾎｳ", u"8"}));
    EXPECT_EQ(messages.rows[11][0], u"復電");

    EXPECT_EQ(sheet.signatures.size(), 3u);
    // The plain-text form joins cells with tabs and ends rows with newlines, as the search for the
    // input-1 row shows.
    const std::u16string text = SettingsSheetText(sheet);
    EXPECT_NE(text.find(u"\n入力信号１\tｶｻｲ ｹｲﾎｳ\t8\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"お客様　署名"), std::u16string::npos);
}

// Default options give no path, so the file shows as "(無題)", and no version, so the header drops
// that row to 3 entries. Type D shows the digital line in place of a line type.
TEST_F(SettingsSheetTest, TheDTypeHasNoLineTypeAndAnUntitledFileIsNamedSo) {
    SheetOptions o;
    const SettingsSheet sheet = BuildSettingsSheet(FullSettings(0), kTypeD, o);
    EXPECT_EQ(sheet.header[0].second, u"Sentovarin 21ND（Ｄタイプ）");
    EXPECT_EQ(sheet.header[1].second, u"(無題)");
    EXPECT_EQ(sheet.header.size(), 3u) << "no device version when none is known";
    EXPECT_EQ(Table(sheet, u"全体の設定").rows[0][1], u"(デジタル回線)");
}

TEST_F(SettingsSheetTest, TheCliWritesAnA4PdfWithTheNumbersAndTheMessages) {
    // Both programs are copied side by side and made executable, so du21r-cli finds du21r-sheet
    // next to it and the test can later remove it.
    for (const char* program : {"du21r-cli", "du21r-sheet"}) {
        TempDir::WriteBytes(dir_.File(program), TempDir::ReadBytes(std::string(DU21R_PROGRAM_DIR) + "/" + program));
        chmod(dir_.File(program).c_str(), 0755);
    }
    Settings = FullSettings(1);
    std::string in = dir_.File("in.ini");
    ASSERT_TRUE(WriteSettingsFile(in, true));
    const std::string pdf = dir_.File("sheet.pdf");
    ProgramRun run = RunProgram(dir_.File("du21r-cli"), {"sheet", in, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // "-" makes pdftotext write to standard output, and -layout keeps each table row on one line.
    ProgramRun text = RunProgram("/bin/sh", {"-c", "pdftotext -layout '" + pdf + "' -"});
    ASSERT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils) is needed: " << text.err;
    for (const char* expected : {"Sentovarin 21NA", "0312345678", "09012345678", "0451234567", "ｶｻｲ ｹｲﾎｳ",
                                 "ｹｲﾎｳ ﾅﾘ", "ﾃｲﾃﾞﾝ", "ﾃﾞﾝｹﾞﾝ ﾌｸｷ", "ﾋﾞﾙ1", "1020 ms", "****"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    // Only the password followed by a newline is looked for, so the same digits inside other
    // numbers don't match.
    EXPECT_EQ(text.out.find("1234\n"), std::string::npos) << "the password is masked";

    ProgramRun info = RunProgram("/bin/sh", {"-c", "pdfinfo '" + pdf + "'; pdffonts '" + pdf + "'"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // pdfinfo reports the page size with "(A4)", and pdffonts must list a CJK font.
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("CJK"), std::string::npos) << info.out;
    // pdffonts columns: name, type, encoding, then "emb" yes or no.
    EXPECT_NE(info.out.find("Identity-H       yes"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("Identity-H       no"), std::string::npos) << "every font embedded:\n" << info.out;

    run = RunProgram(dir_.File("du21r-cli"), {"sheet", in, pdf, "--show-password"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    text = RunProgram("/bin/sh", {"-c", "pdftotext -layout '" + pdf + "' -"});
    EXPECT_NE(text.out.find("1234"), std::string::npos);

    // A folder that does not exist gives exit code 2 and an error starting with that path.
    run = RunProgram(dir_.File("du21r-cli"), {"sheet", in, dir_.File("no/such/folder/x.pdf")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no/such/folder/x.pdf: "), std::string::npos) << run.err;

    // The sheet is drawn by du21r-sheet beside du21r-cli; without it the
    // command says so and nothing is written.
    std::remove(dir_.File("du21r-sheet").c_str());
    // The earlier PDF is removed so that the exists check below proves nothing new was written.
    std::remove(pdf.c_str());
    run = RunProgram(dir_.File("du21r-cli"), {"sheet", in, pdf});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("du21r-sheet"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace du21r::test
