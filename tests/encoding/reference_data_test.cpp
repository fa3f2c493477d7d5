// Reference data file: the loaders against a small byte-exact fixture, files
// with bad content, and the shipped DEFAULT.CFG.
#include "encoding/reference_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/message_code.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

// The fixture is read by several tests below, and their counts are exact: seven free characters
// and seven free codes, two extended codes, two type-A centres and one type-D centre, two carrier
// prefixes, two banned numbers, and limit items 0, 1 and 3.
const std::string kSmall = std::string(DU21R_TEST_DATA_DIR) + "/encoding/reference_small.cfg";
const std::string kShipped = std::string(DU21R_SOURCE_DATA_DIR) + "/DEFAULT.CFG";

// A missing key fails the current test and returns a marker string, so later comparisons show that
// marker instead of reading the list at index -1.
std::u16string Object(const CStringList& list, const std::u16string& s) {
    const int32_t i = list.IndexOf(s);
    EXPECT_GE(i, 0) << ToUtf8(s);
    return i < 0 ? u"<missing>" : list.ObjectString(i);
}

// Copies the keys in index order, so a whole list, order included, can be checked in one
// assertion.
std::vector<std::u16string> Strings(const CStringList& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

TEST(ReferenceCodeTables, ValuesAreParsedByTheQuotingRules) {
    // The tables are global and each load replaces them, so this test loads its own file first and
    // does not depend on which tests ran before it.
    LoadCodeTables(kSmall);
    struct Case {
        const char16_t* code;
        const char16_t* display;
    } displays[] = {
        {u"11", u"ｱ"}, {u"12", u"ｲ"}, {u"13", u" "}, {u"14", u"ｴ"}, {u"15", u"ｵ"}, {u"16", u"A"}, {u"17", u"ﾞﾟ"},
    };
    // FreeMsgCharList is keyed by code and holds one display form per code; the expected vector
    // lists the codes in ascending order.
    EXPECT_EQ(Strings(FreeMsgCharList), (std::vector<std::u16string>{u"11", u"12", u"13", u"14", u"15", u"16", u"17"}));
    for (const auto& c : displays) EXPECT_EQ(Object(FreeMsgCharList, c.code), c.display) << ToUtf8(c.code);

    struct Char {
        const char16_t* ch;
        const char16_t* code;
    } chars[] = {
        {u"ｱ", u"11"}, {u"ア", u"11"}, {u"イ", u"12"}, {u"ｳ", u"13"}, {u"ｴ", u"14"}, {u"ｵ", u"15"}, {u"ﾞ", u"17"},
    };
    // FreeMsgCodeList is keyed the other way, by character, so ｱ and ア are two entries that share
    // code 11.
    EXPECT_EQ(FreeMsgCodeList.Count(), 7);
    for (const auto& c : chars) EXPECT_EQ(GetFreeMsgCode(c.ch), c.code) << ToUtf8(c.ch);
    // A value of two characters gives a display form only; keys that are not
    // two digits (1, 123, ab) are not codes.
    EXPECT_EQ(GetFreeMsgCode(u"A"), u"");
    EXPECT_EQ(GetFreeMsgCode(u"ｶ"), u"");
    EXPECT_EQ(GetFreeMsgCode(u"ｷ"), u"");
    EXPECT_EQ(GetFreeMsgCode(u"ｸ"), u"");
    // Case sensitivity is why A and a stay distinct: below, a finds 12 in the extended table while
    // A finds nothing there.
    EXPECT_TRUE(FreeMsgCodeList.Sorted());
    EXPECT_TRUE(FreeMsgCodeList.CaseSecsitive());

    EXPECT_EQ(Strings(ExtMsgCharList), (std::vector<std::u16string>{u"11", u"12"}));
    EXPECT_EQ(GetExtMsgCode(u"ァ"), u"11");
    EXPECT_EQ(GetExtMsgCode(u"a"), u"12");
    EXPECT_EQ(GetExtMsgCode(u"A"), u"");
}

// A load starts from empty tables instead of adding to them; without that, the fixture's count
// would stay above 100.
TEST(ReferenceCodeTables, ReloadReplacesTheTables) {
    LoadCodeTables(kShipped);
    ASSERT_GT(FreeMsgCodeList.Count(), 100);
    LoadCodeTables(kSmall);
    EXPECT_EQ(FreeMsgCodeList.Count(), 7);
    // The shipped table gives Z the code 66, as FreeTableFollowsThePagerLayout checks, so an empty
    // answer shows that no shipped entry outlived the reload.
    EXPECT_EQ(GetFreeMsgCode(u"Z"), u"");
}

// The three centre lists are parallel: the same names in the same order, with the user entry at
// index 0, so index i refers to the same centre in each list.
TEST(ReferenceCenters, TypeListV2ListAndDescriptions) {
    LoadCenterLists(kSmall, kTypeA);
    EXPECT_EQ(Strings(CenterCmdList), (std::vector<std::u16string>{kUserCenterName, u"センター１", u"センター２"}));
    // The user entry carries no procedure and, below, no description.
    EXPECT_EQ(CenterCmdList.ObjectString(0), u"");
    // The procedure is kept as the file writes it, including # and the D letters.
    EXPECT_EQ(CenterCmdList.ObjectString(1), u"0312345678D2D9#D8D7");
    // The v2 list has the same names but its own procedure for each centre, as the third centre
    // shows.
    EXPECT_EQ(Strings(CenterCmdListV2), Strings(CenterCmdList));
    EXPECT_EQ(CenterCmdListV2.ObjectString(2), u"0312345679D2D8");
    EXPECT_EQ(Strings(CenterHelpList), Strings(CenterCmdList));
    EXPECT_EQ(CenterHelpList.ObjectString(0), u"");
    EXPECT_EQ(CenterHelpList.ObjectString(1), u"一番目のセンター");
    // A centre without a description still gets an entry, here an empty string, which keeps the
    // lists aligned.
    EXPECT_EQ(CenterHelpList.ObjectString(2), u"");  // no description

    // Type D swaps the main and help lists for its own section, but the v2 list keeps its three
    // entries, one more than the type-D main list.
    LoadCenterLists(kSmall, kTypeD);
    EXPECT_EQ(Strings(CenterCmdList), (std::vector<std::u16string>{kUserCenterName, u"センターＤ"}));
    EXPECT_EQ(CenterCmdList.ObjectString(1), u"0398765432D1D9D8");
    EXPECT_EQ(CenterCmdListV2.Count(), 3);  // the v2 list is read for either type
    EXPECT_EQ(Strings(CenterHelpList), Strings(CenterCmdList));
    EXPECT_EQ(CenterHelpList.ObjectString(1), u"Ｄタイプのセンター");
}

// The file has only the type-A section and is loaded as type D; neither it nor a file that does
// not exist empties the lists, and each keeps just the user entry.
TEST(ReferenceCenters, MissingSectionsLeaveTheUserEntry) {
    TempDir dir;
    const std::string path = dir.File("DEFAULT.CFG");
    TempDir::WriteBytes(path, Sjis("[センター情報Ａ]\r\nＸ=123\r\n"));
    LoadCenterLists(path, kTypeD);
    EXPECT_EQ(Strings(CenterCmdList), std::vector<std::u16string>{kUserCenterName});
    EXPECT_EQ(Strings(CenterCmdListV2), std::vector<std::u16string>{kUserCenterName});
    EXPECT_EQ(Strings(CenterHelpList), std::vector<std::u16string>{kUserCenterName});
    LoadCenterLists(dir.File("nothing-here.CFG"), kTypeA);
    EXPECT_EQ(CenterCmdList.Count(), 1);
}

// Loaders called without a path read DEFAULT.CFG from ProgramFolder(), and the centre loader also
// uses CurrentType; both globals are saved here and restored before the checks.
TEST(ReferenceCenters, LoadersWithoutPathReadTheProgramFolder) {
    TempDir dir;
    TempDir::WriteBytes(dir.File("DEFAULT.CFG"), TempDir::ReadBytes(kSmall));
    const std::string before = ProgramFolder();
    SetProgramFolder(dir.Path());
    const int16_t type = CurrentType;
    CurrentType = kTypeA;
    // All four loaders run before the globals are put back, so the counts checked afterwards are
    // those of the fixture copied into the temporary folder.
    LoadCenterLists();
    LoadCodeTables();
    LoadNumberLists();
    LoadNgNumbers();
    CurrentType = type;
    SetProgramFolder(before);
    EXPECT_EQ(CenterCmdList.Count(), 3);
    EXPECT_EQ(FreeMsgCodeList.Count(), 7);
    EXPECT_EQ(TelNumInfoList.Count(), 2);
    EXPECT_EQ(NgNumberList.Count(), 2);
}

// TelNumInfoList maps a number prefix to a company key, and CompanyInfoList maps that key to a
// centre name; together they turn a number into a centre.
TEST(ReferenceNumbers, CarrierTablesAndBannedNumbers) {
    LoadNumberLists(kSmall);
    // Both a prefix and a longer prefix that starts with it are kept, the shorter one first in the
    // sorted list.
    EXPECT_EQ(Strings(TelNumInfoList), (std::vector<std::u16string>{u"090", u"0901"}));
    EXPECT_EQ(Object(TelNumInfoList, u"0901"), u"K2");
    EXPECT_EQ(Object(CompanyInfoList, u"K1"), u"センター２");
    EXPECT_TRUE(TelNumInfoList.Sorted());

    LoadNgNumbers(kSmall);
    EXPECT_EQ(Strings(NgNumberList), (std::vector<std::u16string>{u"110", u"119"}));  // values, sorted
    EXPECT_EQ(NgNumberList.IndexOf(u"a"), -1);
}

// Items are read as ITEM0, ITEM1, and so on, and reading stops at the first missing name, so ITEM3
// is left out of this list even though the file has it.
TEST(ReferenceMojiLimits, ItemsEndAtTheFirstMissingName) {
    const std::vector<MojiLimitItem> items = ReadMojiLimitItems(kSmall);
    ASSERT_EQ(items.size(), 2u);  // ITEM2 is missing, so ITEM3 is not reached
    EXPECT_EQ(items[0].Name, u"カナ英数");
    EXPECT_EQ(items[0].Help, u"カナと英数字");
    EXPECT_EQ(items[0].MaxFullWidth, 40);
    EXPECT_EQ(items[0].MaxHalfWidth, 40);
    EXPECT_TRUE(items[0].AllowFree);
    EXPECT_FALSE(items[0].AllowExt);
    EXPECT_FALSE(items[0].AllowKuten);
    EXPECT_EQ(items[1].MaxFullWidth, 25);
    EXPECT_EQ(items[1].MaxHalfWidth, 50);
    // Observed flag rules: a missing key gives true, and both 1 and -1 give true.
    EXPECT_TRUE(items[1].AllowFree);  // missing: default true
    EXPECT_TRUE(items[1].AllowExt);   // 1
    EXPECT_TRUE(items[1].AllowKuten); // -1

    // The help list read alongside the names follows the same item order, one text per item.
    EXPECT_EQ(LoadMojiLimitNames(kSmall), (std::vector<std::u16string>{u"カナ英数", u"漢字"}));
    EXPECT_EQ(Strings(MojiLimitHelpList), (std::vector<std::u16string>{u"カナと英数字", u"漢字も使えます"}));
}

// Settings is global, so it is copied first and restored at the end; without this, later tests
// would start from this test's limits.
TEST(ReferenceMojiLimits, ApplyStoresTheItemIntoSettings) {
    const DeviceSettings saved = Settings;
    // Resetting first means the values checked below come from LoadMojiLimits and not from an
    // earlier test.
    ResetSettings(Settings);
    EXPECT_EQ(LoadMojiLimits(kSmall).size(), 2u);  // selects and applies item 0
    EXPECT_EQ(Settings.MojiLimitNo, 0);
    EXPECT_EQ(Settings.MaxFullWidth, 40);
    EXPECT_EQ(Settings.MaxHalfWidth, 40);
    EXPECT_TRUE(Settings.AllowFree);
    EXPECT_FALSE(Settings.AllowKuten);

    ApplyMojiLimit(kSmall, 1);
    EXPECT_EQ(Settings.MojiLimitNo, 1);
    EXPECT_EQ(Settings.MaxFullWidth, 25);
    EXPECT_EQ(Settings.MaxHalfWidth, 50);
    EXPECT_TRUE(Settings.AllowExt);
    EXPECT_TRUE(Settings.AllowKuten);

    // Index 3 lies beyond the two-item list built above, yet ApplyMojiLimit reads it from the file
    // by number and stores what it finds, including a half-width limit of 0.
    ApplyMojiLimit(kSmall, 3);  // beyond the choice: read as the file has it
    EXPECT_EQ(Settings.MojiLimitNo, 3);
    EXPECT_EQ(Settings.MaxFullWidth, 10);
    EXPECT_EQ(Settings.MaxHalfWidth, 0);
    EXPECT_TRUE(Settings.AllowFree);
    EXPECT_FALSE(Settings.AllowExt);
    EXPECT_FALSE(Settings.AllowKuten);

    const DeviceSettings before = Settings;
    // With -1 nothing is written, not even MojiLimitNo, so Settings compares equal to the copy
    // taken just before.
    ApplyMojiLimit(kSmall, -1);  // nothing selected
    EXPECT_EQ(Settings, before);
    Settings = saved;
}

TEST(ReferenceMojiLimits, MalformedValuesGiveDefaults) {
    TempDir dir;
    const std::string path = dir.File("DEFAULT.CFG");
    // A name with none of the other keys filled in sensibly: letters, an oversized number, unknown
    // words and an empty value.
    TempDir::WriteBytes(path, Sjis("[文字数制限]\r\nITEM0=壊れた項目\r\n全角0=abc\r\n半角0=99999\r\n"
                                   "フリ0=maybe\r\n拡張0=yes\r\n区点0=\r\n"));
    // Per the checks, abc and 99999 both read as 0, maybe reads as true, yes and an empty value
    // read as false, and a missing help text reads as empty.
    const MojiLimitItem item = ReadMojiLimitItem(path, 0);
    EXPECT_EQ(item.Name, u"壊れた項目");
    EXPECT_EQ(item.Help, u"");
    EXPECT_EQ(item.MaxFullWidth, 0);
    EXPECT_EQ(item.MaxHalfWidth, 0);
    EXPECT_TRUE(item.AllowFree);
    EXPECT_FALSE(item.AllowExt);
    EXPECT_FALSE(item.AllowKuten);
}

// Only ITEM1 exists, so the read stops at the missing ITEM0: no items, an emptied help list, and
// Settings left equal to the freshly reset copy.
TEST(ReferenceMojiLimits, NoItemsLeaveSettingsAlone) {
    TempDir dir;
    const std::string path = dir.File("DEFAULT.CFG");
    TempDir::WriteBytes(path, Sjis("[文字数制限]\r\nITEM1=一番だけ\r\n"));
    const DeviceSettings saved = Settings;
    ResetSettings(Settings);
    const DeviceSettings fresh = Settings;
    EXPECT_TRUE(LoadMojiLimits(path).empty());
    EXPECT_EQ(MojiLimitHelpList.Count(), 0);
    EXPECT_EQ(Settings, fresh);
    Settings = saved;
}

// Content that is not as it should be loads by the rules, without a crash.
TEST(ReferenceBadInput, OddFilesLoadByTheRules) {
    TempDir dir;
    const std::string before = ProgramFolder();
    SetProgramFolder(dir.Path());  // the system log of a skipped line lands here
    const std::string path = dir.File("DEFAULT.CFG");
    // freeChars is checked against FreeMsgCodeList, which is keyed by character, and freeCodes
    // against FreeMsgCharList, which is keyed by code.
    struct Case {
        std::string bytes;
        int32_t freeChars;
        int32_t freeCodes;
    } cases[] = {
        {"", 0, 0},
        {Sjis("[フリーメッセージコード]\r\n11=\"\r\n12=\"\"\r\n13=\"\"\"\r\n14=\r\n"), 0, 4},
        {Sjis("[フリーメッセージコード]\r\n11=\"ｱ ｱｲ\"\r\n12=\"ｲ ｲｱ\"\r\n"), 4, 2},  // ｱ and ｲ under two codes
        {Sjis("[フリーメッセージコード]\r\n11=ｱ ｱ\r\n11=ｲ ｲ\r\n"), 2, 2},  // a key twice: its first value twice
        {Sjis("[フリーメッセージコード]\r\n11=\"ｱ ｱ\"\r\n12=") + "\x81\r\n", 1, 1},  // one line not code page 932
        {Sjis("11=ｱ ｱ\r\n[フリーメッセージコード\r\n12=ｲ ｲ\r\n"), 0, 0},  // no proper section line
        {Sjis("[フリーメッセージコード]\r\n 11=ｱ ｱ\r\n１１=ｲ ｲ\r\n"), 0, 0},
    };
    // Every loader reads each odd file in turn; the file has no centre section, so the centre list
    // stays at the user entry alone.
    for (const auto& c : cases) {
        TempDir::WriteBytes(path, c.bytes);
        LoadCodeTables(path);
        LoadCenterLists(path, kTypeA);
        LoadNumberLists(path);
        LoadNgNumbers(path);
        (void)ReadMojiLimitItems(path);
        EXPECT_EQ(FreeMsgCodeList.Count(), c.freeChars) << c.bytes;
        EXPECT_EQ(FreeMsgCharList.Count(), c.freeCodes) << c.bytes;
        EXPECT_EQ(CenterCmdList.Count(), 1);
        // Whatever the tables hold, encoding and its check agree.
        const std::u16string text = u"ｱｲA";
        // A full encoding is a four-character mode switch plus two digits per character, 4 + 2 × 3
        // = 10 for this text; CanEncodeMessage must be true exactly when the output reaches that
        // length, whatever the case's tables hold.
        EXPECT_EQ(CanEncodeMessage(text, true, false, false),
                  EncodeMessage(text, true, false, false).size() == 4 + 2 * text.size());
    }
    // ｱ listed under 11 and 12: either code, but the lookup answers.
    TempDir::WriteBytes(path, cases[2].bytes);
    LoadCodeTables(path);
    // With ｱ under both 11 and 12, the test requires only that the lookup returns one of the two
    // codes.
    const std::u16string code = GetFreeMsgCode(u"ｱ");
    EXPECT_TRUE(code == u"11" || code == u"12");
    SetProgramFolder(before);
}

// The system log as UTF-8 lines, without their time stamps.
std::vector<std::string> SysLogTexts(const TempDir& dir) {
    std::u16string text;
    // The log is written in code page 932, so it is decoded before being split on CRLF.
    DecodeCp932(TempDir::ReadBytes(dir.File("SYSTEM.LOG")), text);
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last CRLF is not returned, and each line loses its first 20 characters, the
    // time stamp and the space after it.
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        lines.push_back(ToUtf8(text.substr(start + 20, end - start - 20)));  // "yyyy/mm/dd hh:mm:ss "
    return lines;
}

TEST(ReferenceBadInput, ALineThatIsNotTextCostsThatLineOnlyAndIsLogged) {
    TempDir dir;
    const std::string before = ProgramFolder();
    SetProgramFolder(dir.Path());
    // The shipped file with a comment saved as UTF-8 inserted as line 2.
    const std::string shipped = TempDir::ReadBytes(kShipped);
    const size_t firstEnd = shipped.find("\r\n") + 2;
    const std::string path = dir.File("DEFAULT.CFG");
    TempDir::WriteBytes(path, shipped.substr(0, firstEnd) + "; 保存し直したコメント\r\n" + shipped.substr(firstEnd));

    LoadCodeTables(path);
    LoadCenterLists(path, kTypeA);
    LoadNgNumbers(path);
    const int32_t freeCodes = FreeMsgCodeList.Count();
    const std::vector<std::u16string> banned = Strings(NgNumberList);
    const int32_t centres = CenterCmdList.Count();
    // Reloading the unaltered file gives a baseline; equal counts show that the bad line cost
    // nothing beyond itself.
    LoadCodeTables(kShipped);
    LoadCenterLists(kShipped, kTypeA);
    LoadNgNumbers(kShipped);
    EXPECT_EQ(freeCodes, FreeMsgCodeList.Count());
    EXPECT_EQ(banned, Strings(NgNumberList));
    EXPECT_EQ(centres, CenterCmdList.Count());
    // The file still passes the check as a whole, since skipping one comment line leaves its
    // tables in place.
    EXPECT_EQ(CheckReferenceFile(path), ReferenceFileProblem::None);

    // One log line for the one bad line, however many loaders read the file.
    EXPECT_EQ(SysLogTexts(dir), std::vector<std::string>{
                                    path + " 2行目：文字コードがShift-JISではないため、この行を読み飛ばしました。"});

    // Many bad lines: five named, the rest counted, still once.
    std::string many;
    for (int i = 0; i < 8; ++i) many += "; コメント\r\n";
    TempDir::WriteBytes(path, many + shipped);
    LoadCodeTables(path);
    LoadNgNumbers(path);
    const std::vector<std::string> log = SysLogTexts(dir);
    ASSERT_EQ(log.size(), 1u + 6u);
    EXPECT_EQ(log[1], path + " 1行目：文字コードがShift-JISではないため、この行を読み飛ばしました。");
    EXPECT_EQ(log[5], path + " 5行目：文字コードがShift-JISではないため、この行を読み飛ばしました。");
    EXPECT_EQ(log[6], path + " ほか3行も同じ理由で読み飛ばしました。");
    SetProgramFolder(before);
}

TEST(ReferenceBadInput, FilesUnfitToWorkWithAreNamedWithTheirFault) {
    TempDir dir;
    const std::string before = ProgramFolder();
    SetProgramFolder(dir.Path());
    const std::string shipped = TempDir::ReadBytes(kShipped);
    std::u16string text;
    ASSERT_TRUE(DecodeCp932(shipped, text));
    const std::string fifo = dir.File("fifo.cfg");
    // A FIFO exists on disk but is not a regular file; the check must return with Unreadable for
    // it, as it does for a folder.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string bytes;  // written unless the file is the FIFO or missing
        ReferenceFileProblem problem;
    } cases[] = {
        {"shipped.cfg", shipped, ReferenceFileProblem::None},
        {"missing.cfg", "", ReferenceFileProblem::Missing},
        {"empty.cfg", "", ReferenceFileProblem::Empty},
        {"utf8.cfg", ToUtf8(text), ReferenceFileProblem::NoCodeTable},
        {"banned-only.cfg", Sjis("[登録不可番号]\r\na=110\r\n"), ReferenceFileProblem::NoCodeTable},
        {"no-banned.cfg", Sjis("[フリーメッセージコード]\r\n11=ｱ ｱ\r\n"), ReferenceFileProblem::NoNgNumbers},
        {"fifo.cfg", "", ReferenceFileProblem::Unreadable},
        {"folder", "", ReferenceFileProblem::Unreadable},
    };
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder")));
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        // Only the regular-file cases are written; the missing file is never created, and the FIFO
        // and the folder are made separately.
        if (std::string(c.name) != "missing.cfg" && std::string(c.name) != "fifo.cfg" &&
            std::string(c.name) != "folder")
            TempDir::WriteBytes(path, c.bytes);
        EXPECT_EQ(CheckReferenceFile(path), c.problem) << c.name;
        // The report for any problem names the file's path, and the report for None is empty.
        const std::u16string report = ReferenceProblemText(path, c.problem);
        if (c.problem == ReferenceFileProblem::None) {
            EXPECT_TRUE(report.empty());
        } else {
            EXPECT_NE(report.find(FromUtf8(path)), std::u16string::npos) << c.name;
        }
    }
    // The exact wording for one problem, with the path inserted as given.
    EXPECT_EQ(ReferenceProblemText("/x/DEFAULT.CFG", ReferenceFileProblem::NoNgNumbers),
              u"コード変換用ファイル /x/DEFAULT.CFG に登録不可番号がありません。");
    SetProgramFolder(before);
}

