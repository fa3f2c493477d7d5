// Byte-exact fixtures of the settings image and the message image.
#include "encoding/device_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/cp932.h"
#include "encoding/image_test_support.h"
#include "support/du_error.h"

namespace du21r::test {
namespace {

// Tests that the settings image and the message image are built byte for byte, against fixed hex
// fixtures. InsideFixture and OutsideFixture each build a settings record. Its image must equal
// kInsideFixtureHex or kOutsideFixtureHex, which the reader tests also read back. Other tests
// change one field of a fixture at a time and look at the affected bytes. They also check that a
// failed build leaves the buffer untouched and is reported in a box and the log, or thrown as
// DuError for the message image, and that no write goes past the given span or the 4096-byte
// limit.
class DeviceImageTest : public ImageTest {};

// A record touching every field of the settings image.
DeviceSettings InsideFixture() {
    DeviceSettings s;
    ResetSettings(s);
    s.DialType = 0;
    s.AllClearCall = true;
    s.PowerFailReport = false;
    s.EachClearCall = true;
    s.AllowIncoming = true;
    s.IgnoreInputAtPowerOn = false;
    const int16_t kinds[] = {0, kTelVoice, kTelMail, kTelRingOnly, kTelNotUsed, kTelMail, kTelVoice};
    for (int i = 1; i <= kDestinations; ++i) s.TelType[i] = kinds[i];
    s.InputType[1] = 1;
    s.InputType[3] = 1;
    s.InputType[8] = 1;
    s.MustCall[2] = true;
    s.MustCall[6] = true;
    s.Password = u"0123";
    s.TelNum[1] = u"0312345678";
    s.TelNum[2] = u"090*#,1";
    s.TelNum[3] = u"123456789012345678901234";   // 24 digits: no end mark
    s.TelNum[4] = u"1234567890123456789012345";  // 25 digits: cut to 24
    s.TelNum[5] = u"";
    s.TelNum[6] = u"5";
    const char16_t* cmds[] = {u"",     u"1234", u"56",   u"",     u"12345", u"5050", u"6060",
                              u"7070", u"8080", u"9090", u"1010", u"1111",  u"1212"};
    for (int k = 1; k <= kTeleconCmds; ++k) s.TeleconCmd[k] = cmds[k];
    s.CharSendWait = 10;
    s.AbortTimer = 255;
    s.CallTimer = 0;
    // 19 and 39 are not multiples of 20, and 1310720 is 20 above the 1310700 ms the help text
    // gives as the maximum. The reader test shows them coming back as 0, 20 and 0.
    const int32_t chatter[] = {0, 700, 19, 20, 5120, 1310700, 1310720, 0, 39};
    for (int i = 1; i <= kInputs; ++i) s.ChatterTime[i] = chatter[i];
    return s;
}

TEST_F(DeviceImageTest, SettingsImageIsByteExact) {
    std::vector<uint8_t> buffer(kInsideBufferSize, 0);
    // The builder returns the number of bytes it wrote, which is 123 for the settings image.
    ASSERT_EQ(MakeInsideEEPROMData(InsideFixture(), buffer), 123);
    EXPECT_EQ(HexOf(std::span(buffer).first(123)), kInsideFixtureHex);
    // The rest of the internal memory is left as the caller created it.
    EXPECT_EQ(HexOf(std::span(buffer).subspan(123)), std::string(2 * (kInsideBufferSize - 123), '0'));
    EXPECT_TRUE(prompt_.boxes.empty());
}

TEST_F(DeviceImageTest, WorkingSettingsAreTheDefaultSource) {
    Settings = InsideFixture();
    std::vector<uint8_t> buffer(kInsideBufferSize, 0);
    ASSERT_EQ(MakeInsideEEPROMData(buffer), 123);
    EXPECT_EQ(HexOf(std::span(buffer).first(123)), kInsideFixtureHex);
}

TEST_F(DeviceImageTest, LineTypeBits) {
    struct Case { int16_t dialType; uint8_t flags; };
    // Dial type 0 sets 0x01, 2 sets 0x10, and 1 sets neither bit. The out-of-range 7 is written
    // like 1. The three call flags are cleared so only these bits remain in byte 0.
    for (const Case& c : {Case{0, 0x01}, Case{1, 0x00}, Case{2, 0x10}, Case{7, 0x00}}) {
        DeviceSettings s = InsideFixture();
        s.AllClearCall = s.EachClearCall = s.AllowIncoming = false;
        s.DialType = c.dialType;
        std::vector<uint8_t> buffer(kInsideBufferSize, 0);
        ASSERT_EQ(MakeInsideEEPROMData(s, buffer), 123);
        EXPECT_EQ(buffer[0], c.flags) << "DialType " << c.dialType;
    }
    DeviceSettings s = InsideFixture();
    s.DialType = 1;
    s.AllClearCall = s.EachClearCall = s.AllowIncoming = false;
    s.PowerFailReport = s.IgnoreInputAtPowerOn = true;
    std::vector<uint8_t> buffer(kInsideBufferSize, 0);
    ASSERT_EQ(MakeInsideEEPROMData(s, buffer), 123);
    // With dial type 1 adding nothing, the power-fail and ignore-input flags together give 0x44.
    EXPECT_EQ(buffer[0], 0x44);
}

TEST_F(DeviceImageTest, PasswordIsPaddedOrCutToFourDigits) {
    struct Case { const char16_t* password; const char* bcd; };
    // A short password is padded with leading zeros, and a long one keeps its last four digits:
    // "123456" gives "3456".
    for (const Case& c : {Case{u"7391", "7391"}, Case{u"5", "0005"}, Case{u"", "0000"}, Case{u"123456", "3456"}}) {
        DeviceSettings s = InsideFixture();
        s.Password = c.password;
        std::vector<uint8_t> buffer(kInsideBufferSize, 0);
        ASSERT_EQ(MakeInsideEEPROMData(s, buffer), 123);
        EXPECT_EQ(HexOf(std::span(buffer).subspan(6, 2)), c.bcd);
    }
}

// Each invalid field makes the whole build fail before any byte is written, with one box and one
// log line that carry the reason.
TEST_F(DeviceImageTest, FailedSettingsBuildGivesNoImageAndIsReported) {
    struct Case { const char* what; void (*change)(DeviceSettings&); const char* description; };
    const Case cases[] = {
        {"letter in password", [](DeviceSettings& s) { s.Password = u"12a4"; }, "パスワードが数字ではありません"},
        {"full-width digits", [](DeviceSettings& s) { s.Password = u"１２３４"; }, "パスワードが数字ではありません"},
        {"colon in password", [](DeviceSettings& s) { s.Password = u"1:34"; }, "パスワードが数字ではありません"},
        {"char send wait 256", [](DeviceSettings& s) { s.CharSendWait = 256; }, "タイマーの値が範囲(0～255)を超えています"},
        {"abort timer 300", [](DeviceSettings& s) { s.AbortTimer = 300; }, "タイマーの値が範囲(0～255)を超えています"},
        {"call timer -1", [](DeviceSettings& s) { s.CallTimer = -1; }, "タイマーの値が範囲(0～255)を超えています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSettings s = InsideFixture();
        c.change(s);
        std::vector<uint8_t> buffer(kInsideBufferSize, 0);
        prompt_.boxes.clear();
        EXPECT_EQ(MakeInsideEEPROMData(s, buffer), kImageBuildFailed);
        // Nothing of a half-made image is left in the buffer.
        EXPECT_EQ(HexOf(buffer), std::string(2 * kInsideBufferSize, '0'));
        ASSERT_EQ(prompt_.boxes.size(), 1u);
        EXPECT_NE(prompt_.boxes[0].text.find(FromUtf8(c.description)), std::u16string::npos);
        EXPECT_NE(prompt_.boxes[0].text.find(u"mdlSV100FileIO.(0)"), std::u16string::npos);
        const std::string log = SystemLog();
        // -2147221503 is 0x80040001 read as a signed 32-bit number, the same number the oversized
        // message image throws.
        EXPECT_NE(log.find(Sjis(std::string("-2147221503:") + c.description + "(")), std::string::npos);
        EXPECT_NE(log.find("mdlSV100FileIO.(0)"), std::string::npos);
    }
}

TEST_F(DeviceImageTest, TimersAtTheirLimitsAreAccepted) {
    DeviceSettings s = InsideFixture();
    s.CharSendWait = 0;
    s.AbortTimer = 255;
    s.CallTimer = 128;
    std::vector<uint8_t> buffer(kInsideBufferSize, 0);
    ASSERT_EQ(MakeInsideEEPROMData(s, buffer), 123);
    // Bytes 104 to 106 hold CharSendWait, AbortTimer and CallTimer. The limits 0 and 255 and the
    // middle value 128 give 00 FF 80.
    EXPECT_EQ(HexOf(std::span(buffer).subspan(104, 3)), "00FF80");
}

TEST_F(DeviceImageTest, TooSmallSettingsBufferFails) {
    std::vector<uint8_t> buffer(200, 0x55);
    // A 122-byte span is one byte short. The build fails and leaves even its first 122 bytes at
    // 0x55.
    EXPECT_EQ(MakeInsideEEPROMData(InsideFixture(), std::span(buffer).first(122)), kImageBuildFailed);
    EXPECT_EQ(HexOf(buffer), Repeat("55", 200));
}

// A record with one mail destination, free codes only.
DeviceSettings OutsideFixture() {
    // Only destination 2 uses mail, and free codes alone are allowed.
    DeviceSettings s;
    ResetSettings(s);
    s.TelType[2] = kTelMail;
    s.AllowFree = true;
    s.AllowExt = false;
    s.AllowKuten = false;
    s.IdCode = u"ｱ";
    s.ContactMessage[1] = u"A";
    s.ContactMessage[3] = u"アイ";
    s.CenterNumber[1] = u"9";
    s.CenterNumber[2] = u"12";
    s.CenterNumber[4] = u"D8";  // a destination not using mail keeps its procedure
    return s;
}

const std::string kOutsideFixtureHex =
    "2600"                                  // identification code at 38
    "2B00" "0000" "2F00" + Repeat("0000", 8) +  // messages 1 at 43, 3 at 47
    "3400" "3500" "0000" "3700" "0000" "0000"   // centres 1 at 52, 2 at 53, 4 at 55
    "3900"                                  // total 57
    "A2A21190FF"                            // *2*2 11 90: ｱ and ")"
    "A2A221FF"                              // *2*2 21: A
    "A2A21112FF"                            // *2*2 11 12: アイ
    "9F"                                    // 9
    "12FF"                                  // 12
    "D8FF";                                 // D8

// After the 57 bytes of the image the rest of the buffer stays zero.
TEST_F(DeviceImageTest, MessageImageIsByteExact) {
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0);
    ASSERT_EQ(MakeOutsideEEPROMData(OutsideFixture(), buffer), 57);
    EXPECT_EQ(HexOf(std::span(buffer).first(57)), kOutsideFixtureHex);
    EXPECT_EQ(HexOf(std::span(buffer).subspan(57)), std::string(2 * (kOutsideBufferSize - 57), '0'));
}

TEST_F(DeviceImageTest, KutenAndExtendedCodes) {
    DeviceSettings s;
    ResetSettings(s);
    s.TelType[6] = kTelMail;
    s.AllowFree = false;
    s.AllowExt = false;
    s.AllowKuten = true;
    s.IdCode = u"ア";  // followed by the full-width bracket, 0143
    s.ContactMessage[11] = u"亜";
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0);
    // With kuten codes only, the identification-code record at 38 takes 6 bytes, so message 11
    // starts at 44. Its 3-byte record ends the image at 47.
    ASSERT_EQ(MakeOutsideEEPROMData(s, buffer), 47);
    EXPECT_EQ(HexOf(std::span(buffer).first(47)),
              "2600" + Repeat("0000", 10) + "2C00" + Repeat("0000", 6) + "2F00" + "B0502B0143FF" + "B1601F");

