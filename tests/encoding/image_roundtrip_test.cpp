// Round trip over many generated settings: a record that passes the
// validation before a transfer is built into both device images, the images
// are read back into a reset record (as a read from the device does), and the
// result must equal the original except where the image format loses
// information. Those losses are exactly the rows of the table below; the
// function ExpectedAfterRoundTrip applies them.
//
// | Field(s)                                   | What comes back                          | Why                                         |
// |--------------------------------------------|------------------------------------------|---------------------------------------------|
// | MaxFullWidth, MaxHalfWidth, AllowFree,     | the new-settings defaults                | not part of either image                    |
// |   AllowExt, AllowKuten, MojiLimitNo        |                                          |                                             |
// | ModelCode                                  | the type the device is read as           | not part of either image                    |
// | DialType outside 0..2                      | 1 (push-button line)                     | only two flag bits                          |
// | TelType outside 0..3                       | 3 (not used)                             | call and mail bits only                     |
// | InputType other than 0 and 1               | 0                                        | one bit per input                           |
// | TelNum                                     | first 24 characters, cut at a character  | 12-byte field of 4-bit symbols; 0xF ends it |
// |                                            |   outside 0-9 * # , D E                  |                                             |
// | Password                                   | padded with "0" / last four characters   | two BCD bytes                               |
// | TeleconCmd                                 | the four hex digits of its two bytes:    | 2-byte field read without end-mark handling |
// |                                            |   shorter codes end in F, longer are cut,|                                             |
// |                                            |   a non-dial character shows as F        |                                             |
// | ChatterTime                                | (t / 20 mod 65536) x 20                  | 16-bit count of 20 ms                       |
// | IdCode, ContactMessage, CenterNumber       | IdCode keeps its default (""), the       | without a mail destination the message      |
// |   (no destination is mobile mail)          |   others are empty                       |   image is the bare header                  |
// | IdCode, ContactMessage                     | each character as its code shows it:     | dial codes keep the code, not the character |
// |                                            |   kuten characters themselves, table     |                                             |
// |                                            |   characters their display form, others  |                                             |
// |                                            |   dropped                                |                                             |
// | IdCode                                     | one trailing ")" or "）" removed         | the bracket appended before encoding        |
// | CenterNumber                               | cut at a character outside 0-9 * # , D E | 4-bit symbols; 0xF ends the record          |
// | whole record: password not digits, timer   | no image at all: the build is refused    | the device cannot hold it; nothing is sent  |
// |   outside 0..255, message image > 4096     |   and reported                           |                                             |
//
// The records are drawn with a seeded generator across every field, including
// values the image cannot hold (odd kinds, dial types and input types, numbers
// with characters that are no dial symbols, odd commands while incoming calls
// are off, large chattering times, timers above 255). Only records that pass
// ValidateSettings are round-tripped, and none of them may be one whose build
// is refused: validation says everything a transfer would refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "editor/validation.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"
#include "support/du_error.h"

