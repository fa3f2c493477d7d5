// Fixed texts of the main window, its tool tips, the test messages and the
// outside-line prefix.
#include <gtest/gtest.h>

#include <set>

#include "core/device_settings.h"
#include "editor/field_help.h"
#include "editor/main_window_texts.h"
#include "editor/outside_line.h"
#include "editor/test_messages.h"

namespace du21r {
namespace {

// Tests that the main window's fixed texts come out exactly: the window title, the version label,
// the start text, captions of the control arrays, the help text of each control, the test messages
// and the outside-line prefix on a phone number. Each text function is called directly and
// compared with a literal. The test messages depend on the global CurrentType and Settings, so
// their fixture sets both before each case and clears the type afterwards. The outside-line tests
// run a table of numbers through ApplyOutsideLinePrefix and check how each button index maps to an
// outer number and a caption.
TEST(WindowTexts, TitleNamesTypeAndFile) {
    EXPECT_EQ(WindowTitle(kTypeA, ""), u"(無題) - 非常通報装置 Sentovarin 21NAの設定(アナログ回線タイプ)");
    EXPECT_EQ(WindowTitle(kTypeD, ""), u"(無題) - 非常通報装置 Sentovarin 21NDの設定(デジタル回線タイプ)");
    EXPECT_EQ(WindowTitle(kTypeD, "/home/u/設定.INI"),
              u"/home/u/設定.INI - 非常通報装置 Sentovarin 21NDの設定(デジタル回線タイプ)");
}

TEST(WindowTexts, VersionLabel) {
    EXPECT_EQ(VersionLabelText(u""), u"本体バージョン ?\?\?/?\?\?");
    EXPECT_EQ(VersionLabelText(u"3.12/305"), u"本体バージョン 3.12/305");
}

TEST(WindowTexts, StartTextLines) {
    // The start text is one string whose lines are joined by CR LF pairs.
    const std::u16string t = StartText();
    EXPECT_EQ(t.substr(0, 10), u"このプログラムでは、");
    EXPECT_NE(
        t.find(u"(Sentovarin 21V)の動作設定を行います。設定の前に、Sentovarin 21V 本体、ＡＣアダプター"),
        std::u16string::npos);
    EXPECT_NE(t.find(u"\r\n　　　　　　２．画面上部のメニューから[通信ポート設定(O)]"
                     u"を選択して通信ポートを決定します。\r\n"),
              std::u16string::npos);
    // The last 26 UTF-16 code units of the text must be its closing sentence, so nothing may
    // follow that sentence.
    EXPECT_EQ(t.substr(t.size() - 26), u"の場合は、使用できない文字か桁数オーバーの文字です。");
    // Counts CR LF pairs by searching again from one unit past each hit, so each pair is counted
    // once; 4 breaks means 5 lines.
    size_t breaks = 0;
    for (size_t i = t.find(u"\r\n"); i != std::u16string::npos; i = t.find(u"\r\n", i + 1)) ++breaks;
    EXPECT_EQ(breaks, 4u);
}

TEST(WindowTexts, ArrayCaptions) {
    EXPECT_EQ(DestinationFrameCaption(1), u"通報先１");
    EXPECT_EQ(DestinationFrameCaption(6), u"通報先６");
    // Command captions alternate ON and OFF per output: 1 is output 1 ON and 8 is output 4 OFF.
    // Index 9 starts the pulse outputs.
    EXPECT_EQ(CommandLabelCaption(1), u"出力１ ON");
    EXPECT_EQ(CommandLabelCaption(8), u"出力４ OFF");
    EXPECT_EQ(CommandLabelCaption(9), u"パルス出力１");
    // Index 0 is the identification code, 1 to 8 are the input signals and 11 is the last message
    // caption.
    EXPECT_EQ(MessageLabelCaption(0), u"識別ｺｰﾄﾞ");
    EXPECT_EQ(MessageLabelCaption(8), u"入力信号８");
    EXPECT_EQ(MessageLabelCaption(11), u"復電");
    EXPECT_EQ(ChatterLabelCaption(3), u"入力３");
    EXPECT_EQ(TelTypeChoiceTexts()[3], u"(設定しない)");
    EXPECT_EQ(ClearCallNoticeText(),
              u"[各入力信号が解除する度に解除呼出を行います]"
              u"を選択すると、\r\nメッセージの末尾に空白1文字とOFFかONのメッセージが"
              u"\r\n追加されます。\r\n\r\n[文字数制限]"
              u"で設定された桁数から４桁少ないものがメッセージ\r\nの最大文字数になりますので"
              u"注意してください。");
}

// Each control name may appear only once and must have a non-empty text. The count is 1 + 6*7 + 3
// + 3 + 1 + 8 + 1 + 8 + 1 + 1 + 8 + 1 + 1 + 12 + 3 + 1 = 95, and the table must start with the
// version label and end with the test button.
TEST(FieldHelpTest, EveryControlOnceInTheOrderGiven) {
    const std::vector<FieldHelp>& t = FieldHelpTable();
    std::set<std::string> names;
    for (const FieldHelp& h : t) {
        EXPECT_TRUE(names.insert(h.objectName).second) << h.objectName;
        EXPECT_FALSE(h.text.empty());
    }
    // 1 + 6*7 + 3 + 3 + 1 + 8 + 1 + 8 + 1 + 1 + 8 + 1 + 1 + 12 + 3 + 1
    EXPECT_EQ(t.size(), 95u);
    EXPECT_EQ(t.front().objectName, "lblVersion");
    EXPECT_EQ(t.back().objectName, "cmdTest");
}

TEST(FieldHelpTest, CommandAndMessageTexts) {
    // Looks up a control's help text by name and returns an empty string when no entry has that
    // name.
    auto text = [](const std::string& name) {
        for (const FieldHelp& h : FieldHelpTable())
            if (h.objectName == name) return h.text;
        return std::u16string();
    };
    EXPECT_EQ(text("txtCmd_4"), u"出力信号をONにする為のコマンドを数字４桁で設定します");
    EXPECT_EQ(text("txtCmd_5"), u"出力信号をOFFにする為のコマンドを数字４桁で設定します");
    EXPECT_EQ(text("txtCmd_12"), u"パルス信号を出力するためのコマンドを数字４桁で設定します");
    // Messages 1 to 8 share one help text. Messages 9, 10 and 11 and the identification code each
    // have their own.
    EXPECT_EQ(text("txtMessage_1"), text("txtMessage_8"));
    EXPECT_NE(text("txtMessage_9"), text("txtMessage_8"));
    EXPECT_NE(text("txtMessage_10"), text("txtMessage_11"));
    EXPECT_NE(text("txtSikibetu"), text("txtMessage_1"));
    EXPECT_EQ(text("optClearCallType_2"),
              u"ﾒｰﾙ専用。各入力が「無し」になる度に解除通報します。ﾒｯｾｰｼﾞの後に、'ON'や'OFF'"
              u"の文字が自動的に追加されます。");
    EXPECT_EQ(text("txtCT_8"), u"0ms～1310700ms(21分)まで設定できます");
    // The side title is written one character per line, with CR LF after each character except the
    // last.
    EXPECT_EQ(DisplaySampleTitle(), u"表\r\n示\r\nサ\r\nン\r\nプ\r\nル");
}

// TestMessageFills reads the global CurrentType and Settings. SetUp gives each case a known type
// and freshly reset settings, and TearDown sets the type back so later tests don't inherit it.
class TestMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CurrentType = kTypeA;
        ResetSettings(Settings);
    }
    void TearDown() override { CurrentType = kTypeNone; }
};

