// Message code conversion: the Shift-JIS/JIS/kuten arithmetic, the character
// tests over the whole of code page 932, encoding and decoding against a small
// table and against the shipped DEFAULT.CFG.
#include "encoding/message_code.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

std::string Hex(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
    return buf;
}

// The free table of the worked examples: 11 is ア (also half-width ｱ), 12 is イ.
class SmallTable : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir_.File("DEFAULT.CFG");
        TempDir::WriteBytes(path, Sjis("[フリーメッセージコード]\r\n"
                                       "11=\"ア ｱア\"\r\n"
                                       "12=\"イ イ\"\r\n"
                                       "13=\"A A\"\r\n"
                                       "[拡張フリーメッセージコード]\r\n"
                                       "01=\"ｧ ｧ\"\r\n"
                                       "02=\"a a\"\r\n"));
        LoadCodeTables(path);
    }
    TempDir dir_;
};

TEST(MessageCodeArithmetic, ShiftJisJisAndKutenConvertBothWays) {
    struct Case {
        int32_t sjis;
        int32_t jis;
        const char16_t* kuten;
    } cases[] = {
        {0x8140, 0x2121, u"0101"},  // ideographic space: first cell
        {0x8145, 0x2126, u"0106"},  // ・
        {0x817E, 0x215F, u"0163"},  // last trail byte before 0x7F
        {0x8180, 0x2160, u"0164"},  // first trail byte after 0x7F
        {0x819E, 0x217E, u"0194"},  // last cell of an odd row
        {0x819F, 0x2221, u"0201"},  // first cell of an even row
        {0x8341, 0x2522, u"0502"},  // ア
        {0x889F, 0x3021, u"1601"},  // 亜
        {0x9FFC, 0x5E7E, u"6294"},  // last code below the 0xA0 gap
        {0xE040, 0x5F21, u"6301"},  // first code after it
        {0xEAA4, 0x7426, u"8406"},  // 熙, last kanji of row 84
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SjisToJis(c.sjis), c.jis) << Hex(c.sjis);
        EXPECT_EQ(JisToSjis(c.jis), c.sjis) << Hex(c.jis);
        EXPECT_EQ(JisToKuten(c.jis), c.kuten) << Hex(c.jis);
        EXPECT_EQ(KutenToJis(c.kuten), c.jis) << Hex(c.jis);
    }
}

TEST(MessageCodeArithmetic, EveryJisCodeRoundTripsThroughShiftJis) {
    for (int32_t row = 0x21; row <= 0x7E; ++row)
        for (int32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const int32_t jis = row * 256 + cell;
            const int32_t sjis = JisToSjis(jis);
            ASSERT_TRUE(IsCp932LeadByte(static_cast<uint8_t>(sjis >> 8))) << Hex(jis);
            ASSERT_EQ(SjisToJis(sjis), jis) << Hex(jis);
            ASSERT_EQ(KutenToJis(JisToKuten(jis)), jis) << Hex(jis);
        }
}

TEST(MessageCodeCharacters, DoubleByteAndMachineDependentTests) {
    struct Case {
        char16_t ch;
        bool doubleByte;
        bool machineDependent;
    } cases[] = {
        {u'A', false, false},   {u'ｱ', false, false},   {u'\\', false, false}, {u'ア', true, false},
        {u'亜', true, false},   {u'熙', true, false},   {u'╂', true, false},   {u'①', true, true},
        {u'㈱', true, true},    {u'∮', true, true},     {u'纊', true, true},   {u'ⅰ', true, true},
        {u'€', false, false},   {char16_t(0xA5), false, false},                {char16_t(0xD83D), false, false},
        {char16_t(0xE000), true, true},  // user-defined area: code 0xF040
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDoubleByteChar(std::u16string(1, c.ch)), c.doubleByte) << Hex(c.ch);
        EXPECT_EQ(IsMachineDependentChar(c.ch), c.machineDependent) << Hex(c.ch);
    }
    EXPECT_FALSE(IsDoubleByteChar(u""));
    EXPECT_TRUE(IsDoubleByteChar(u"アｱ"));
    EXPECT_FALSE(IsDoubleByteChar(u"ｱア"));
}