namespace du21r::test {
namespace {

class Generator {
public:
    explicit Generator(uint32_t seed) : engine_(seed) {}
    // Uniform enough for test data, and the same sequence with every standard library.
    int Range(int lo, int hi) { return lo + static_cast<int>(engine_() % static_cast<uint32_t>(hi - lo + 1)); }
    bool Chance(int percent) { return Range(1, 100) <= percent; }
    std::u16string From(const std::u16string& pool, int minLen, int maxLen) {
        std::u16string text;
        const int n = Range(minLen, maxLen);
        for (int i = 0; i < n; ++i) text += pool[static_cast<size_t>(Range(0, static_cast<int>(pool.size()) - 1))];
        return text;
    }

private:
    std::mt19937 engine_;
};

// Characters of messages: table characters (half-width kana, letters, signs,
// full-width forms), kuten characters, and characters nothing converts.
const std::u16string kMessagePool =
    u"ｱｲｳアイウあいうABCabcＡＢ0123!?-ｰー()（）.,@+ 　ｧァぁ｢｣"
    u"亜漢字東京都日本語〒※→○■"
    u"①☃€";
const std::u16string kDialPool = u"0123456789*#,";
const std::u16string kProcedurePool = u"0123456789*#,DE";

DeviceSettings Generate(Generator& g) {
    DeviceSettings s;
    ResetSettings(s);
    s.DialType = static_cast<int16_t>(g.Chance(95) ? g.Range(0, 2) : g.Range(3, 9));
    s.AllClearCall = g.Chance(50);
    s.EachClearCall = g.Chance(50);
    s.PowerFailReport = g.Chance(50);
    s.AllowIncoming = g.Chance(50);
    s.IgnoreInputAtPowerOn = g.Chance(50);
    for (int i = 1; i <= kInputs; ++i) s.InputType[i] = static_cast<int16_t>(g.Chance(97) ? g.Range(0, 1) : 2);
    for (int i = 1; i <= kDestinations; ++i) {
        s.MustCall[i] = g.Chance(50);
        s.TelType[i] = static_cast<int16_t>(g.Range(0, 3));
        s.TelNum[i] = g.From(kDialPool, 0, g.Chance(90) ? 24 : 30);
        if (g.Chance(5)) s.TelNum[i] += u"-12";
        s.CenterNumber[i] = g.Chance(70) ? g.From(kProcedurePool, 1, 50) : u"";
    }
    s.MaxFullWidth = static_cast<int16_t>(g.Range(30, 120));
    s.MaxHalfWidth = g.Chance(50) ? s.MaxFullWidth : static_cast<int16_t>(g.Range(40, 240));
    s.AllowFree = g.Chance(70);
    s.AllowExt = g.Chance(40);
    s.AllowKuten = g.Chance(60);
    s.MojiLimitNo = static_cast<int16_t>(g.Range(0, 3));
    s.CharSendWait = static_cast<int16_t>(g.Chance(97) ? g.Range(0, 255) : g.Range(256, 400));
    s.AbortTimer = static_cast<int16_t>(g.Range(0, 255));
    s.CallTimer = static_cast<int16_t>(g.Range(0, 255));
    for (int i = 1; i <= kInputs; ++i)
        s.ChatterTime[i] = g.Chance(90) ? g.Range(0, 5000) : g.Range(1310000, 3000000);
    s.Password = g.Chance(90) ? g.From(u"0123456789", 4, 4) : g.From(u"0123456789abc", 0, 6);
    for (int k = 1; k <= kTeleconCmds; ++k)
        s.TeleconCmd[k] = g.Chance(95) ? g.From(u"0123456789", 4, 4) : g.From(u"0123456789*#a", 0, 6);
    // Mostly characters the record's permissions can convert, sometimes any.
    std::u16string convertible;
    for (char16_t c : kMessagePool)
        if (CanEncodeMessage(std::u16string(1, c), s.AllowFree, s.AllowExt, s.AllowKuten)) convertible += c;
    auto text = [&](int maxLen) -> std::u16string {
        if (convertible.empty() || g.Chance(5)) return g.From(kMessagePool, 1, maxLen);
        return g.From(convertible, 1, maxLen);
    };
    s.IdCode = g.Chance(60) ? text(8) : u"";
    for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = g.Chance(70) ? text(40) : u"";
    return s;
}

// A text as it reads back from its dial codes.
std::u16string AsCodesShowIt(const std::u16string& text, const DeviceSettings& s) {
    std::u16string shown;
    for (char16_t c : text) {
        const std::u16string one(1, c);
        std::u16string display;
        if (s.AllowKuten && !GetKutenCode(one).empty())
            shown += c;
        else if (s.AllowExt && !GetExtMsgCode(one, display).empty())
            shown += display;
        else if (s.AllowFree && !GetFreeMsgCode(one, display).empty())
            shown += display;
    }
    return shown;
}

// A dial string as 4-bit symbols keep it: it ends at the first character that has no symbol.
std::u16string AsSymbolsKeepIt(const std::u16string& text) {
    std::u16string kept;
    for (char16_t c : text) {
        if (DialCharToNibble(c) == 0x0F) break;
        kept += c;
    }
    return kept;
}

DeviceSettings ExpectedAfterRoundTrip(const DeviceSettings& in, int16_t type) {
    DeviceSettings out = in;
    DeviceSettings defaults;
    ResetSettings(defaults);
    out.ModelCode = type;
    out.MaxFullWidth = defaults.MaxFullWidth;
    out.MaxHalfWidth = defaults.MaxHalfWidth;
    out.AllowFree = defaults.AllowFree;
    out.AllowExt = defaults.AllowExt;
    out.AllowKuten = defaults.AllowKuten;
    out.MojiLimitNo = defaults.MojiLimitNo;
    if (out.DialType < 0 || out.DialType > 2) out.DialType = 1;
    for (int i = 1; i <= kDestinations; ++i) {
        if (out.TelType[i] < 0 || out.TelType[i] > 3) out.TelType[i] = kTelNotUsed;
        out.TelNum[i] = AsSymbolsKeepIt(out.TelNum[i].substr(0, 24));
    }
    for (int i = 1; i <= kInputs; ++i) {
        if (out.InputType[i] != 1) out.InputType[i] = 0;
        out.ChatterTime[i] = ((out.ChatterTime[i] / 20) % 65536) * 20;
    }
    std::u16string password = in.Password;
    if (password.size() < 4) password.insert(0, 4 - password.size(), u'0');
    out.Password = password.substr(password.size() - 4);
    for (int k = 1; k <= kTeleconCmds; ++k) {
        static const char16_t* hexDigits = u"0123456789ABCDEF";
        std::u16string cmd;
        for (size_t i = 0; i < 4; ++i)
            cmd += i < in.TeleconCmd[k].size() ? hexDigits[DialCharToNibble(in.TeleconCmd[k][i])] : u'F';
        out.TeleconCmd[k] = cmd;
    }
    bool hasMail = false;
    for (int i = 1; i <= kDestinations; ++i) hasMail = hasMail || in.TelType[i] == kTelMail;
    if (!hasMail) {
        out.IdCode = defaults.IdCode;
        for (int k = 1; k <= kMessages; ++k) out.ContactMessage[k].clear();
        for (int i = 1; i <= kDestinations; ++i) out.CenterNumber[i].clear();
        return out;
    }
    if (!in.IdCode.empty()) {
        std::u16string id = AsCodesShowIt(IdCodeWithBracket(in.IdCode, in.AllowFree), in);
        if (!id.empty() && (id.back() == u')' || id.back() == u'）')) id.pop_back();
        out.IdCode = id;
    }
    for (int k = 1; k <= kMessages; ++k) out.ContactMessage[k] = AsCodesShowIt(in.ContactMessage[k], in);
    for (int i = 1; i <= kDestinations; ++i) out.CenterNumber[i] = AsSymbolsKeepIt(in.CenterNumber[i]);
    return out;
}

// Whether a record's settings image can be built at all.
bool SettingsImageBuildable(const DeviceSettings& s) {
    std::u16string password = s.Password;
    if (password.size() < 4) password.insert(0, 4 - password.size(), u'0');
    for (char16_t c : password.substr(password.size() - 4))
        if (c < u'0' || c > u'9') return false;
    for (int16_t t : {s.CharSendWait, s.AbortTimer, s.CallTimer})
        if (t < 0 || t > 255) return false;
    return true;
}

void ExpectSameSettings(const DeviceSettings& got, const DeviceSettings& want, int index) {
    SCOPED_TRACE("record " + std::to_string(index));
    EXPECT_EQ(got.ModelCode, want.ModelCode);
    EXPECT_EQ(got.AllClearCall, want.AllClearCall);
    EXPECT_EQ(got.EachClearCall, want.EachClearCall);
    EXPECT_EQ(got.PowerFailReport, want.PowerFailReport);
    EXPECT_EQ(got.DialType, want.DialType);
    EXPECT_EQ(got.AllowIncoming, want.AllowIncoming);
    EXPECT_EQ(got.IgnoreInputAtPowerOn, want.IgnoreInputAtPowerOn);
    EXPECT_EQ(got.CharSendWait, want.CharSendWait);
    EXPECT_EQ(got.AbortTimer, want.AbortTimer);
    EXPECT_EQ(got.CallTimer, want.CallTimer);
    EXPECT_EQ(got.Password, want.Password);
    EXPECT_EQ(got.IdCode, want.IdCode);
    for (int i = 1; i <= kInputs; ++i) {
        EXPECT_EQ(got.InputType[i], want.InputType[i]) << "input " << i;
        EXPECT_EQ(got.ChatterTime[i], want.ChatterTime[i]) << "input " << i;
    }
    for (int i = 1; i <= kDestinations; ++i) {
        EXPECT_EQ(got.MustCall[i], want.MustCall[i]) << "destination " << i;
        EXPECT_EQ(got.TelType[i], want.TelType[i]) << "destination " << i;
        EXPECT_EQ(got.TelNum[i], want.TelNum[i]) << "destination " << i;
        EXPECT_EQ(got.CenterNumber[i], want.CenterNumber[i]) << "destination " << i;
    }
    for (int k = 1; k <= kTeleconCmds; ++k) EXPECT_EQ(got.TeleconCmd[k], want.TeleconCmd[k]) << "command " << k;
    for (int k = 1; k <= kMessages; ++k) EXPECT_EQ(got.ContactMessage[k], want.ContactMessage[k]) << "message " << k;
    // Everything, including the fields the table leaves alone.
    EXPECT_TRUE(got == want);
}

class ImageRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(dir_.Path());
        std::filesystem::copy_file(std::string(DU21R_SOURCE_DATA_DIR) + "/DEFAULT.CFG", dir_.File("DEFAULT.CFG"));
        LoadCodeTables();
        LoadNgNumbers();
    }
    void TearDown() override { SetProgramFolder(""); }

