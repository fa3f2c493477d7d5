/*
 * Tests the CP932 tables. Cp932Code maps a UTF-16 unit to its code and Cp932Char maps a code to
 * its character, each giving -1 when there is none. A code is the byte for single-byte characters
 * and lead*256+trail for double-byte ones, e.g. 亜 is 0x889F. The tests also cover whole-string
 * DecodeCp932 and EncodeCp932 with the position of the first bad unit, the mapping of lookalike
 * characters typed on Linux, and UTF-8 conversion. One test compares every code and every
 * character with the system iconv converter; Windows differs from it for five single bytes.
 */
#include "text/cp932.h"

#include <gtest/gtest.h>

#include <map>
#include <iconv.h>

namespace du21r {
namespace {

TEST(Cp932, CodesOfRepresentativeCharacters) {
    struct Case {
        char16_t c;
        int32_t code;
    } cases[] = {
        {u'A', 0x41},     {u'\\', 0x5C},   {u'~', 0x7E},     {u'ｱ', 0xB1},     {u'｡', 0xA1},
        {u'ﾟ', 0xDF},     {u'　', 0x8140}, {u'亜', 0x889F},  {u'ア', 0x8341},  {u'あ', 0x82A0},
        {u'①', 0x8740},  {u'∵', 0x81E6},  {u'纊', 0xFA5C},  {u'￢', 0x81CA},  {u'熙', 0xEAA4},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp932Code(c.c), c.code) << std::hex << int(c.c);
}

TEST(Cp932, UnrepresentableCharactersHaveNoCode) {
    // The yen sign, the euro sign, both surrogate halves, é and U+FFFD all have no code.
    for (char16_t c : {char16_t(0xA5), char16_t(0x20AC), char16_t(0xD83D), char16_t(0xDE00), char16_t(0xE9), char16_t(0xFFFD)})
        EXPECT_EQ(Cp932Code(c), -1) << std::hex << int(c);
}

TEST(Cp932, EveryCodeRoundTripsThroughItsCharacter) {
    int doubles = 0;
    // All 65536 possible codes are tried; codes without a character are skipped.
    for (int32_t code = 0; code <= 0xFFFF; ++code) {
        int32_t ch = Cp932Char(code);
        if (ch < 0) continue;
        int32_t back = Cp932Code(static_cast<char16_t>(ch));
        ASSERT_GE(back, 0) << std::hex << code;
        // Duplicate codes (NEC/IBM rows) map to one canonical code of the same character.
        EXPECT_EQ(Cp932Char(back), ch);
        // A code above 0xFF is double-byte, so its high byte must be a lead byte.
        if (code > 0xFF) {
            ++doubles;
            EXPECT_TRUE(IsCp932LeadByte(static_cast<uint8_t>(code >> 8)));
        }
    }
    // The lower bound guards against a table that decodes only a small part of the code space.
    EXPECT_GT(doubles, 7000);
}

// The tables against the system converter asked about one code and one
// character at a time: every code decodes to what the converter gives for it
// alone, and every character has the code the converter writes for it when
// that code reads back as the same character.
TEST(Cp932, TablesAgreeWithTheConverterCodeByCode) {
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    // iconv_open returns (iconv_t)-1 when the system lacks the conversion; the test cannot run
    // without it.
    ASSERT_NE(dec, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(enc, reinterpret_cast<iconv_t>(-1));
    auto decodeOne = [dec](int32_t code) -> int32_t {
        // For a single byte, the byte sits in in[1] and reading starts there. E.g. 0x41 gives in =
        // {0x41, 0x41}, inPtr = in + 1 and one byte to read. A code like 0x889F gives {0x88, 0x9F}
        // and two bytes.
        char in[2] = {static_cast<char>(code > 0xFF ? code >> 8 : code), static_cast<char>(code & 0xFF)};
        char* inPtr = code > 0xFF ? in : in + 1;
        size_t inLeft = code > 0xFF ? 2 : 1;
        char16_t out[4];
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        // The null call resets the shift state, so each query is converted on its own, as the
        // comment above the test says.
        iconv(dec, nullptr, nullptr, nullptr, nullptr);
        if (iconv(dec, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
        // A result counts only when all input was used and exactly one UTF-16 unit (two bytes)
        // came out. Surrogate pairs and partial reads count as no character.
        return inLeft == 0 && sizeof out - outLeft == 2 ? out[0] : -1;
    };
    auto encodeOne = [enc](char16_t c) -> int32_t {
        char* inPtr = reinterpret_cast<char*>(&c);
        size_t inLeft = 2;
        unsigned char out[8];
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(enc, nullptr, nullptr, nullptr, nullptr);
        if (iconv(enc, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
        const size_t n = sizeof out - outLeft;
        // Two output bytes combine big-end first, e.g. 0x88 0x9F gives 0x889F. Any other length
        // counts as no code.
        return n == 1 ? out[0] : n == 2 ? out[0] * 256 + out[1] : -1;
    };
    // The single bytes Windows reads but the converter refuses, and their characters.
    const std::map<int32_t, int32_t> windowsSingles = {
        {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
    int decoded = 0;
    for (int32_t code = 0; code <= 0xFFFF; ++code) {
        // Only well-formed codes are sent to the converter: single bytes that are not lead bytes,
        // and lead bytes followed by a trail byte in 0x40..0xFC other than 0x7F. Every other code
        // must have no character.
        const bool single = code <= 0xFF && !IsCp932LeadByte(static_cast<uint8_t>(code));
        const bool twoBytes = code > 0xFF && IsCp932LeadByte(static_cast<uint8_t>(code >> 8)) &&
                              (code & 0xFF) >= 0x40 && (code & 0xFF) <= 0xFC && (code & 0xFF) != 0x7F;
        int32_t expected = single || twoBytes ? decodeOne(code) : -1;
        // The Windows-only single bytes override the converter's refusal.
        if (const auto w = windowsSingles.find(code); w != windowsSingles.end()) expected = w->second;
        ASSERT_EQ(Cp932Char(code), expected) << std::hex << code;
        if (expected >= 0) ++decoded;
    }
    EXPECT_GT(decoded, 7000);
    for (int32_t c = 0; c <= 0xFFFF; ++c) {
        int32_t expected = -1;
        // Lone surrogate halves are not sent to the converter; they must have no code.
        if (c < 0xD800 || c > 0xDFFF) {
            const int32_t code = encodeOne(static_cast<char16_t>(c));
            // The converter's code is used only when it reads back as the same character. A
            // one-way mapping therefore does not count, so every code the table gives must round
            // trip.
            if (code >= 0 && Cp932Char(code) == c) expected = code;
        }
        // The five Windows-only characters encode to their single bytes.
        for (const auto& [byte, ch] : windowsSingles)
            if (ch == c) expected = byte;
        ASSERT_EQ(Cp932Code(static_cast<char16_t>(c)), expected) << std::hex << c;
    }
    iconv_close(dec);
    iconv_close(enc);
}

TEST(Cp932, DecodeAndEncodeFiles) {
    std::string bytes = "\x90\xDD\x92\xE8\r\n\xB1";  // 設定 CR LF ｱ
    std::u16string text;
    ASSERT_TRUE(DecodeCp932(bytes, text));
    EXPECT_EQ(text, u"設定\r\nｱ");
    std::string back;
    ASSERT_TRUE(EncodeCp932(text, back));
    EXPECT_EQ(back, bytes);

    // bad starts at 99 to show that the failing calls set it.
    size_t bad = 99;
    EXPECT_FALSE(DecodeCp932(std::string("ab\x81", 3), text, &bad));  // lead byte at the end
    // bad is the byte offset of the lead byte that has no trail byte.
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(EncodeCp932(u"a€b", back, &bad));
    // For encoding, bad is the index of the first unit without a code, here the euro sign at 1.
    EXPECT_EQ(bad, 1u);
    // The output keeps what was encoded before the failure.
    EXPECT_EQ(back, "a");
}

TEST(Cp932, WindowsSingleBytesRoundTrip) {
    // Bytes Windows' code page 932 takes although the system converter refuses them.
    const std::string bytes = "a\x80\xA0\xFD\xFE\xFF\xB1";
    std::u16string text;
    ASSERT_TRUE(DecodeCp932(bytes, text));
    EXPECT_EQ(text, u"a\u0080\uF8F0\uF8F1\uF8F2\uF8F3ｱ");
    std::string back;
    ASSERT_TRUE(EncodeCp932(text, back));
    EXPECT_EQ(back, bytes);
    // Single bytes: half-width for the message length rules.
    for (char16_t c : {u'\u0080', u'\uF8F0', u'\uF8F3'}) EXPECT_LE(Cp932Code(c), 0xFF) << std::hex << int(c);
    // The neighbouring private characters stay unrepresentable.
    EXPECT_EQ(Cp932Code(u'\uF8EF'), -1);
    EXPECT_EQ(Cp932Code(u'\uF8F4'), -1);
}

TEST(Cp932, LookalikesFromLinuxInputBecomeCodePageForms) {
    struct Case {
        char16_t typed;
        char16_t stored;
    } cases[] = {
        {u'\u301C', u'\uFF5E'}, {u'\u2016', u'\u2225'}, {u'\u2212', u'\uFF0D'}, {u'\u00A2', u'\uFFE0'},
        {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'}, {u'\u2014', u'\u2015'},
        // Kept: the yen sign has no single safe form; ordinary characters are left alone.
        {u'\u00A5', u'\u00A5'}, {u'~', u'~'},       {u'-', u'-'},       {u'あ', u'あ'},
    };
    for (const auto& c : cases) {
        // A typed form that has no code maps to the code page form, which must be a double-byte
        // character.
        EXPECT_EQ(Cp932Lookalike(c.typed), c.stored) << std::hex << int(c.typed);
        if (c.typed != c.stored) {
            EXPECT_EQ(Cp932Code(c.typed), -1) << "typed form has no code " << std::hex << int(c.typed);
            EXPECT_GT(Cp932Code(c.stored), 0xFF) << "stored form is a double-byte character";
        }
    }
    // Each character is mapped on its own: the wave dash, minus sign and pound sign change, while
    // the yen sign and ordinary text stay as they are.
    EXPECT_EQ(MapCp932Lookalikes(u"9時\u301C17時 \u2212 \u00A3\u00A5"), u"9時\uFF5E17時 \uFF0D \uFFE1\u00A5");
}

TEST(Cp932, Utf8Conversion) {
    EXPECT_EQ(FromUtf8("設定ｱ😀"), u"設定ｱ😀");
    EXPECT_EQ(ToUtf8(u"設定ｱ😀"), "設定ｱ😀");
    // An invalid UTF-8 byte becomes U+FFFD, and decoding goes on with the next byte.
    EXPECT_EQ(FromUtf8("\xFF" "a"), u"\uFFFDa");
    // A lone surrogate is written as EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace du21r