// The kuten code of a code page 932 code, worked out from the two bytes
// directly rather than through the JIS arithmetic under test.
std::u16string ExpectedKuten(int32_t code) {
    if (code <= 0xFF) return {};
    const int32_t lead = code >> 8, trail = code & 0xFF;
    if ((code >= 0x8540 && code <= 0x889E) || code >= 0xEB40) return {};
    const bool even = trail >= 0x9F;
    const int32_t row = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 2 + 1 + (even ? 1 : 0);
    const int32_t cell = even ? trail - 0x9E : trail - 0x3F - (trail >= 0x80 ? 1 : 0);
    std::u16string k;
    for (int32_t v : {row / 10, row % 10, cell / 10, cell % 10}) k.push_back(static_cast<char16_t>(u'0' + v));
    return k;
}

TEST(MessageCodeCharacters, KutenCodeOfEveryCharacter) {
    int32_t kutenCharacters = 0;
    for (int32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t ch = static_cast<char16_t>(c);
        const std::u16string k = GetKutenCode(ch);
        const int32_t code = Cp932Code(ch);
        ASSERT_EQ(k, code < 0 ? std::u16string() : ExpectedKuten(code)) << Hex(c);
        ASSERT_EQ(GetKutenCode(std::u16string(1, ch)), k);
        if (k.empty()) continue;
        ++kutenCharacters;
        const int row = (k[0] - u'0') * 10 + (k[1] - u'0');
        const int cell = (k[2] - u'0') * 10 + (k[3] - u'0');
        ASSERT_TRUE((row >= 1 && row <= 8) || (row >= 16 && row <= 84)) << Hex(c);
        ASSERT_TRUE(cell >= 1 && cell <= 94) << Hex(c);
        ASSERT_TRUE(IsDoubleByteChar(ch));
        ASSERT_FALSE(IsMachineDependentChar(ch));
    }
    // JIS X 0208 holds 6879 characters, and code page 932 has each of them.
    EXPECT_EQ(kutenCharacters, 6879);
    EXPECT_EQ(GetKutenCode(u""), u"");
}

// Cross-check with the system's EUC-JP converter, whose two bytes are the
// row and cell plus 0xA0 for every JIS X 0208 character.
TEST(MessageCodeCharacters, KutenCodesAgreeWithEucJp) {
    iconv_t cd = iconv_open("EUC-JP", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no EUC-JP converter";
    int32_t agreed = 0;
    for (int32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t ch = static_cast<char16_t>(c);
        const std::u16string k = GetKutenCode(ch);
        if (k.empty()) continue;
        const int32_t code = Cp932Code(ch);
        char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        unsigned char out[4];
        char* ip = in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = 2, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || sizeof out - ol != 2) continue;
        const int row = out[0] - 0xA0, cell = out[1] - 0xA0;
        const std::u16string expected{static_cast<char16_t>(u'0' + row / 10), static_cast<char16_t>(u'0' + row % 10),
                                      static_cast<char16_t>(u'0' + cell / 10),
                                      static_cast<char16_t>(u'0' + cell % 10)};
        ASSERT_EQ(k, expected) << Hex(c);
        ++agreed;
    }
    iconv_close(cd);
    EXPECT_GT(agreed, 6800);
}

TEST(MessageCodeCharacters, EveryKutenCharacterDecodesBackAsItself) {
    for (int32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t ch = static_cast<char16_t>(c);
        const std::u16string k = GetKutenCode(ch);
        const std::u16string encoded = EncodeMessage(std::u16string(1, ch), false, false, true);
        if (k.empty()) {
            ASSERT_EQ(encoded, u"") << Hex(c);
            ASSERT_FALSE(CanEncodeMessage(std::u16string(1, ch), false, false, true)) << Hex(c);
            continue;
        }
        ASSERT_EQ(encoded, u"#" + k);
        ASSERT_EQ(DecodeMessage(encoded), std::u16string(1, ch)) << Hex(c);
    }
}

TEST(MessageCodeDigits, IsAllDigits) {
    EXPECT_TRUE(IsAllDigits(u""));
    EXPECT_TRUE(IsAllDigits(u"0123456789"));
    EXPECT_FALSE(IsAllDigits(u"12a"));
    EXPECT_FALSE(IsAllDigits(u"１２"));  // full-width digits are not digits
    EXPECT_FALSE(IsAllDigits(u"1 2"));
}

