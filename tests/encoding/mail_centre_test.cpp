// Mail-centre procedures: explanation of the command language, the OK and
// outside-line rules of the dialog, the centre a destination's dialog opens on,
// and what closing the dialog stores.
#include "encoding/mail_centre.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

using Lines = std::vector<std::u16string>;

std::string Show(const std::u16string& text) { return ToUtf8(text); }

// ---- Explanation of a procedure ----

struct ExplainCase {
    std::u16string procedure;
    Lines lines;
};

void PrintTo(const ExplainCase& c, std::ostream* os) { *os << Show(c.procedure); }

class ExplainTest : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ExplainTest, ExplainsOneLinePerAction) {
    const ExplainCase& c = GetParam();
    EXPECT_EQ(ExplainProcedure(c.procedure), c.lines) << Show(c.procedure);
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, ExplainTest,
    ::testing::Values(
        ExplainCase{u"1234D2D2D8D7", {u"1234をダイヤル", u"20秒待つ", u"メッセージ送信", u"強制切断"}},
        ExplainCase{u"D0D0D0", {u"3秒待つ"}},
        // D3 is no command: it is passed over and the dial run goes on.
        ExplainCase{u"12D34", {u"124をダイヤル"}},
        ExplainCase{u"", {}},
        ExplainCase{u"0570,,123D1D9D0D8D7",
                    {u"0570,,123をダイヤル", u"5秒待つ", u"通報先電話番号送信", u"1秒待つ", u"メッセージ送信",
                     u"強制切断"}},
        // A wait is closed by the next dial character, a run by the next wait.
        ExplainCase{u"D112D0#*", {u"5秒待つ", u"12をダイヤル", u"1秒待つ", u"#*をダイヤル"}},
        // Pending wait and pending run are both written out at the end.
        ExplainCase{u"#*9D0", {u"#*9をダイヤル", u"1秒待つ"}},
        ExplainCase{u"9D2D1D0", {u"9をダイヤル", u"16秒待つ"}},
        // A lone D at the end, E and foreign characters produce nothing.
        ExplainCase{u"12D", {u"12をダイヤル"}},
        ExplainCase{u"1E2X3", {u"123をダイヤル"}},
        ExplainCase{u"d8", {u"8をダイヤル"}},
        // D takes the next character with it, even another D.
        ExplainCase{u"DD8", {u"8をダイヤル"}},
        // F ends the procedure.
        ExplainCase{u"12F34D8", {u"12をダイヤル"}},
        ExplainCase{u"D1F", {u"5秒待つ"}},
        ExplainCase{u"D9D9", {u"通報先電話番号送信", u"通報先電話番号送信"}}));

TEST(ParseProcedureTest, BuildsActionLettersWithArguments) {
    const CStringList actions = ParseProcedure(u"0570D2D1D9D8D7E");
    std::vector<std::u16string> strings;
    for (int32_t i = 0; i < actions.Count(); ++i) strings.push_back(actions.Strings(i));
    EXPECT_EQ(strings, (Lines{u"A0570", u"T15", u"S", u"M", u"F"}));
}

TEST(ExplainActionTest, UnknownActionHasNoLine) {
    EXPECT_EQ(ExplainAction(u""), u"");
    EXPECT_EQ(ExplainAction(u"X12"), u"");
    EXPECT_EQ(ExplainAction(u"T7"), u"7秒待つ");
}

TEST(LanguageSummaryTest, ListsEveryCommandInOrder) {
    EXPECT_EQ(LanguageSummaryLines(),
              (Lines{u"0～9*#…文字そのものをダイヤルします.", u",…0.5秒待ちます.", u"D0…1秒待ちます.",
                     u"D1…5秒待ちます.", u"D2…10秒待ちます.", u"D7…強制切断.", u"D8…メッセージを送信します.",
                     u"D9…通報先電話番号を送信します."}));
    EXPECT_EQ(CenterChoiceTip(),
              u"携帯メールセンターを選択します。「ユーザー設定」を選ぶとメールセンターへの送信手順を編集できます。");
}

// ---- Rules of the dialog on hand-made lists ----

struct Lists {
    CStringList centres;
    CStringList help;
    Lists() {
        centres.AddObject(u"(ユーザー設定)", std::u16string());
        centres.AddObject(u"Ａセンター", std::u16string(u"0570111111D2D8D7"));
        centres.AddObject(u"Ｃセンター", std::u16string(u"D9D2D8D7"));
        centres.AddObject(u"Ｚセンター", std::u16string(u"0570999999D8"));
        help.AddObject(u"(ユーザー設定)", std::u16string());
        help.AddObject(u"Ａセンター", std::u16string(u"Ａの説明"));
        help.AddObject(u"Ｃセンター", std::u16string(u"Ｃの説明"));
    }
};

