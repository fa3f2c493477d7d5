/*
 * Checks ValidateSettings. It reads a DeviceSettings record together with the globals CurrentType
 * and NgNumberList and the code tables loaded from DEFAULT.CFG. It returns the errors in a fixed
 * order, each with its text, tab, control name and index, and it also returns the message totals
 * when it computes them. ShowValidationErrors turns that list into one message box, which
 * ScriptedPrompt captures. The code tables are loaded once per suite, and each test resets the
 * device type, the record and the banned-number list.
 */
#include "editor/validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/scripted_prompt.h"
#include "text/cp932.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"

namespace du21r {
namespace {

// The reference data sits in the source data folder, so the test reads the same code tables as the
// shipped program.
std::string ReferenceFile() { return std::string(DU21R_SOURCE_DATA_DIR) + "/DEFAULT.CFG"; }

class ValidationTest : public ::testing::Test {
  protected:
    // Loaded once for the whole suite because the code tables are shared state that no test
    // changes.
    static void SetUpTestSuite() { LoadCodeTables(ReferenceFile()); }

    void SetUp() override {
        CurrentType = kTypeA;
        ResetSettings(s);
        NgNumberList.Clear();
        // Two short banned numbers and one eight-digit one; DestinationRules uses the eight-digit
        // entry to show that a number's last eight digits are matched as well.
        for (const char16_t* n : {u"110", u"119", u"99990110"}) NgNumberList.Add(n);
        NgNumberList.Sorted(true);
    }
    void TearDown() override {
        CurrentType = kTypeNone;
        NgNumberList.Clear();
    }

    // The defaults are a valid mobile number and a valid centre procedure, so a test that only
    // needs a mail destination gets no destination errors.
    void UseMail(int n, const std::u16string& tel = u"09012345678", const std::u16string& centre = u"D9,1#") {
        s.TelType[n] = kTelMail;
        s.TelNum[n] = tel;
        s.CenterNumber[n] = centre;
    }

    // The errors of `s`, each with its text, tab, control and index.
    void ExpectErrors(const std::vector<ValidationError>& expected) const {
        // The size is asserted first so that a length mismatch stops the test before expected[i]
        // could be read out of range.
        const auto errors = ValidateSettings(s).errors;
        ASSERT_EQ(errors.size(), expected.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].text, expected[i].text);
            EXPECT_EQ(errors[i].tab, expected[i].tab);
            EXPECT_EQ(errors[i].control, expected[i].control);
            EXPECT_EQ(errors[i].index, expected[i].index);
        }
    }

    // Only the texts, for tests where the tab, control and index were checked elsewhere or don't
    // matter.
    std::vector<std::u16string> Lines() const {
        std::vector<std::u16string> lines;
        for (const auto& e : ValidateSettings(s).errors) lines.push_back(e.text);
        return lines;
    }

    DeviceSettings s;
};

// With no destination in use and telecontrol off, nothing is checked, the totals are not computed,
// ShowValidationErrors returns false and no box appears.
TEST_F(ValidationTest, NothingInUseAndTelecontrolOffIsValid) {
    test::ScriptedPrompt prompt;
    s.Password = u"";  // not checked while telecontrol is off
    s.TeleconCmd[1] = u"12";
    s.ContactMessage[1] = u"€";  // not checked without a mail destination
    ValidationResult r = ValidateSettings(s);
    EXPECT_FALSE(r.HasErrors());
    EXPECT_FALSE(r.totalsComputed);
    EXPECT_FALSE(ShowValidationErrors(r));
    EXPECT_TRUE(prompt.boxes.empty());
}