// The file shipped beside the program.
class ShippedFile : public ::testing::Test {
protected:
    // The tables are loaded once for the whole suite; the centre test below loads its own centre
    // lists and leaves these tables alone.
    static void SetUpTestSuite() {
        LoadCodeTables(kShipped);
        LoadNumberLists(kShipped);
        LoadNgNumbers(kShipped);
    }
};

TEST_F(ShippedFile, IsCodePage932WithCrLf) {
    const std::string bytes = TempDir::ReadBytes(kShipped);
    ASSERT_FALSE(bytes.empty());
    std::u16string text;
    ASSERT_TRUE(DecodeCp932(bytes, text));
    // Every LF must follow a CR; a lone LF would make the line endings of the file inconsistent.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // The file ends in CRLF, so its last line is complete too.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // The copy beside the executables is the same file.
    EXPECT_EQ(TempDir::ReadBytes(std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG"), bytes);
}

TEST_F(ShippedFile, FreeTableFollowsThePagerLayout) {
    // Exactly 100 codes, and each key is checked below to be two digits.
    EXPECT_EQ(FreeMsgCharList.Count(), 100);
    for (int32_t i = 0; i < FreeMsgCharList.Count(); ++i) {
        const std::u16string code = FreeMsgCharList.Strings(i);
        EXPECT_TRUE(code.size() == 2 && IsAllDigits(code)) << ToUtf8(code);
    }
    // Each row gives the codes of up to five kana in half-width, katakana and hiragana form; the
    // loop runs only over the half-width string, so empty code slots in the ya and wa rows are
    // never read.
    struct Row {
        const char16_t* codes[5];
        const char16_t* halfKana;
        const char16_t* katakana;
        const char16_t* hiragana;
    } rows[] = {
        {{u"11", u"12", u"13", u"14", u"15"}, u"ｱｲｳｴｵ", u"アイウエオ", u"あいうえお"},
        {{u"21", u"22", u"23", u"24", u"25"}, u"ｶｷｸｹｺ", u"カキクケコ", u"かきくけこ"},
        {{u"31", u"32", u"33", u"34", u"35"}, u"ｻｼｽｾｿ", u"サシスセソ", u"さしすせそ"},
        {{u"41", u"42", u"43", u"44", u"45"}, u"ﾀﾁﾂﾃﾄ", u"タチツテト", u"たちつてと"},
        {{u"51", u"52", u"53", u"54", u"55"}, u"ﾅﾆﾇﾈﾉ", u"ナニヌネノ", u"なにぬねの"},
        {{u"61", u"62", u"63", u"64", u"65"}, u"ﾊﾋﾌﾍﾎ", u"ハヒフヘホ", u"はひふへほ"},
        {{u"71", u"72", u"73", u"74", u"75"}, u"ﾏﾐﾑﾒﾓ", u"マミムメモ", u"まみむめも"},
        {{u"81", u"83", u"85", u"", u""}, u"ﾔﾕﾖ", u"ヤユヨ", u"やゆよ"},
        {{u"91", u"92", u"93", u"94", u"95"}, u"ﾗﾘﾙﾚﾛ", u"ラリルレロ", u"らりるれろ"},
        {{u"01", u"02", u"03", u"", u""}, u"ﾜｦﾝ", u"ワヲン", u"わをん"},
    };
    for (const auto& r : rows) {
        const std::u16string half = r.halfKana;
        for (size_t k = 0; k < half.size(); ++k) {
            std::u16string display;
            // The display form of a half-width kana is that kana itself.
            EXPECT_EQ(GetFreeMsgCode(half.substr(k, 1), display), r.codes[k]) << ToUtf8(half.substr(k, 1));
            EXPECT_EQ(display, half.substr(k, 1));
            EXPECT_EQ(GetFreeMsgCode(std::u16string_view(r.katakana).substr(k, 1)), r.codes[k]);
            EXPECT_EQ(GetFreeMsgCode(std::u16string_view(r.hiragana).substr(k, 1)), r.codes[k]);
        }
    }
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Letters run down the rows, columns 6, 7, 8, 9 and 0: A to E get 16, 17, 18, 19, 10, F starts
    // the next row at 26, and Z ends at 66. Full-width letters, u'Ａ' + k, get the same codes.
    const char16_t* letterCodes[] = {u"16", u"17", u"18", u"19", u"10", u"26", u"27", u"28", u"29", u"20",
                                     u"36", u"37", u"38", u"39", u"30", u"46", u"47", u"48", u"49", u"40",
                                     u"56", u"57", u"58", u"59", u"50", u"66"};
    for (size_t k = 0; k < letters.size(); ++k) {
        EXPECT_EQ(GetFreeMsgCode(letters.substr(k, 1)), letterCodes[k]);
        EXPECT_EQ(GetFreeMsgCode(std::u16string(1, static_cast<char16_t>(u'Ａ' + k))), letterCodes[k]);
    }
    // Digit d maps to digitCodes[d]: 0 is 00, 1 is 96, 5 is 90 and 9 is 09, for both ASCII and
    // full-width digits.
    const char16_t* digitCodes[] = {u"00", u"96", u"97", u"98", u"99", u"90", u"06", u"07", u"08", u"09"};
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(GetFreeMsgCode(std::u16string(1, static_cast<char16_t>(u'0' + d))), digitCodes[d]);
        EXPECT_EQ(GetFreeMsgCode(std::u16string(1, static_cast<char16_t>(u'０' + d))), digitCodes[d]);
    }
    EXPECT_EQ(GetFreeMsgCode(u"ﾞ"), u"04");
    EXPECT_EQ(GetFreeMsgCode(u"ﾟ"), u"05");
    EXPECT_EQ(GetFreeMsgCode(u" "), u"88");
    EXPECT_EQ(GetFreeMsgCode(u"a"), u"");  // lower case is in the extended table
}

TEST_F(ShippedFile, ExtendedTableHasSmallKanaLowerCaseAndSigns) {
    // Every lower-case letter has an extended code, the counterpart of the free table's lack of
    // them.
    for (char16_t c = u'a'; c <= u'z'; ++c) EXPECT_NE(GetExtMsgCode(std::u16string(1, c)), u"") << char(c);
    for (char16_t c : std::u16string(u"ｧｨｩｪｫｬｭｮｯァィゥェォャュョッぁぃぅぇぉゃゅょっ､｡｢｣･、。「」・@+=%"))
        EXPECT_NE(GetExtMsgCode(std::u16string(1, c)), u"") << ToUtf8(std::u16string(1, c));
    // Each extended code key is made of digits only.
    for (int32_t i = 0; i < ExtMsgCharList.Count(); ++i) EXPECT_TRUE(IsAllDigits(ExtMsgCharList.Strings(i)));
}

TEST_F(ShippedFile, NoCharacterIsListedTwiceInATable) {
    for (const CStringList* list : {&FreeMsgCodeList, &ExtMsgCodeList}) {
        std::set<std::u16string> seen;
        for (int32_t i = 0; i < list->Count(); ++i)
            EXPECT_TRUE(seen.insert(list->Strings(i)).second) << ToUtf8(list->Strings(i));
        // Every character of a table is one of code page 932.
        for (const std::u16string& s : seen) EXPECT_GE(Cp932Code(s[0]), 0) << ToUtf8(s);
    }
}

TEST_F(ShippedFile, CentresOfBothTypesMatchAcrossLists) {
    LoadCenterLists(kShipped, kTypeA);
    const std::vector<std::u16string> names = Strings(CenterCmdList);
    ASSERT_GE(names.size(), 4u);
    // The v2 list must name the same centres in the same order, or the parallel indexing below
    // would pair the wrong procedures.
    EXPECT_EQ(Strings(CenterCmdListV2), names);  // same centres, same order
    const auto validProcedure = [](const std::u16string& p) {
        // A procedure is at most 50 characters, drawn only from digits, *, #, the comma, D and E.
        if (p.size() > 50) return false;
        for (char16_t c : p)
            if (std::u16string_view(u"0123456789*#,DE").find(c) == std::u16string_view::npos) return false;
        return true;
    };
    // The loop starts at 1 to skip the user entry, whose procedure and description are empty.
    for (int32_t i = 1; i < CenterCmdList.Count(); ++i) {
        EXPECT_TRUE(validProcedure(CenterCmdList.ObjectString(i))) << i;
        EXPECT_TRUE(validProcedure(CenterCmdListV2.ObjectString(i))) << i;
        EXPECT_NE(CenterCmdList.ObjectString(i), CenterCmdListV2.ObjectString(i)) << i;
        EXPECT_NE(CenterHelpList.ObjectString(i), u"") << i;
    }
    LoadCenterLists(kShipped, kTypeD);
    EXPECT_GE(CenterCmdList.Count(), 4);
    for (int32_t i = 1; i < CenterCmdList.Count(); ++i) {
        EXPECT_TRUE(validProcedure(CenterCmdList.ObjectString(i))) << i;
        EXPECT_NE(CenterHelpList.ObjectString(i), u"") << i;
    }
    // Every carrier guess ends at a centre of the lists.
    LoadCenterLists(kShipped, kTypeA);
    ASSERT_GT(TelNumInfoList.Count(), 0);
    for (int32_t i = 0; i < TelNumInfoList.Count(); ++i) {
        EXPECT_TRUE(IsAllDigits(TelNumInfoList.Strings(i)));
        const std::u16string centre = Object(CompanyInfoList, TelNumInfoList.ObjectString(i));
        // Greater than 0 and not just 0 or more, so a carrier can never resolve to the user entry
        // at index 0.
        EXPECT_GT(CenterCmdList.IndexOf(centre), 0) << ToUtf8(centre);
    }
}

TEST_F(ShippedFile, EmergencyNumbersAreBanned) {
    for (const char16_t* n : {u"110", u"119", u"118", u"117", u"177", u"104"})
        EXPECT_GE(NgNumberList.IndexOf(n), 0) << ToUtf8(n);
    // An ordinary number must not be banned, so the list is not simply matching every number.
    EXPECT_EQ(NgNumberList.IndexOf(u"0312345678"), -1);
}

TEST_F(ShippedFile, CharacterLimitItemsCoverKanaAndKanji) {
    const std::vector<MojiLimitItem> items = ReadMojiLimitItems(kShipped);
    ASSERT_GE(items.size(), 2u);
    bool kanaOnly = false, kanji = false;
    for (const MojiLimitItem& item : items) {
        EXPECT_FALSE(item.Help.empty());
        EXPECT_GT(item.MaxHalfWidth, 0);
        // Full-width limits never exceed half-width limits, consistent with a double-byte
        // character counting twice.
        EXPECT_LE(item.MaxFullWidth, item.MaxHalfWidth);
        // At least one item allows free codes without kuten (kana only), and at least one allows
        // kuten (kanji).
        kanaOnly |= item.AllowFree && !item.AllowKuten;
        kanji |= item.AllowKuten;
    }
    EXPECT_TRUE(kanaOnly);
    EXPECT_TRUE(kanji);
    // Item 0 is what new settings start with.
    DeviceSettings fresh;
    ResetSettings(fresh);
    // Item 0 must equal the defaults that ResetSettings gives new settings, field by field.
    EXPECT_EQ(items[0].MaxFullWidth, fresh.MaxFullWidth);
    EXPECT_EQ(items[0].MaxHalfWidth, fresh.MaxHalfWidth);
    EXPECT_EQ(items[0].AllowFree, fresh.AllowFree);
    EXPECT_EQ(items[0].AllowExt, fresh.AllowExt);
    EXPECT_EQ(items[0].AllowKuten, fresh.AllowKuten);
}

}  // namespace
}  // namespace du21r