    // Without an identification code its pointer is zero and message 11 starts right after the
    // header at 38. The image is then 50 bytes.
    s.AllowFree = s.AllowExt = true;
    s.IdCode.clear();
    s.ContactMessage[11] = u"ｱ亜ｱ!";
    ASSERT_EQ(MakeOutsideEEPROMData(s, buffer), 50);
    EXPECT_EQ(HexOf(std::span(buffer).first(50)),
              Repeat("0000", 11) + "2600" + Repeat("0000", 6) + "3200" + "A2A211B1601A2A211A3A311F");
}

TEST_F(DeviceImageTest, NoMailDestinationGivesTheBareHeader) {
    DeviceSettings s = OutsideFixture();
    s.TelType[2] = kTelRingOnly;
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0xEE);
    // With no mail destination no record is written, even though centre numbers are set. The
    // header has zero pointers and length 38, and byte 38 keeps the 0xEE fill.
    ASSERT_EQ(MakeOutsideEEPROMData(s, buffer), 38);
    EXPECT_EQ(HexOf(std::span(buffer).first(38)), Repeat("00", 36) + "2600");
    EXPECT_EQ(buffer[38], 0xEE);
}

TEST_F(DeviceImageTest, WorkingSettingsFeedTheMessageImage) {
    Settings = OutsideFixture();
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0);
    ASSERT_EQ(MakeOutsideEEPROMData(buffer), 57);
    EXPECT_EQ(HexOf(std::span(buffer).first(57)), kOutsideFixtureHex);
}