// Destination errors all carry tab 1 and the destination's number as index. A length over 24 is
// reported before the banned check, and a bad character before the length. A kind outside the
// choices gives only the cmbTelType error, and a banned mail number hides the centre check.
TEST_F(ValidationTest, DestinationRules) {
    struct Case {
        const char* what;
        int16_t kind;
        std::u16string tel;
        std::u16string centre;
        std::vector<ValidationError> expected;
    } cases[] = {
        {"voice ok", kTelVoice, u"0312345678", u"", {}},
        {"mail without number or centre",
         kTelMail,
         u"",
         u"",
         {{u"通報先2：電話番号を入力してください。", 1, "txtTelNum", 2},
          {u"通報先2：携帯メールセンターを設定してください。", 1, "cmdCenter", 2}}},
        {"ring-only empty",
         kTelRingOnly,
         u"",
         u"",
         {{u"通報先2：電話番号を入力してください。", 1, "txtTelNum", 2}}},
        {"24 digits", kTelVoice, std::u16string(24, u'1'), u"", {}},
        {"25 digits ending in a forbidden number",
         kTelVoice,
         std::u16string(17, u'0') + u"99990110",
         u"",
         {{u"通報先2：電話番号は24桁まで設定できます。", 1, "txtTelNum", 2}}},
        {"forbidden",
         kTelVoice,
         u"110",
         u"",
         {{u"通報先2：この電話番号は登録できません。", 1, "txtTelNum", 2}}},
        {"forbidden last eight",
         kTelRingOnly,
         u"0399990110",
         u"",
         {{u"通報先2：この電話番号は登録できません。", 1, "txtTelNum", 2}}},
        {"only exact entries", kTelVoice, u"0110", u"", {}},
        {"hyphens would cut the number",
         kTelVoice,
         u"03-1234-5678",
         u"",
         {{u"通報先2：電話番号に使用できない文字があります。", 1, "txtTelNum", 2}}},
        {"full-width digits, and too long: the characters first",
         kTelRingOnly,
         u"０９０１２３４５６７８９０１２３４５６７８９０１２",
         u"",
         {{u"通報先2：電話番号に使用できない文字があります。", 1, "txtTelNum", 2}}},
        {"a blank in a mail number, a lower-case d in the centre",
         kTelMail,
         u"090 1234",
         u"0570d8",
         {{u"通報先2：電話番号に使用できない文字があります。", 1, "txtTelNum", 2},
          {u"通報先2：携帯メールセンターの手順に使用できない文字があります。", 1, "cmdCenter", 2}}},
        {"D and E are dial symbols", kTelVoice, u"D9,03E", u"", {}},
        {"kind beyond the choices",
         7,
         u"0312345678",
         u"",
         {{u"通報先2：通報先の種類を選択してください。", 1, "cmbTelType", 2}}},
        {"negative kind", -1, u"", u"", {{u"通報先2：通報先の種類を選択してください。", 1, "cmbTelType", 2}}},
        {"mail forbidden, centre set",
         kTelMail,
         u"119",
         u"D9,1#",
         {{u"通報先2：この電話番号は登録できません。", 1, "txtTelNum", 2}}},
        {"not used", kTelNotUsed, u"", u"", {}},
    };
    for (const auto& c : cases) {
        // SetUp is called again because all cases share one test and each needs a fresh record and
        // banned-number list.
        SetUp();
        s.TelType[2] = c.kind;
        s.TelNum[2] = c.tel;
        s.CenterNumber[2] = c.centre;
        SCOPED_TRACE(c.what);
        ExpectErrors(c.expected);
    }
}

