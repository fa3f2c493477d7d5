// Reading device images back into settings, including damaged images.
#include "encoding/device_image_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "encoding/device_image.h"
#include "encoding/image_test_support.h"

namespace du21r::test {
namespace {

// Tests that settings are read back from the 123-byte settings image and from the message image,
// including images that are short or damaged. Good images are made either from hex fixtures that
// match the builder's output or by building an image with MakeOutsideEEPROMData. Damage is made by
// overwriting header pointers with SetPointer. A damaged settings image is refused whole and
// leaves the target unchanged. A damaged item in the message image is emptied and logged while the
// sound items are still read. The base fixture supplies the message-box recorder prompt_ and
// SystemLog, which the tests use to check what was reported.
class DeviceImageReaderTest : public ImageTest {
protected:
    // Returns settings reset to their defaults, so each expectation names only the fields that the
    // image changes.
    DeviceSettings Fresh() const {
        DeviceSettings s;
        ResetSettings(s);
        return s;
    }
};

// The settings image of the builder's fixture.
const std::string& kInsideHex = kInsideFixtureHex;

TEST_F(DeviceImageReaderTest, SettingsImageGivesEveryField) {
    std::vector<uint8_t> image = BytesOf(kInsideHex);
    ASSERT_EQ(image.size(), 123u);
    DeviceSettings s = Fresh();
    ASSERT_EQ(ReadInsideEEPROMData(image, s), kImageReadOk);

    // Builder values that the image cannot hold come back changed: command "56" reads as "56FF",
    // "" as "FFFF" and "12345" as "1234", and the 25-digit number reads as its first 24 digits.
    DeviceSettings expected = Fresh();
    expected.DialType = 0;
    expected.AllClearCall = expected.EachClearCall = expected.AllowIncoming = true;
    const int16_t kinds[] = {0, kTelVoice, kTelMail, kTelRingOnly, kTelNotUsed, kTelMail, kTelVoice};
    for (int i = 1; i <= kDestinations; ++i) expected.TelType[i] = kinds[i];
    expected.InputType[1] = expected.InputType[3] = expected.InputType[8] = 1;
    expected.MustCall[2] = expected.MustCall[6] = true;
    expected.Password = u"0123";
    expected.TelNum[1] = u"0312345678";
    expected.TelNum[2] = u"090*#,1";
    expected.TelNum[3] = expected.TelNum[4] = u"123456789012345678901234";
    expected.TelNum[5] = u"";
    expected.TelNum[6] = u"5";
    const char16_t* cmds[] = {u"",     u"1234", u"56FF", u"FFFF", u"1234", u"5050", u"6060",
                              u"7070", u"8080", u"9090", u"1010", u"1111", u"1212"};
    for (int k = 1; k <= kTeleconCmds; ++k) expected.TeleconCmd[k] = cmds[k];
    expected.CharSendWait = 10;
    expected.AbortTimer = 255;
    expected.CallTimer = 0;
    // Chatter times come back altered where the builder was given 19, 1310720 and 39: they read as
    // 0, 0 and 20.
    const int32_t chatter[] = {0, 700, 0, 20, 5120, 1310700, 0, 0, 20};
    for (int i = 1; i <= kInputs; ++i) expected.ChatterTime[i] = chatter[i];
    EXPECT_TRUE(s == expected);
    EXPECT_EQ(s.TeleconCmd[2], u"56FF");
    EXPECT_EQ(s.TelNum[2], u"090*#,1");
    EXPECT_EQ(s.ChatterTime[1], 700);
}

TEST_F(DeviceImageReaderTest, WorkingSettingsAreTheDefaultTarget) {
    std::vector<uint8_t> image = BytesOf(kInsideHex);
    ASSERT_EQ(ReadInsideEEPROMData(image), kImageReadOk);
    EXPECT_EQ(Settings.Password, u"0123");
    EXPECT_EQ(Settings.TelType[3], kTelRingOnly);
}

TEST_F(DeviceImageReaderTest, SettingsImageEdgeCases) {
    std::vector<uint8_t> image(kInsideBufferSize, 0);
    // Bytes 8 to 11 form the first phone-number record. It reads "0120*#", so 0xA reads as "*",
    // 0xB as "#", and the 0xFF byte ends the record.
    image[8] = 0x01;
    image[9] = 0x20;
    image[10] = 0xAB;
    image[11] = 0xFF;
    // Password bytes 6 and 7 are read back as hex digits without a check, so AB FF gives "ABFF".
    image[6] = 0xAB;
    image[7] = 0xFF;
    DeviceSettings s = Fresh();
    ASSERT_EQ(ReadInsideEEPROMData(image, s), kImageReadOk);
    for (int i = 1; i <= kDestinations; ++i) EXPECT_EQ(s.TelType[i], kTelNotUsed);
    EXPECT_EQ(s.TelNum[1], u"0120*#");
    EXPECT_EQ(s.Password, u"ABFF");
    EXPECT_EQ(s.TeleconCmd[1], u"0000");
    EXPECT_EQ(s.DialType, 1);

    struct Case { uint8_t flags; int16_t dialType; };
    // Bit 0x01 gives dial type 0 and wins over 0x10, as 0x11 shows. Bit 0x10 alone gives 2, so
    // 0xFE is 2. With neither bit set the type is 1, so 0xEE and 0x00 are both 1.
    for (const Case& c : {Case{0x01, 0}, Case{0x11, 0}, Case{0x10, 2}, Case{0xFE, 2}, Case{0xEE, 1}, Case{0x00, 1}}) {
        image[0] = c.flags;
        ASSERT_EQ(ReadInsideEEPROMData(image, s), kImageReadOk);
        EXPECT_EQ(s.DialType, c.dialType) << int(c.flags);
    }
}

TEST_F(DeviceImageReaderTest, ShortSettingsImageIsRefusedAndReported) {
    // Uses the first 122 of the 123 fixture bytes, one byte too few.
    std::vector<uint8_t> image = BytesOf(kInsideHex.substr(0, 2 * 122));
    DeviceSettings s = Fresh();
    const DeviceSettings before = s;
    EXPECT_EQ(ReadInsideEEPROMData(image, s), kImageDamaged);
    // A refused settings image changes nothing at all, and the user sees exactly one message box.
    EXPECT_TRUE(s == before);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_NE(SystemLog().find("mdlSV100FileIO.(0)"), std::string::npos);
}

// The message image of the builder's fixture.
const std::string kOutsideHex =
    "2600" "2B00" "0000" "2F00" + Repeat("0000", 8) +
    "3400" "3500" "0000" "3700" "0000" "0000" "3900"
    "A2A21190FF" "A2A221FF" "A2A21112FF" "9F" "12FF" "D8FF";

// Copies the hex bytes to the front of a zeroed buffer of the full message-image size, so every
// pointer and length not given in the hex stays 0.
std::vector<uint8_t> OutsideBuffer(const std::string& hex) {
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0);
    std::vector<uint8_t> bytes = BytesOf(hex);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return buffer;
}

// Items whose pointer is zero are cleared, not kept: message 2 and centre 3 held "old" before the
// read.
TEST_F(DeviceImageReaderTest, MessageImageGivesTextsAndProcedures) {
    std::vector<uint8_t> buffer = OutsideBuffer(kOutsideHex);
    DeviceSettings s = Fresh();
    s.ContactMessage[2] = u"old";
    s.CenterNumber[3] = u"old";
    ASSERT_EQ(ReadOutsideEEPROMData(buffer, s), kImageReadOk);
    EXPECT_EQ(s.IdCode, u"ア");  // free code 11 reads back as its display form, the bracket removed
    EXPECT_EQ(s.ContactMessage[1], u"A");
    EXPECT_EQ(s.ContactMessage[2], u"");
    EXPECT_EQ(s.ContactMessage[3], u"アイ");
    for (int k = 4; k <= kMessages; ++k) EXPECT_EQ(s.ContactMessage[k], u"");
    const char16_t* centres[] = {u"", u"9", u"12", u"", u"D8", u"", u""};
    for (int i = 1; i <= kDestinations; ++i) EXPECT_EQ(s.CenterNumber[i], centres[i]);
    EXPECT_TRUE(prompt_.boxes.empty());
}

// The builder appends a closing bracket to the identification code and the reader removes exactly
// one. A bracket the user typed, as in "A)", therefore survives the round trip.
TEST_F(DeviceImageReaderTest, OnlyOneClosingBracketIsRemoved) {
    struct Case { const char16_t* idCode; bool allowFree; bool allowKuten; const char16_t* readBack; };
    const Case cases[] = {
        {u"A)", true, false, u"A)"},
        {u"B", true, false, u"B"},
        {u"ア", false, true, u"ア"},
        {u"ア）", false, true, u"ア）"},
        {u"アA", true, true, u"アA"},
    };
    for (const Case& c : cases) {
        DeviceSettings s = Fresh();
        s.TelType[1] = kTelMail;
        s.AllowFree = c.allowFree;
        s.AllowExt = false;
        s.AllowKuten = c.allowKuten;
        s.IdCode = c.idCode;
        // Only the buffer matters here, so the size returned by the builder is discarded.
        std::vector<uint8_t> buffer(kOutsideBufferSize, 0);
        (void)MakeOutsideEEPROMData(s, buffer);
        DeviceSettings back = Fresh();
        ASSERT_EQ(ReadOutsideEEPROMData(buffer, back), kImageReadOk);
        EXPECT_EQ(back.IdCode, c.readBack);
    }
}

TEST_F(DeviceImageReaderTest, ZeroPointersClearTextsAndKeepTheIdentificationCode) {
    std::vector<uint8_t> buffer(kOutsideBufferSize, 0);
    // Sets the stored length to 38, which is a header with no records. Every text pointer is zero.
    buffer[36] = 38;
    DeviceSettings s = Fresh();
    s.IdCode = u"X";
    for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = u"m";
    for (int i = 1; i <= kDestinations; ++i) s.CenterNumber[i] = u"1";
    ASSERT_EQ(ReadOutsideEEPROMData(buffer, s), kImageReadOk);
    // A zero identification-code pointer keeps the current code, while zero message and centre
    // pointers clear their fields.
    EXPECT_EQ(s.IdCode, u"X");
    for (int k = 1; k <= kMessages; ++k) EXPECT_EQ(s.ContactMessage[k], u"");
    for (int i = 1; i <= kDestinations; ++i) EXPECT_EQ(s.CenterNumber[i], u"");

    // A blank EEPROM (all zeros, no stored length) holds nothing and is no damage.
    std::vector<uint8_t> blank(kOutsideBufferSize, 0);
    ASSERT_EQ(ReadOutsideEEPROMData(blank, s), kImageReadOk);
}

// Writes a 16-bit header pointer low byte first, the same order as "2600" for 38 in the fixture.
// Bits above 16 are dropped.
void SetPointer(std::vector<uint8_t>& b, int offset, uint32_t value) {
    b[offset] = static_cast<uint8_t>(value & 0xFF);
    b[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The header holds the identification code at offset 0, message k at 2 + 2*(k-1), centre i at 24 +
// 2*(i-1) and the stored length at 36. Each case damages one item through these offsets and checks
// that only that item is lost.
TEST_F(DeviceImageReaderTest, DamagedItemsAreLeftEmptyLoggedAndReported) {
    struct Case {
        const char* what;
        size_t size;                                 // buffer size handed to the reader
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* item;                            // name in the log line
        int field;                                   // 0 id code, 1-11 message k, 12-17 centre 1-6
    };
    const Case cases[] = {
        {"pointer beyond the buffer", kOutsideBufferSize,
         [](auto& b) { SetPointer(b, 2 + 2 * 1, 5000); }, "メッセージ2", 2},
        {"pointer at the 4097th byte", kOutsideBufferSize,
         [](auto& b) { SetPointer(b, 36, 0); SetPointer(b, 2 + 2 * 2, 4096); }, "メッセージ3", 3},
        {"pointer into the header", kOutsideBufferSize,
         [](auto& b) { SetPointer(b, 0, 10); }, "識別コード", 0},
        {"pointer at the stored length", kOutsideBufferSize,
         [](auto& b) { SetPointer(b, 24 + 2 * 3, 57); }, "センター番号4", 15},
        {"record running past the stored length", kOutsideBufferSize,
         [](auto& b) { SetPointer(b, 36, 56); b[55] = 0xD8; }, "センター番号4", 15},
        {"record without end mark at the image end", kOutsideBufferSize,
         [](auto& b) {
             // A stored length of 4096 makes the whole buffer image, and centre 1's record runs
             // from 4000 to the end with no 0xFF.
             SetPointer(b, 36, 4096);
             SetPointer(b, 24, 4000);
             std::fill(b.begin() + 4000, b.begin() + 4096, uint8_t{0x12});
             b[4096] = 0xFF;  // not part of the image: must not end the record
         },
         "センター番号1", 12},
        {"record reaching the end of a short buffer", 200,
         [](auto& b) {
             // A zero stored length makes the reader fall back to the buffer size. Message 1's
             // bytes then fill the 200-byte buffer up to its end without an end mark.
             SetPointer(b, 36, 0);
             SetPointer(b, 2, 150);
             std::fill(b.begin() + 150, b.end(), uint8_t{0x33});
         },
         "メッセージ1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> full = OutsideBuffer(kOutsideHex);
        // Grows the buffer so the damage lambdas can write up to the largest offset of any case
        // before the copy is cut to size.
        full.resize(std::max(full.size(), c.size), 0);
        c.damage(full);
        // The reader gets a buffer of exactly `size` bytes, so any read beyond it is caught.
        std::vector<uint8_t> buffer(full.begin(), full.begin() + static_cast<long>(c.size));
        DeviceSettings s = Fresh();
        s.IdCode = u"before";
        EXPECT_EQ(ReadOutsideEEPROMData(buffer, s), kImageDamaged);
        // Maps the field number to the item that must now be empty: 0 is the identification code,
        // 1 to 11 are messages and 12 to 17 are centres 1 to 6.
        const std::u16string& damagedField = c.field == 0 ? s.IdCode
                                             : c.field <= 11 ? s.ContactMessage[c.field]
                                                             : s.CenterNumber[c.field - 11];
        EXPECT_EQ(damagedField, u"");
        // Sound items are still read.
        if (c.field != 1) {
            EXPECT_EQ(s.ContactMessage[1], u"A");
        }
        EXPECT_EQ(s.CenterNumber[2], u"12");
        // The log line is compared in its Sjis form and must name the damaged item. Unlike a bad
        // settings image, a damaged message item shows no message box.
        EXPECT_NE(SystemLog().find(Sjis(std::string("外部EEPROMデータが壊れています(") + c.item + ")")),
                  std::string::npos);
        EXPECT_TRUE(prompt_.boxes.empty());
    }
}

TEST_F(DeviceImageReaderTest, ImplausibleStoredLengthFallsBackToTheBuffer) {
    // A zero length, a length inside the 38-byte header and a length past the buffer are all
    // treated as unusable, and the reader uses the buffer instead. Centre 4's record at byte 55 is
    // still found.
    for (uint32_t length : {0u, 20u, 9999u}) {
        std::vector<uint8_t> buffer = OutsideBuffer(kOutsideHex);
        SetPointer(buffer, 36, length);
        DeviceSettings s = Fresh();
        EXPECT_EQ(ReadOutsideEEPROMData(buffer, s), kImageReadOk) << length;
        EXPECT_EQ(s.CenterNumber[4], u"D8");
    }
}

TEST_F(DeviceImageReaderTest, HeaderShorterThan38BytesIsDamage) {
    std::vector<uint8_t> buffer = BytesOf("2600");
    Settings.IdCode = u"x";
    Settings.ContactMessage[1] = u"y";
    Settings.CenterNumber[1] = u"1";
    // With the header cut short, every text of the global settings is cleared, not kept.
    EXPECT_EQ(ReadOutsideEEPROMData(buffer), kImageDamaged);
    EXPECT_EQ(Settings.IdCode, u"");
    EXPECT_EQ(Settings.ContactMessage[1], u"");
    EXPECT_EQ(Settings.CenterNumber[1], u"");
}

TEST_F(DeviceImageReaderTest, DialRecordHex) {
    // Bytes are 00 12 FF 9F F1 12 34. In these cases a record ends with the first byte that has an
    // F in either nibble, and that byte is part of the returned hex.
    const std::vector<uint8_t> image = BytesOf("00" "12FF" "9F" "F1" "1234");
    bool complete = false;
    EXPECT_EQ(ReadDialRecordHex(image, 1, complete), u"12FF");
    EXPECT_TRUE(complete);
    EXPECT_EQ(ReadDialRecordHex(image, 3, complete), u"9F");
    EXPECT_EQ(ReadDialRecordHex(image, 4, complete), u"F1");
    EXPECT_TRUE(complete);
    // "1234" runs to the end of the image without an F nibble, so the result is empty and
    // incomplete. Offset 7 lies past the end and gives the same result.
    EXPECT_EQ(ReadDialRecordHex(image, 5, complete), u"");
    EXPECT_FALSE(complete);
    EXPECT_EQ(ReadDialRecordHex(image, 7, complete), u"");
    EXPECT_FALSE(complete);
}

}  // namespace
}  // namespace du21r::test