// With AllowKuten the full-width set is used. All 12 fields are empty after a reset, so each one
// gets a fill: field 0 is the identification code and fields 1 to 11 are the messages.
TEST_F(TestMessagesTest, FullWidthSetWithKuten) {
    Settings.AllowKuten = true;
    const std::vector<TestMessageFill> fills = TestMessageFills();
    ASSERT_EQ(fills.size(), 12u);
    EXPECT_EQ(fills[0].field, 0);
    EXPECT_EQ(fills[0].text, u"テスト");
    EXPECT_EQ(fills[1].text, u"入力信号１");
    EXPECT_EQ(fills[8].text, u"入力信号８");
    EXPECT_EQ(fills[9].text, u"全解除");
    EXPECT_EQ(fills[10].text, u"停電");
    EXPECT_EQ(fills[11].text, u"復電");
}

// Fields that already hold text are skipped. Message 2 holds one blank and the identification code
// holds "ID", so 12 - 2 = 10 fills remain, in the order 1, 3, 4 ... 11. Index 6 is therefore field
// 8, and index 7 is field 9.
TEST_F(TestMessagesTest, HalfWidthSetWithoutKutenAndFilledFieldsKept) {
    Settings.AllowKuten = false;
    Settings.ContactMessage[2] = u" ";  // a single blank is not empty
    Settings.IdCode = u"ID";
    const std::vector<TestMessageFill> fills = TestMessageFills();
    ASSERT_EQ(fills.size(), 10u);
    EXPECT_EQ(fills[0].field, 1);
    EXPECT_EQ(fills[0].text, u"ﾆｭｳﾘｮｸ1");
    EXPECT_EQ(fills[1].field, 3);
    EXPECT_EQ(fills[6].text, u"ﾆｭｳﾘｮｸ8");
    EXPECT_EQ(fills[7].text, u"ALL OFF");
    EXPECT_EQ(fills[8].text, u"ﾃｲﾃﾞﾝ");
    EXPECT_EQ(fills[9].text, u"ﾌｸﾃﾞﾝ");
    // TestMessageText returns the stock text for a field even when that field is filled in the
    // settings.
    EXPECT_EQ(TestMessageText(0, false), u"ﾃｽﾄ");
}