TEST_F(SmallTable, LookupsGiveCodeAndDisplayForm) {
    std::u16string display = u"unchanged";
    EXPECT_EQ(GetFreeMsgCode(u"ｱ", display), u"11");
    EXPECT_EQ(display, u"ア");
    EXPECT_EQ(GetFreeMsgCode(u"イウ", display), u"12");  // first character only
    EXPECT_EQ(display, u"イ");
    display = u"unchanged";
    EXPECT_EQ(GetFreeMsgCode(u"a", display), u"");  // case-sensitive: only A is listed
    EXPECT_EQ(GetFreeMsgCode(u"", display), u"");
    EXPECT_EQ(display, u"unchanged");
    EXPECT_EQ(GetExtMsgCode(u"a", display), u"02");
    EXPECT_EQ(display, u"a");
    EXPECT_EQ(GetExtMsgCode(u"A"), u"");
    EXPECT_EQ(GetFreeMsgCode(u"A"), u"13");
}

TEST_F(SmallTable, EncodesByKutenThenExtendedThenFree) {
    struct Case {
        const char16_t* text;
        bool free, ext, kuten;
        const char16_t* codes;
        bool convertible;
    } cases[] = {
        {u"ア", false, false, true, u"#0502", true},
        {u"・", false, false, true, u"#0106", true},
        {u"アイ", true, false, false, u"*2*21112", true},
        {u"アイ", true, false, true, u"#0502#0504", true},
        {u"ｱ", true, false, true, u"*2*211", true},
        {u"ｱ亜ｱ", true, false, true, u"*2*211#1601*2*211", true},
        {u"", false, false, false, u"", true},
        {u"ｱA", false, false, false, u"", false},
        {u"ｱaA", true, true, false, u"*2*211*3*302*2*213", true},
        {u"ｧｧｱ", true, true, true, u"*3*30101*2*211", true},
        {u"ｱ?A", true, false, false, u"*2*21113", false},  // ? has no code: left out
        {u"①", true, true, true, u"", false},               // machine-dependent, not in the tables
        {u"a", true, false, true, u"", false},
        {u"😀", true, true, true, u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeMessage(c.text, c.free, c.ext, c.kuten), c.codes) << ToUtf8(c.text);
        EXPECT_EQ(CanEncodeMessage(c.text, c.free, c.ext, c.kuten), c.convertible) << ToUtf8(c.text);
    }
}