struct OkCase {
    std::u16string procedure;
    bool ok;
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << Show(c.procedure); }

class OkRuleTest : public ::testing::TestWithParam<OkCase> {};

TEST_P(OkRuleTest, OkNeedsValidCharactersAndAtMostFifty) {
    Lists lists;
    MailCentreEditor editor(lists.centres, lists.help, kTypeA);
    editor.Init(0);
    editor.EditProcedure(GetParam().procedure);
    EXPECT_EQ(editor.OkEnabled(), GetParam().ok) << Show(GetParam().procedure);
    EXPECT_EQ(editor.CmdLabelRed(), !GetParam().ok);
    EXPECT_EQ(IsValidProcedure(GetParam().procedure), GetParam().ok || GetParam().procedure.size() > 50);
}

INSTANTIATE_TEST_SUITE_P(Procedures, OkRuleTest,
                         ::testing::Values(OkCase{u"", true}, OkCase{std::u16string(50, u'1'), true},
                                           OkCase{std::u16string(51, u'1'), false},
                                           OkCase{std::u16string(u"0570D2E#*,") + std::u16string(40, u'D'), true},
                                           OkCase{u"X", false}, OkCase{u"12F", false}, OkCase{u"d8", false},
                                           OkCase{u"１２", false}, OkCase{u"03-1234", false},
                                           OkCase{u"0,,0570E#*D2D8D7", true}));

TEST(MailCentreEditorTest, OnlyTheUserEntryIsEditable) {
    Lists lists;
    MailCentreEditor editor(lists.centres, lists.help, kTypeA);
    for (int32_t i = 0; i < lists.centres.Count(); ++i) {
        editor.SelectCenter(i);
        EXPECT_EQ(editor.ProcedureEditable(), i == 0) << i;
    }
}

TEST(MailCentreEditorTest, EditingChangesTheSelectedEntryInPlace) {
    Lists lists;
    MailCentreEditor editor(lists.centres, lists.help, kTypeA);
    editor.Init(0);
    editor.EditProcedure(u"0312345678D8");
    EXPECT_EQ(lists.centres.ObjectString(0), u"0312345678D8");
    editor.SelectCenter(1);
    EXPECT_EQ(editor.Procedure(), u"0570111111D2D8D7");
    editor.SelectCenter(0);
    EXPECT_EQ(editor.Procedure(), u"0312345678D8");
    EXPECT_EQ(editor.CommandLines(), (Lines{u"0312345678をダイヤル", u"メッセージ送信"}));
}

TEST(MailCentreEditorTest, OuterNeedsTypeAAndNoLeadingD9) {
    struct Case {
        int16_t type;
        int32_t entry;
        std::u16string procedure;  // typed into entry 0 when entry is 0
        bool enabled;
    };
    const Case cases[] = {
        {kTypeA, 1, u"", true},           {kTypeA, 2, u"", false},  // Ｃ begins with D9
        {kTypeA, 0, u"", true},           {kTypeA, 0, u"D9", false},
        {kTypeA, 0, u"1D9", true},        {kTypeA, 0, u"D", true},
        {kTypeD, 1, u"", false},          {kTypeD, 0, u"", false},
        {kTypeD, 0, u"0570D8", false},    {kTypeD, 3, u"", false},
    };
    for (const Case& c : cases) {
        Lists lists;
        MailCentreEditor editor(lists.centres, lists.help, c.type);
        editor.Init(c.entry);
        if (c.entry == 0) editor.EditProcedure(c.procedure);
        EXPECT_EQ(editor.OuterEnabled(), c.enabled) << c.type << " " << c.entry << " " << Show(c.procedure);
    }
}

TEST(MailCentreEditorTest, DescriptionFollowsTheSelectedCentre) {
    Lists lists;
    MailCentreEditor editor(lists.centres, lists.help, kTypeA);
    editor.Init(2);
    EXPECT_EQ(editor.CenterInfo(), u"Ｃの説明");
    editor.SelectCenter(1);
    EXPECT_EQ(editor.CenterInfo(), u"Ａの説明");
    // A centre the description list does not know shows no description rather
    // than the one of the centre selected before.
    editor.SelectCenter(3);
    EXPECT_EQ(editor.CenterInfo(), u"");
}