    TempDir dir_;
    ScriptedPrompt prompt_;
};

TEST_F(ImageRoundTripTest, ValidSettingsSurviveBothImages) {
    // Most generated records break some rule; enough of them pass.
    constexpr int kRecords = 16000;
    Generator g(20240611u);
    int roundTripped = 0, withMessages = 0, refused = 0, invalid = 0;
    for (int n = 0; n < kRecords; ++n) {
        const int16_t type = g.Chance(50) ? kTypeA : kTypeD;
        CurrentType = type;
        const DeviceSettings original = Generate(g);
        if (ValidateSettings(original).HasErrors()) {
            ++invalid;
            continue;
        }
        std::vector<uint8_t> inside(kInsideBufferSize, 0);
        std::vector<uint8_t> outside(kOutsideBufferSize, 0);
        const size_t boxesBefore = prompt_.boxes.size();
        const int insideLength = MakeInsideEEPROMData(original, inside);
        if (!SettingsImageBuildable(original)) {
            EXPECT_EQ(insideLength, kImageBuildFailed) << "record " << n;
            EXPECT_EQ(prompt_.boxes.size(), boxesBefore + 1) << "record " << n;
            ++refused;
            continue;
        }
        ASSERT_EQ(insideLength, kInsideImageLength) << "record " << n;
        int outsideLength = 0;
        try {
            outsideLength = MakeOutsideEEPROMData(original, outside);
        } catch (const DuError&) {
            ++refused;
            continue;
        }
        ASSERT_GE(outsideLength, kOutsideHeaderLength);
        ASSERT_LE(outsideLength, static_cast<int>(kOutsideMemorySize));

        // What a read from the device does: reset, then both readers on the images.
        DeviceSettings back;
        ResetSettings(back);
        ASSERT_EQ(ReadInsideEEPROMData(inside, back), kImageReadOk);
        ASSERT_EQ(ReadOutsideEEPROMData(outside, back), kImageReadOk);
        ExpectSameSettings(back, ExpectedAfterRoundTrip(original, type), n);
        if (::testing::Test::HasFailure()) return;  // one record's report is enough

        ++roundTripped;
        bool anyMessage = outsideLength > kOutsideHeaderLength;
        if (anyMessage) ++withMessages;
    }
    // The generator must keep exercising every path, not just the easy ones.
    EXPECT_GE(roundTripped, 800) << "invalid " << invalid << ", refused " << refused;
    EXPECT_GE(withMessages, 300);
    EXPECT_EQ(refused, 0);
    EXPECT_GE(invalid, 500);
}

