// The settings report of the communication log window.
#include "link/settings_report.h"

#include <gtest/gtest.h>

#include "encoding/image_test_support.h"

namespace du21r::test {
namespace {

// Reuses the image test fixture, whose prompt_ records message boxes.
class SettingsReportTest : public ImageTest {};

// Starts from ResetSettings and changes a field for most report lines, so those values differ from
// the defaults.
DeviceSettings ReportFixture() {
    DeviceSettings s;
    ResetSettings(s);
    s.DialType = 2;
    s.TelType[1] = kTelVoice;
    s.TelType[2] = kTelMail;
    s.InputType[2] = 1;
    s.MustCall[1] = true;
    s.Password = u"7391";
    s.TelNum[1] = u"0120*#";
    s.TelNum[2] = u"0312345678";
    // Command k becomes "10" plus k as two digits, for example k = 12 gives "1012".
    for (int k = 1; k <= kTeleconCmds; ++k)
        s.TeleconCmd[k] = u"10" + std::u16string(1, u'0' + k / 10) + std::u16string(1, u'0' + k % 10);
    // These appear in the report as two hex digits each: 10 is 0A, 120 is 78 and 30 is 1E.
    s.CharSendWait = 10;
    s.AbortTimer = 120;
    s.CallTimer = 30;
    // The report shows 0023 for 700 and 0100 for 5120, which is one unit per 20 (700 / 20 = 35,
    // 5120 / 20 = 256), written high byte first.
    for (int i = 1; i <= kInputs; ++i) s.ChatterTime[i] = 700;
    s.ChatterTime[1] = 5120;
    s.AllowFree = true;
    s.AllowExt = false;
    s.AllowKuten = false;
    s.IdCode = u"ｱ";
    s.ContactMessage[1] = u"A";
    s.ContactMessage[9] = u"☃";  // no code for it: an empty code string
    s.CenterNumber[2] = u"D8";
    return s;
}

// Builds the exact expected text, each line ended by CR LF.
std::u16string ExpectedReport() {
    const std::u16string ff12 = u"FFFFFFFFFFFFFFFFFFFFFFFF";
    std::u16string t;
    auto line = [&t](const std::u16string& s) { t += s + u"\r\n"; };
    line(u"Sentovarin 21Vの設定");
    line(u"");
    line(u"設定情報1\u3000\u3000\u3000：10");
    line(u"設定情報2\u3000\u3000\u3000：F0");
    line(u"設定情報3\u3000\u3000\u3000：01");
    line(u"設定情報4\u3000\u3000\u3000：02");
    line(u"接点 \u3000\u3000\u3000\u3000\u3000：02");
    line(u"必ず通報 \u3000\u3000\u3000：01");
    line(u"パスワード \u3000\u3000：7391");
    // In the number, * appears as A and # as B, and FF pads it to 24 hex digits.
    line(u"電話番号1\u3000\u3000\u3000：0120ABFFFFFFFFFFFFFFFFFF");
    line(u"電話番号2\u3000\u3000\u3000：0312345678FFFFFFFFFFFFFF");
    for (int k = 3; k <= 6; ++k) line(u"電話番号" + std::u16string(1, u'0' + k) + u"\u3000\u3000\u3000：" + ff12);
    for (int k = 1; k <= 12; ++k) {
        const std::u16string n = k < 10 ? std::u16string(1, u'0' + k) : u"1" + std::u16string(1, u'0' + k - 10);
        const std::u16string cmd = u"10" + std::u16string(1, u'0' + k / 10) + std::u16string(1, u'0' + k % 10);
        line(u"ﾃﾚｺﾝｺﾏﾝﾄﾞ" + n + u" \u3000\u3000：" + cmd);
    }
    line(u"文字送信待ち時間:0A");
    line(u"アボートタイマー:78");
    line(u"呼出タイマー:1E");
    line(u"チャタリング時間1:0100");  // the higher byte first
    for (int k = 2; k <= 8; ++k) line(u"チャタリング時間" + std::u16string(1, u'0' + k) + u":0023");
    // The header holds nineteen two-byte offsets, low byte first, so the data starts at 19 × 2 =
    // 38 (0x26). The 5-byte identification code fills 38 to 42, and message 1 (4 bytes) fills 43
    // to 46. Message 9 is one FF byte at 47, and centre 2 (D8FF) fills 48 and 49, giving the total
    // 50 (0x32).
    std::u16string header = u"2600" u"2B00";                // identification code at 38, message 1 at 43
    for (int k = 2; k <= 8; ++k) header += u"0000";
    header += u"2F00" u"0000" u"0000";                       // message 9 at 47
    header += u"0000" u"3000" u"0000" u"0000" u"0000" u"0000";  // centre 2 at 48
    header += u"3200";                                        // total 50
    line(u"外部EEPROMﾃﾞｰﾀ ：" + header + u"A2A21190FF" u"A2A221FF" u"FF" u"D8FF");
    t += u"識別コード：A2A21190FF\r\nア)\r\n";
    t += u"入力１：A2A221FF\r\nA\r\n";
    for (const char16_t* label : {u"入力２：", u"入力３：", u"入力４：", u"入力５：", u"入力６：", u"入力７：", u"入力８："})
        t += std::u16string(label) + u"\r\n";
    t += u"全解除：FF\r\n\r\n";
    t += u"停電：\r\n";
    t += u"復電：\r\n";
    t += u"センター１：\r\n";
    t += u"センター２：D8FF\r\nD8\r\n";
    for (const char16_t* label : {u"センター３：", u"センター４：", u"センター５：", u"センター６："})
        t += std::u16string(label) + u"\r\n";
    return t;
}

TEST_F(SettingsReportTest, ReportListsEveryByteAndCodeString) {
    std::u16string text;
    ASSERT_TRUE(BuildSettingsReport(ReportFixture(), kTypeD, text));
    EXPECT_EQ(text, ExpectedReport());
    EXPECT_TRUE(prompt_.boxes.empty());
}

// The overload without settings uses the global Settings and CurrentType. Type A gives the same
// text as type D. With kTypeNone it still returns true, but clears the text.
TEST_F(SettingsReportTest, WorkingSettingsAndTypeAreTheDefault) {
    Settings = ReportFixture();
    CurrentType = kTypeA;
    std::u16string text = u"stale";
    ASSERT_TRUE(BuildSettingsReport(text));
    EXPECT_EQ(text, ExpectedReport());

    CurrentType = kTypeNone;
    ASSERT_TRUE(BuildSettingsReport(text));
    EXPECT_EQ(text, u"");
}

// When the image cannot be built, the report returns false, empties the text and shows exactly one
// box naming the fault.
TEST_F(SettingsReportTest, FailedImageBuildGivesNoReport) {
    struct Case { const char* what; void (*change)(DeviceSettings&); const char16_t* description; };
    const Case cases[] = {
        {"password", [](DeviceSettings& s) { s.Password = u"73a1"; }, u"パスワードが数字ではありません"},
        {"timer", [](DeviceSettings& s) { s.CallTimer = 256; }, u"タイマーの値が範囲(0～255)を超えています"},
        {"message image", [](DeviceSettings& s) { s.ContactMessage[4] = std::u16string(5000, u'A'); },
         u"EEPROM Data が最大サイズを超えました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSettings s = ReportFixture();
        c.change(s);
        prompt_.boxes.clear();
        std::u16string text = u"stale";
        EXPECT_FALSE(BuildSettingsReport(s, kTypeA, text));
        EXPECT_EQ(text, u"");
        ASSERT_EQ(prompt_.boxes.size(), 1u);
        EXPECT_NE(prompt_.boxes[0].text.find(c.description), std::u16string::npos);
    }
}

}  // namespace
}  // namespace du21r::test