TEST(MailCentreEditorTest, InitClearsResultAndOkTakesTheSelectedProcedure) {
    Lists lists;
    MailCentreEditor editor(lists.centres, lists.help, kTypeA);
    editor.Init(1);
    EXPECT_FALSE(editor.Result());
    editor.SelectCenter(2);
    editor.Ok();
    EXPECT_TRUE(editor.Result());
    EXPECT_EQ(editor.UserCmdString(), u"D9D2D8D7");
    editor.Init(1);
    EXPECT_FALSE(editor.Result());
}

TEST(MailCentreEditorTest, PositionOutsideTheListSelectsTheUserEntry) {
    Lists lists;
    MailCentreEditor editor(lists.centres, lists.help, kTypeA);
    editor.Init(99);
    EXPECT_EQ(editor.Selected(), 0);
    editor.Init(-1);
    EXPECT_EQ(editor.Selected(), 0);
    editor.SelectCenter(4);  // not in the list: the selection stays
    EXPECT_EQ(editor.Selected(), 0);
}

TEST(MailCentreEditorTest, EmptyListHasNoSelectionAndAnEmptyProcedure) {
    CStringList centres;
    CStringList help;
    MailCentreEditor editor(centres, help, kTypeA);
    editor.Init(0);
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.ProcedureEditable());
    EXPECT_EQ(editor.Procedure(), u"");
    editor.EditProcedure(u"123");
    EXPECT_EQ(centres.Count(), 0);
    EXPECT_TRUE(editor.CenterNames().empty());
}

// ---- Initial centre and closing, on the reference file ----

class CentreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::TempDir::WriteBytes(dir_.File("DEFAULT.CFG"),
                                  test::TempDir::ReadBytes(std::string(DU21R_TEST_DATA_DIR) +
                                                           "/encoding/mail_centre.CFG"));
        SetProgramFolder(dir_.Path());
        Settings = DeviceSettings{};
        DeviceVersion = 300;
        UseType(kTypeA);
        LoadNumberLists();
    }
    void TearDown() override { SetProgramFolder(""); }

    static void UseType(int16_t type) {
        CurrentType = type;
        LoadCenterLists();
    }

    test::TempDir dir_;
};

TEST_F(CentreFileTest, ListsComeFromTheFile) {
    ASSERT_EQ(CurrentCenterList().Count(), 5);
    EXPECT_EQ(CurrentCenterList().Strings(0), u"(ユーザー設定)");
    EXPECT_EQ(CurrentCenterList().Strings(3), u"Ｃセンター");
}

struct GuessCase {
    int16_t type;
    std::u16string telNum;
    std::u16string centerNumber;
    int32_t selection;
};

void PrintTo(const GuessCase& c, std::ostream* os) {
    *os << c.type << " " << Show(c.telNum) << " / " << Show(c.centerNumber);
}

class InitialCentreTest : public CentreFileTest, public ::testing::WithParamInterface<GuessCase> {};