TEST_F(SmallTable, DecodesEveryElement) {
    struct Case {
        const char16_t* codes;
        const char16_t* text;
    } cases[] = {
        {u"*2*21112#0502", u"アイア"},
        {u"03*212", u"03-12"},
        {u"*2*211##*2*212", u"ア"},          // stops at the first end mark
        {u"12#", u"12"},                      // a lone # at the end is dropped
        {u"*2*2", u"--"},                     // switch without digits: two symbols
        {u"*2*2ab", u"--ab"},
        {u"*2*2119", u"ア9"},                 // an odd digit ends the run
        {u"*2*21199", u"ア99"},               // code missing from the table
        {u"*3*30102", u"ｧa"},
        {u"*3*301*2*211", u"ｧア"},
        {u"*2*211#0502*2*212", u"アアイ"},
        {u"*4*412", u"*4*412"},
        {u"*4*41", u"((1"},                    // fixed block needs two digits
        {u"*0512", u"*0512"},
        {u"*2*4*6*8", u"-() "},
        {u"*9*", u"*9*"},
        {u"#1601#050", u"亜#050"},
        {u"#1301", u"①"},                    // a vendor row decodes to its character
        {u"#9999", u"#9999"},                 // beyond row 94: not a character
        {u"#0000", u"#0000"},
        {u"#0195", u"#0195"},
        {u"#0901", u"#0901"},                 // row 9 has no characters
        {u"", u""},
        {u"#", u""},
        {u"##12", u""},
        {u"D1,E", u"D1,E"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeMessage(c.codes), c.text) << ToUtf8(c.codes);
}

// Every short string over the characters that start elements, each in a heap
// block of exactly its size so that a read past the end is caught by ASan.
TEST_F(SmallTable, DecodingNeverReadsPastTheEnd) {
    const std::u16string alphabet = u"#*0123458x";
    std::vector<size_t> idx;
    size_t checked = 0;
    for (size_t len = 0; len <= 5; ++len) {
        idx.assign(len, 0);
        for (;;) {
            std::unique_ptr<char16_t[]> buf(new char16_t[len ? len : 1]);
            for (size_t i = 0; i < len; ++i) buf[i] = alphabet[idx[i]];
            const std::u16string out = DecodeMessage(std::u16string_view(buf.get(), len));
            ASSERT_LE(out.size(), len) << ToUtf8(std::u16string(buf.get(), len));
            ++checked;
            size_t k = 0;
            while (k < len && ++idx[k] == alphabet.size()) idx[k++] = 0;
            if (k == len) break;
        }
    }
    EXPECT_EQ(checked, 1u + 10u + 100u + 1000u + 10000u + 100000u);
}

TEST(MessageLengthRule, CountsDoubleByteTwiceOnlyWhenLimitsDiffer) {
    EXPECT_EQ(MessageLength(u"アｱ", 25, 50), 3);
    EXPECT_EQ(MessageLength(u"アｱ", 50, 50), 2);
    EXPECT_EQ(MessageLength(u"", 25, 50), 0);
    EXPECT_EQ(MessageLength(u"亜€ｱA", 25, 50), 5);  // € is not double-byte
    const DeviceSettings saved = Settings;
    Settings.MaxFullWidth = 32;
    Settings.MaxHalfWidth = 64;
    EXPECT_EQ(MessageLength(u"漢字abc"), 7);
    Settings.MaxFullWidth = 64;
    EXPECT_EQ(MessageLength(u"漢字abc"), 5);
    Settings = saved;
}

// The shipped tables: every character they convert comes back as the display
// form of its code, alone and all together in one message.
class ShippedTables : public ::testing::Test {
protected:
    void SetUp() override { LoadCodeTables(std::string(DU21R_SOURCE_DATA_DIR) + "/DEFAULT.CFG"); }

    static std::u16string DisplayOf(const CStringList& charList, const std::u16string& code) {
        int32_t at = 0;
        EXPECT_TRUE(charList.Find(code, at)) << ToUtf8(code);
        return charList.ObjectString(at);
    }

    static void CheckTable(const CStringList& codeList, const CStringList& charList, bool free, bool ext,
                           const char16_t* modeSwitch) {
        ASSERT_GT(codeList.Count(), 0);
        std::u16string all, expected;
        for (int32_t i = 0; i < codeList.Count(); ++i) {
            const std::u16string ch = codeList.Strings(i);
            const std::u16string code = codeList.ObjectString(i);
            const std::u16string display = DisplayOf(charList, code);
            ASSERT_EQ(EncodeMessage(ch, free, ext, false), modeSwitch + code) << ToUtf8(ch);
            ASSERT_EQ(DecodeMessage(EncodeMessage(ch, free, ext, false)), display) << ToUtf8(ch);
            // With kuten codes on as well (new settings), a double-byte
            // character travels as itself, a single-byte one as its display form.
            const std::u16string viaKuten = DecodeMessage(EncodeMessage(ch, free, ext, true));
            ASSERT_EQ(viaKuten, GetKutenCode(ch).empty() ? display : ch) << ToUtf8(ch);
            all += ch;
            expected += display;
        }
        EXPECT_TRUE(CanEncodeMessage(all, free, ext, false));
        const std::u16string codes = EncodeMessage(all, free, ext, false);
        EXPECT_EQ(codes.size(), 4 + 2 * all.size());  // one switch, then two digits each
        EXPECT_EQ(DecodeMessage(codes), expected);
    }
};

TEST_F(ShippedTables, FreeMessageCharactersDecodeToTheirDisplayForms) {
    CheckTable(FreeMsgCodeList, FreeMsgCharList, true, false, u"*2*2");
}

TEST_F(ShippedTables, ExtendedCharactersDecodeToTheirDisplayForms) {
    CheckTable(ExtMsgCodeList, ExtMsgCharList, false, true, u"*3*3");
}

TEST_F(ShippedTables, MixedMessageSwitchesModesAndDecodes) {
    const std::u16string text = u"ﾃｽﾄ ｧa亜ABC123あ①";
    EXPECT_FALSE(CanEncodeMessage(text, true, true, true));  // ① has no code anywhere
    const std::u16string codes = EncodeMessage(text, true, true, true);
    EXPECT_EQ(codes, u"*2*244334588*3*31116#1601*2*2161718969798#0402");
    EXPECT_EQ(DecodeMessage(codes), u"ﾃｽﾄ ｧa亜ABC123あ");
    EXPECT_TRUE(CanEncodeMessage(u"ﾃｽﾄ ALL OFF", true, false, false));
}

}  // namespace
}  // namespace du21r