// With telecontrol on, the password comes first. Next comes one duplicate line for each later
// command against each earlier equal one, so command 3 gets two lines. Then the format errors
// follow in index order.
TEST_F(ValidationTest, TelecontrolRules) {
    s.AllowIncoming = true;
    EXPECT_TRUE(Lines().empty());  // the new-settings codes are valid and distinct

    s.Password = u"12a4";
    s.TeleconCmd[1] = s.TeleconCmd[2] = s.TeleconCmd[3] = u"5555";
    s.TeleconCmd[5] = u"";
    s.TeleconCmd[6] = u"";  // two empty slots: two format errors, no duplicate line
    s.TeleconCmd[12] = u"１２３４";
    auto r = ValidateSettings(s);
    std::vector<std::u16string> expected = {
        u"パスワード：数字４桁を入力してください。",   u"出力２ ON：出力１ ONと同じです。",
        u"出力３ ON：出力１ ONと同じです。",           u"出力３ ON：出力２ ONと同じです。",
        u"出力１ OFF：数字４桁を入力してください。",   u"出力２ OFF：数字４桁を入力してください。",
        u"パルス出力４：数字４桁を入力してください。",
    };
    ASSERT_EQ(r.errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.errors[i].text, expected[i]) << i;
        EXPECT_EQ(r.errors[i].tab, 2);
    }
    EXPECT_EQ(r.errors[0].control, "txtPassword");
    EXPECT_EQ(r.errors[0].index, 0);
    EXPECT_EQ(r.errors[3].control, "txtCmd");
    // The duplicate line points at the later command of the pair; here that is 3, matched against
    // 2.
    EXPECT_EQ(r.errors[3].index, 3);  // the later command of the pair
    EXPECT_EQ(r.errors[6].index, 12);

    // Off: not used for telecontrol, but stored; what the image cannot hold
    // is an error (a password that is not four digits at most, a command with
    // a character that would end it early); short, empty and long commands are
    // kept as the image keeps them.
    s.AllowIncoming = false;
    r = ValidateSettings(s);
    expected = {u"パスワード：数字４桁を入力してください。", u"パルス出力４：数字４桁を入力してください。"};
    ASSERT_EQ(r.errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.errors[i].text, expected[i]) << i;
    s.Password = u"12";
    s.TeleconCmd[12] = u"12345";  // what a file without command keys gives command 12
    s.TeleconCmd[11] = u"*#";
    s.TeleconCmd[10] = u"12a";
    // Off: the password "12" passes, and so do "12345" and "*#". Only "12a" in slot 10 is
    // reported.
    EXPECT_EQ(Lines(), std::vector<std::u16string>{u"パルス出力２：数字４桁を入力してください。"});
    s.Password = u"73911";
    s.TeleconCmd[10] = u"";
    // A five-digit password is too long for the image even while telecontrol is off.
    EXPECT_EQ(Lines(), std::vector<std::u16string>{u"パスワード：数字４桁を入力してください。"});
}

// Every range error goes to tab 2 in field order: dial type 0 to 2, input type 0 or 1, chattering
// 0 to 1310700 and the three timers 0 to 255. The timers name no control, which is why their
// control is empty.
TEST_F(ValidationTest, ValuesTheDeviceImageCannotHold) {
    struct Case {
        const char* what;
        std::function<void(DeviceSettings&)> change;
        std::vector<ValidationError> expected;
    } cases[] = {
        {"dial type -1", [](DeviceSettings& d) { d.DialType = -1; },
         {{u"電話回線の種類：自動判定、プッシュ回線、ダイヤル回線のいずれかを選択してください。", 2, "optCircuit",
           0}}},
        {"dial type 3", [](DeviceSettings& d) { d.DialType = 3; },
         {{u"電話回線の種類：自動判定、プッシュ回線、ダイヤル回線のいずれかを選択してください。", 2, "optCircuit",
           0}}},
        {"input types -1 and 2",
         [](DeviceSettings& d) {
             d.InputType[1] = -1;
             d.InputType[8] = 2;
         },
         {{u"入力信号１の接点仕様：0（チェックなし）か1（チェックあり）を設定してください。", 2, "chkInputType", 1},
          {u"入力信号８の接点仕様：0（チェックなし）か1（チェックあり）を設定してください。", 2, "chkInputType", 8}}},
        {"chattering -100 and just above the spin range",
         [](DeviceSettings& d) {
             d.ChatterTime[1] = -100;
             d.ChatterTime[5] = 1310701;
         },
         {{u"入力１のチャタリング時間：0～1310700ミリ秒の範囲で設定してください。", 2, "txtCT", 1},
          {u"入力５のチャタリング時間：0～1310700ミリ秒の範囲で設定してください。", 2, "txtCT", 5}}},
        {"timers 256, -1, 1000",
         [](DeviceSettings& d) {
             d.CharSendWait = 256;
             d.AbortTimer = -1;
             d.CallTimer = 1000;
         },
         {{u"文字送信待ち時間：0～255の範囲で設定してください。", 2, "", 0},
          {u"アボートタイマー：0～255の範囲で設定してください。", 2, "", 0},
          {u"呼出タイマー：0～255の範囲で設定してください。", 2, "", 0}}},
        {"limits of the ranges pass",
         [](DeviceSettings& d) {
             d.DialType = 2;
             d.InputType[2] = 1;
             d.ChatterTime[2] = 1310700;
             d.ChatterTime[3] = 0;
             d.CharSendWait = 0;
             d.AbortTimer = 255;
         },
         {}},
    };
    for (const auto& c : cases) {
        SetUp();
        c.change(s);
        SCOPED_TRACE(c.what);
        ExpectErrors(c.expected);
    }
}