TEST_P(InitialCentreTest, OpensOnTheDestinationsCentre) {
    const GuessCase& c = GetParam();
    UseType(c.type);
    Settings.TelNum[4] = c.telNum;
    Settings.CenterNumber[4] = c.centerNumber;
    EXPECT_EQ(ChooseInitialCenter(4), c.selection) << Show(c.telNum) << " / " << Show(c.centerNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, InitialCentreTest,
    ::testing::Values(
        // Guessed from the number: longest listed prefix wins.
        GuessCase{kTypeA, u"09098765432", u"", 3},  // 090 → K1 → Ｃセンター, the third centre
        GuessCase{kTypeA, u"09012345678", u"", 1},  // 0901 → K2 → Ａセンター
        GuessCase{kTypeA, u"090", u"", 3},
        GuessCase{kTypeA, u"09", u"", 0},
        GuessCase{kTypeA, u"*0901#", u"", 1},       // only the digits count
        // The first listed prefix ends the search even when it leads nowhere.
        GuessCase{kTypeA, u"08012345678", u"", 0},  // 0801: carrier not in 会社情報
        GuessCase{kTypeA, u"07012345678", u"", 0},  // 0701: carrier's centre not in the list
        GuessCase{kTypeA, u"08023456789", u"", 3},  // 080 → K1
        GuessCase{kTypeA, u"0312345678", u"", 0},   // no listed prefix
        GuessCase{kTypeA, u"0,,09012345678", u"", 0},  // the outside-line digit is part of the number
        GuessCase{kTypeD, u"09098765432", u"", 0},  // Ｃセンター is no D-type centre
        GuessCase{kTypeD, u"0120123456", u"", 1},   // 0120 → K4 → Ｐセンター
        // Not a dial string: the procedure decides.
        GuessCase{kTypeA, u"090-1234-5678", u"", 0},
        GuessCase{kTypeA, u"", u"", 0},
        // A procedure set: the first listed centre with exactly that procedure.
        GuessCase{kTypeA, u"09098765432", u"0570222222,,D1D9D0D8D7", 2},
        GuessCase{kTypeA, u"", u"0570111111D2D8D7", 1},   // Ｅセンター repeats it; the first wins
        GuessCase{kTypeA, u"09098765432", u"0570111111d2d8d7", 0},  // exact comparison
        GuessCase{kTypeA, u"09098765432", u"12345", 0},
        GuessCase{kTypeD, u"", u"0570444444D8D7", 2}));

TEST_F(CentreFileTest, OwnProcedureBecomesTheUserEntry) {
    Settings.TelNum[2] = u"09098765432";
    Settings.CenterNumber[2] = u"0312345678D2D8";
    EXPECT_EQ(ChooseInitialCenter(2), 0);
    EXPECT_EQ(CurrentCenterList().ObjectString(0), u"0312345678D2D8");
}

TEST_F(CentreFileTest, GuessLeavesTheUserEntryEmpty) {
    Settings.TelNum[1] = u"09098765432";
    EXPECT_EQ(ChooseInitialCenter(1), 3);
    EXPECT_EQ(CurrentCenterList().ObjectString(0), u"");
}

TEST_F(CentreFileTest, OldATypeDeviceUsesTheV2Procedures) {
    DeviceVersion = 299;
    Settings.CenterNumber[6] = u"0570222222,,D0D9D8D7";
    EXPECT_EQ(ChooseInitialCenter(6), 2);
    Settings.CenterNumber[6] = u"0570222222,,D1D9D0D8D7";  // the procedure of new devices
    EXPECT_EQ(ChooseInitialCenter(6), 0);
}

TEST_F(CentreFileTest, DestinationOutsideTheRangeChoosesTheUserEntry) {
    EXPECT_EQ(ChooseInitialCenter(0), 0);
    EXPECT_EQ(ChooseInitialCenter(7), 0);
}

TEST_F(CentreFileTest, OkStoresTheProcedureAndClosingReloadsTheLists) {
    Settings.CenterNumber[3] = u"0570111111D2D8D7";
    const int32_t selection = ChooseInitialCenter(3);
    MailCentreEditor editor;
    editor.Init(selection);
    editor.SelectCenter(0);
    editor.EditProcedure(u"0312345678D2D8D7");
    editor.Ok();
    FinishCenterEdit(3, editor.Result(), editor.UserCmdString());
    EXPECT_EQ(Settings.CenterNumber[3], u"0312345678D2D8D7");
    EXPECT_EQ(CurrentCenterList().ObjectString(0), u"");
    EXPECT_EQ(FindCenterIndex(CurrentCenterList(), Settings.CenterNumber[3]), 0);
}

TEST_F(CentreFileTest, CancelKeepsTheProcedureAndUndoesEditsOfTheList) {
    Settings.CenterNumber[5] = u"D9D2D8D7";
    const int32_t selection = ChooseInitialCenter(5);
    ASSERT_EQ(selection, 3);
    MailCentreEditor editor;
    editor.Init(selection);
    // What the outside-line choice does: the listed centre's procedure changes in place.
    editor.EditProcedure(u"0,,D9D2D8D7");
    EXPECT_EQ(CurrentCenterList().ObjectString(3), u"0,,D9D2D8D7");
    FinishCenterEdit(5, editor.Result(), editor.UserCmdString());
    EXPECT_EQ(Settings.CenterNumber[5], u"D9D2D8D7");
    EXPECT_EQ(CurrentCenterList().ObjectString(3), u"D9D2D8D7");
}

TEST_F(CentreFileTest, DescriptionsComeFromTheFile) {
    MailCentreEditor editor;
    const struct {
        int32_t entry;
        std::u16string info;
    } cases[] = {{0, u"手順を直接入力します。"}, {1, u"Ａセンターの説明です。"}, {2, u""}, {3, u"Ｃセンターの説明です。"}};
    editor.Init(0);
    for (const auto& c : cases) {
        editor.SelectCenter(c.entry);
        EXPECT_EQ(editor.CenterInfo(), c.info) << c.entry;
    }
}

}  // namespace
}  // namespace du21r