// A record built to pass validation by construction, with every text at its
// largest, round-trips exactly apart from the fields no image holds.
TEST_F(ImageRoundTripTest, FullRecordWithinTheRulesIsExact) {
    CurrentType = kTypeD;
    DeviceSettings s;
    ResetSettings(s);
    s.AllowFree = s.AllowExt = s.AllowKuten = true;
    s.MaxFullWidth = s.MaxHalfWidth = 50;
    s.AllowIncoming = true;
    for (int i = 1; i <= kDestinations; ++i) {
        s.TelType[i] = kTelMail;
        s.TelNum[i] = u"0901234567" + std::u16string(14, static_cast<char16_t>(u'0' + i));
        s.CenterNumber[i] = std::u16string(50 - 4, static_cast<char16_t>(u'0' + i)) + u"D8D7";
    }
    for (int k = 1; k <= kTeleconCmds; ++k) s.TeleconCmd[k] = u"20" + std::u16string(1, u'0' + k / 10) + std::u16string(1, u'0' + k % 10);
    s.IdCode = u"東京";
    for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = std::u16string(40, u'亜');
    for (int i = 1; i <= kInputs; ++i) s.ChatterTime[i] = 20 * (i * 100);
    ASSERT_FALSE(ValidateSettings(s).HasErrors());

    std::vector<uint8_t> inside(kInsideBufferSize, 0), outside(kOutsideBufferSize, 0);
    ASSERT_EQ(MakeInsideEEPROMData(s, inside), kInsideImageLength);
    const int length = MakeOutsideEEPROMData(s, outside);
    EXPECT_GT(length, 1200);
    DeviceSettings back;
    ResetSettings(back);
    ASSERT_EQ(ReadInsideEEPROMData(inside, back), kImageReadOk);
    ASSERT_EQ(ReadOutsideEEPROMData(outside, back), kImageReadOk);

    DeviceSettings expected = s;
    DeviceSettings defaults;
    ResetSettings(defaults);
    expected.AllowFree = defaults.AllowFree;
    expected.AllowExt = defaults.AllowExt;
    expected.AllowKuten = defaults.AllowKuten;
    expected.MaxFullWidth = defaults.MaxFullWidth;
    expected.MaxHalfWidth = defaults.MaxHalfWidth;
    ExpectSameSettings(back, expected, 0);
}

}  // namespace
}  // namespace du21r::test