TEST_F(ValidationTest, MessagesThatDoNotFitTheDeviceMemory) {
    // Limits from a hand-made file wide enough for messages the EEPROM cannot hold.
    UseMail(1);
    s.MaxFullWidth = s.MaxHalfWidth = 1000;
    for (int n = 1; n <= kMessages; ++n) s.ContactMessage[n] = std::u16string(400, u'ｱ');
    auto r = ValidateSettings(s);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].text, u"送信メッセージ：メッセージの合計が本体のメモリーに入りきりません。メッセージを短くしてください。");
    EXPECT_EQ(r.errors[0].tab, 3);
    for (int n = 1; n <= kMessages; ++n) s.ContactMessage[n] = std::u16string(100, u'ｱ');
    EXPECT_TRUE(Lines().empty());
}

// An empty banned list gives one line in place of every other check, so the banned "110" is not
// reported at all.
TEST_F(ValidationTest, WithoutCodeTablesOrBannedNumbersNothingCanBeChecked) {
    s.TelType[1] = kTelVoice;
    s.TelNum[1] = u"110";
    NgNumberList.Clear();
    const std::vector<std::u16string> expected = {
        u"コード変換用ファイル：コード表または登録不可番号がないため、設定内容を確認できません。"};
    EXPECT_EQ(Lines(), expected);
}

// A voice destination alone leaves the bad id code and messages unchecked. Once destination 4 is
// mail, the id code, message 3's character and message 9's length (200 against the reset limit)
// are all reported on tab 3.
TEST_F(ValidationTest, MessageRulesRunOnlyWithAMailDestination) {
    s.IdCode = u"€";
    s.ContactMessage[3] = u"€";
    s.ContactMessage[9] = std::u16string(200, u'1');
    s.TelType[1] = kTelVoice;
    s.TelNum[1] = u"0312345678";
    EXPECT_TRUE(Lines().empty());

    UseMail(4);
    auto r = ValidateSettings(s);
    std::vector<std::u16string> expected = {
        u"識別コード：使用できない文字があります。",
        u"入力信号３：使用できない文字があります。",
        u"全解除：文字数が設定数を超えています。",
    };
    ASSERT_EQ(r.errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.errors[i].text, expected[i]);
    EXPECT_EQ(r.errors[0].control, "txtSikibetu");
    EXPECT_EQ(r.errors[1].control, "txtMessage");
    EXPECT_EQ(r.errors[1].index, 3);
    EXPECT_EQ(r.errors[2].index, 9);
    for (const auto& e : r.errors) EXPECT_EQ(e.tab, 3);
}