// Writes every fill back into the settings the way a button press would. A second call then finds
// no empty field and returns nothing.
TEST_F(TestMessagesTest, SecondPressChangesNothing) {
    for (const TestMessageFill& f : TestMessageFills()) {
        if (f.field == 0)
            Settings.IdCode = f.text;
        else
            Settings.ContactMessage[f.field] = f.text;
    }
    EXPECT_TRUE(TestMessageFills().empty());
}

// A leading "d,," counts as a prefix and is replaced. kOuterNone strips it and kOuterCancelled
// leaves the number as it is. "1," and "0,0312" have fewer than two commas after their first
// digit, so they get a new prefix in front or stay unchanged.
TEST(OutsideLine, PrefixIsReplacedNotStacked) {
    const struct {
        std::u16string number;
        int16_t clicked;
        std::u16string result;
    } cases[] = {
        {u"0312345678", 3, u"3,,0312345678"},
        {u"3,,0312345678", 0, u"0,,0312345678"},
        {u"9,,0312", kOuterNone, u"0312"},
        {u"9,,0312", kOuterCancelled, u"9,,0312"},
        {u"1", 5, u"5,,1"},
        {u"1,", kOuterNone, u"1,"},
        {u"", 7, u"7,,"},
        {u"0,0312", 2, u"2,,0,0312"},
    };
    for (const auto& c : cases) {
        // Narrows each char16_t to char for the trace label, which keeps the ASCII digits and
        // commas of these numbers readable.
        SCOPED_TRACE(std::string(c.number.begin(), c.number.end()));
        EXPECT_EQ(ApplyOutsideLinePrefix(c.number, c.clicked), c.result);
    }
}

TEST(OutsideLine, Buttons) {
    EXPECT_EQ(OuterNumberForButton(0), 0);
    EXPECT_EQ(OuterNumberForButton(9), 9);
    // Buttons 0 to 9 give their own digit, and both 10 and 11 give kOuterNone.
    EXPECT_EQ(OuterNumberForButton(10), kOuterNone);
    EXPECT_EQ(OuterNumberForButton(11), kOuterNone);
    EXPECT_EQ(OuterButtonCaption(3), u"３");
    EXPECT_EQ(OuterButtonCaption(10), u"なし");
}

}  // namespace
}  // namespace du21r