// One message of n letters A takes "*2*2" and n codes: 3 + n bytes.
DeviceSettings SizedFixture(int letters) {
    DeviceSettings s;
    ResetSettings(s);
    s.TelType[1] = kTelMail;
    s.AllowFree = true;
    s.ContactMessage[5] = std::u16string(static_cast<size_t>(letters), u'A');
    return s;
}

TEST_F(DeviceImageTest, ExactlyFullMessageImageIsAccepted) {
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0x5A);
    // 38 header bytes plus 3 + 4055 record bytes give exactly 4096.
    ASSERT_EQ(MakeOutsideEEPROMData(SizedFixture(4055), buffer), 4096);
    EXPECT_EQ(buffer[36], 0x00);
    // The stored length 4096 is 0x1000, low byte first. The record's end mark is the last byte,
    // and byte 4096 is never touched.
    EXPECT_EQ(buffer[37], 0x10);
    EXPECT_EQ(buffer[4095], 0xFF);
    EXPECT_EQ(buffer[4096], 0x5A);
}

TEST_F(DeviceImageTest, OversizedMessageImageFailsWithoutWritingBeyond4096) {
    for (int letters : {4056, 5000}) {
        // 4056 letters need 4097 bytes, one more than the limit. The 64 extra bytes show whether
        // anything is written past 4096.
        std::vector<uint8_t> buffer(kOutsideBufferSize + 64, 0x5A);
        try {
            (void)MakeOutsideEEPROMData(SizedFixture(letters), buffer);
            FAIL() << "no error for " << letters;
        } catch (const DuError& e) {
            EXPECT_EQ(e.Number(), static_cast<int32_t>(0x80040001u));
            EXPECT_EQ(e.Source(), "mdlSV100FileIO.MakeOutsideEEPROMData");
            EXPECT_EQ(e.Description(), u"EEPROM Data が最大サイズを超えました");
        }
        // Nothing is written from byte 4096 on, which is the 65 bytes left in this buffer.
        EXPECT_EQ(HexOf(std::span(buffer).subspan(4096)), Repeat("5A", 65));
    }
}

