/*
 * Converts between code page 932 bytes and UTF-16 text through two compiled-in tables, one from
 * code to unit and one from unit to code, and also between UTF-16 and UTF-8. DecodeCp932 and
 * EncodeCp932 stop at the first sequence or unit that has no table entry. EncodeCp932Marked runs
 * EncodeCp932 again on the rest of the text after each refusal and writes the refused character as
 * a marker, so it never fails. The lookalike mapping and the UTF-8 pair do not use the tables.
 */
#include "text/cp932.h"

#include <cstdio>

namespace du21r {
namespace {

// kToChar, kToCode, kNoChar and kNoCode: the tables read off the system's
// converter when the program was built (du21r_cp932_tablegen).
#include "text/cp932_tables.inc"

// The bytes below 0x80 stand for the same units, so runs of them are copied
// without a look at the table.
constexpr bool AsciiIsItself() {
    // Checked at compile time because DecodeCp932 copies bytes below 0x80 straight to units; a
    // table that mapped one of them elsewhere would otherwise be bypassed without notice.
    for (int b = 0; b < 0x80; ++b)
        if (kToChar[b] != b) return false;
    return true;
}
static_assert(AsciiIsItself(), "code page 932 bytes below 0x80 are expected to be ASCII");

}  // namespace

// kToCode has 0x10000 entries, so every char16_t indexes it; the no-code marker becomes -1, so
// callers need not know its value.
int32_t Cp932Code(char16_t c) { return kToCode[c] == kNoCode ? -1 : kToCode[c]; }

int32_t Cp932Char(int32_t code) {
    if (code < 0 || code > 0xFFFF || kToChar[code] == kNoChar) return -1;
    return kToChar[code];
}

bool DecodeCp932(std::string_view bytes, std::u16string& out, size_t* badOffset) {
    const uint16_t* toChar = kToChar;
    // Written through a pointer into room for the longest result (one unit
    // per byte), then cut to what was written.
    out.resize(bytes.size());
    char16_t* const begin = out.data();
    char16_t* o = begin;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    bool whole = true;
    while (i < n) {
        // Runs of bytes below 0x80, the bulk of every file, go without the
        // lead-byte test and the table.
        for (; i < n && p[i] < 0x80; ++i) *o++ = static_cast<char16_t>(p[i]);
        if (i == n) break;
        const uint8_t b = p[i];
        uint16_t ch;
        size_t len = 1;
        // A lead byte takes the next byte as its trail, e.g. 0x82 then 0xA0 index 0x82 * 256 +
        // 0xA0 = 0x82A0; a lead byte that is the last byte has no trail and counts as a bad
        // sequence at its own offset.
        if (IsCp932LeadByte(b)) {
            if (i + 1 >= n) {
                ch = kNoChar;
            } else {
                ch = toChar[b * 256 + p[i + 1]];
                len = 2;
            }
        } else {
            ch = toChar[b];
        }
        // *badOffset is the offset of the sequence's first byte, and o stays where it was, so the
        // resize below keeps only the text decoded before it.
        if (ch == kNoChar) {
            if (badOffset) *badOffset = i;
            whole = false;
            break;
        }
        *o++ = static_cast<char16_t>(ch);
        i += len;
    }
    out.resize(static_cast<size_t>(o - begin));
    return whole;
}

bool EncodeCp932(std::u16string_view text, std::string& out, size_t* badIndex) {
    out.clear();
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // The generator leaves surrogate halves without a code, so a character beyond U+FFFF is
        // refused at its first half.
        const uint16_t code = kToCode[text[i]];
        if (code == kNoCode) {
            if (badIndex) *badIndex = i;
            return false;
        }
        // A code above 0xFF is written lead byte first: 0x82A0 gives 0x82, then 0xA0.
        if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
    return true;
}

std::string EncodeCp932Marked(std::u16string_view text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        std::string part;
        size_t bad = 0;
        // Each round encodes the text from pos on; part holds the bytes before the first refused
        // unit, which sits at pos + bad.
        const bool whole = EncodeCp932(text.substr(pos), part, &bad);
        out += part;
        if (whole) break;
        const size_t at = pos + bad;
        uint32_t cp = text[at];
        size_t used = 1;
        // A high half followed by a low half is one code point, e.g. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written once as <U+1F600>; a lone half is written as its
        // own unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            used = 2;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
        out += buf;
        pos = at + used;
    }
    return out;
}

char16_t Cp932Lookalike(char16_t c) {
    switch (c) {
        case u'\u301C': return u'\uFF5E';  // WAVE DASH -> FULLWIDTH TILDE
        case u'\u2016': return u'\u2225';  // DOUBLE VERTICAL LINE -> PARALLEL TO
        case u'\u2212': return u'\uFF0D';  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
        case u'\u00A2': return u'\uFFE0';  // CENT SIGN -> FULLWIDTH CENT SIGN
        case u'\u00A3': return u'\uFFE1';  // POUND SIGN -> FULLWIDTH POUND SIGN
        case u'\u00AC': return u'\uFFE2';  // NOT SIGN -> FULLWIDTH NOT SIGN
        case u'\u2014': return u'\u2015';  // EM DASH -> HORIZONTAL BAR
        default: return c;
    }
}

std::u16string MapCp932Lookalikes(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = Cp932Lookalike(c);
    return out;
}

std::u16string DecimalText(int64_t n) {
    // std::to_string gives only digits and a leading minus, all ASCII, so widening each byte to a
    // unit is exact.
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            // A continuation byte or 0xF8-0xFF cannot open a sequence; each such byte gives one
            // U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) {
            uint8_t c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point for each length, indexed by len; a smaller value is an overlong
        // form, e.g. C0 80 decodes to 0 < 0x80 and is refused.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are read again: a truncated E3
            // 81 gives two U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // E.g. U+1F600: 0xF600 splits into 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

}  // namespace du21r