TEST_F(ValidationTest, MessageTotalsAndLengthLimit) {
    UseMail(1);
    s.MaxFullWidth = s.MaxHalfWidth = 10;
    // With EachClearCall set, inputs 1, 2 and 5 get 4 added for the on/off room. Messages 9 to 11
    // do not, so the empty message 11 totals 2 + 1 = 3.
    s.IdCode = u"AB";  // 2 + 1 for the separator
    s.EachClearCall = true;
    // Ensures these characters encode under the reset flags, so only length errors can appear
    // below.
    ASSERT_TRUE(CanEncodeMessage(u"1234567AB", true, false, true));
    s.ContactMessage[1] = u"123";        // 3 + 3 + 4 = 10: fits
    s.ContactMessage[2] = u"1234";       // 4 + 3 + 4 = 11: too long
    s.ContactMessage[9] = u"1234567";    // 7 + 3 = 10: fits without the on/off room
    s.ContactMessage[10] = u"12345678";  // 8 + 3 = 11: too long
    auto r = ValidateSettings(s);
    ASSERT_TRUE(r.totalsComputed);
    EXPECT_EQ(r.messageTotals[1], 10);
    EXPECT_EQ(r.messageTotals[2], 11);
    EXPECT_EQ(r.messageTotals[5], 7);  // empty message: id code, separator, room
    EXPECT_EQ(r.messageTotals[9], 10);
    EXPECT_EQ(r.messageTotals[10], 11);
    EXPECT_EQ(r.messageTotals[11], 3);
    std::vector<std::u16string> expected = {u"入力信号２：文字数が設定数を超えています。",
                                            u"停電：文字数が設定数を超えています。"};
    EXPECT_EQ(Lines(), expected);

    // Without an identification code nothing is added for the separator; with
    // different maxima a double-byte character counts 2.
    s.IdCode.clear();
    s.EachClearCall = false;
    s.MaxFullWidth = 5;
    s.ContactMessage[1] = u"あいうえお";
    s.ContactMessage[11] = u"あいうえおか";
    r = ValidateSettings(s);
    EXPECT_EQ(r.messageTotals[1], 10);
    EXPECT_EQ(r.messageTotals[11], 12);
    EXPECT_EQ(r.messageTotals[9], 7);
    EXPECT_EQ(r.messageTotals[10], 8);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].text, u"復電：文字数が設定数を超えています。");
}

// Errors follow the order the rules run, not the tab order: destination (tab 1), then message (tab
// 3), then password (tab 2). The box puts a heading, a blank line, each error ending in CRLF, a
// blank line and the closing instruction.
TEST_F(ValidationTest, RulesRunInOrderAndTheBoxListsThem) {
    test::ScriptedPrompt prompt;
    UseMail(1, u"", u"");
    s.ContactMessage[2] = u"€";
    s.AllowIncoming = true;
    s.Password = u"";
    auto r = ValidateSettings(s);
    ASSERT_EQ(r.errors.size(), 4u);
    EXPECT_EQ(r.errors[0].tab, 1);
    EXPECT_EQ(r.errors[0].control, "txtTelNum");
    EXPECT_EQ(r.errors[2].tab, 3);
    EXPECT_EQ(r.errors[3].tab, 2);

    EXPECT_TRUE(ShowValidationErrors(r));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, u"設定エラー");
    EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::OK);
    EXPECT_EQ(prompt.boxes[0].text,
              u"以下の内容に誤りがあります\r\n\r\n"
              u"通報先1：電話番号を入力してください。\r\n"
              u"通報先1：携帯メールセンターを設定してください。\r\n"
              u"入力信号２：使用できない文字があります。\r\n"
              u"パスワード：数字４桁を入力してください。\r\n"
              u"\r\n[OK]ボタンを選択して、設定内容を修正して下さい。");
}

TEST_F(ValidationTest, ValidationLeavesTheRecordAlone) {
    UseMail(3, u"", u"");
    s.AllowIncoming = true;
    s.TeleconCmd[4] = u"x";
    // Works by comparing whole records with DeviceSettings' equality, which shows that validating,
    // even with errors present, writes nothing back.
    const DeviceSettings before = s;
    ValidateSettings(s);
    EXPECT_EQ(s, before);
}

}  // namespace
}  // namespace du21r