TEST_F(DeviceImageTest, ShortMessageBufferIsNeverOverrun) {
    std::vector<uint8_t> buffer(200, 0x5A);
    // 100 letters need 38 + 103 bytes but the span has 100. A 37-byte span can't even hold the
    // header. Both builds throw, and nothing past either span changes.
    EXPECT_THROW((void)MakeOutsideEEPROMData(SizedFixture(100), std::span(buffer).first(100)), DuError);
    EXPECT_EQ(HexOf(std::span(buffer).subspan(100)), Repeat("5A", 100));
    std::fill(buffer.begin(), buffer.end(), uint8_t{0x5A});
    EXPECT_THROW((void)MakeOutsideEEPROMData(SizedFixture(1), std::span(buffer).first(37)), DuError);
    EXPECT_EQ(HexOf(std::span(buffer).subspan(37)), Repeat("5A", 163));
}

// With free codes the bracket is the half-width ")". Otherwise it is the full-width "）".
TEST_F(DeviceImageTest, IdentificationCodeBracketFollowsTheFreeCodes) {
    EXPECT_EQ(IdCodeWithBracket(u"ABC", true), u"ABC)");
    EXPECT_EQ(IdCodeWithBracket(u"ABC", false), u"ABC）");
}

}  // namespace
}  // namespace du21r::test
