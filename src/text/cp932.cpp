#include "text/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace du21r {
namespace {

struct Tables {
    // Code → character; -1 for none. Index: the code (0..0xFFFF).
    std::vector<int32_t> toChar = std::vector<int32_t>(0x10000, -1);
    // Character → code; -1 for none. Built only when something is first
    // encoded, since the start of the application only decodes.
    std::vector<int32_t> toCode;
};

// Converts one code page 932 byte sequence to a single UTF-16 unit with iconv.
int32_t DecodeOne(iconv_t cd, const char* in, size_t len) {
    char inBuf[2] = {in[0], len > 1 ? in[1] : '\0'};
    char* inPtr = inBuf;
    size_t inLeft = len;
    char16_t outBuf[4];
    char* outPtr = reinterpret_cast<char*>(outBuf);
    size_t outLeft = sizeof outBuf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
    if (inLeft != 0 || sizeof outBuf - outLeft != 2) return -1;
    return outBuf[0];
}

int32_t EncodeOne(iconv_t cd, char16_t c) {
    char16_t inBuf[1] = {c};
    char* inPtr = reinterpret_cast<char*>(inBuf);
    size_t inLeft = 2;
    unsigned char outBuf[8];
    char* outPtr = reinterpret_cast<char*>(outBuf);
    size_t outLeft = sizeof outBuf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
    size_t n = sizeof outBuf - outLeft;
    if (n == 1) return outBuf[0];
    if (n == 2) return outBuf[0] * 256 + outBuf[1];
    return -1;
}

// Single bytes that Windows' code page 932 reads and writes but the system
// converter refuses: 0x80 is U+0080 and 0xA0, 0xFD, 0xFE, 0xFF are the private
// characters U+F8F0 to U+F8F3. Files written on Windows may hold them, so they
// take the same round trip here.
constexpr std::array<std::pair<int, char16_t>, 5> kWindowsSingles{{
    {0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'}}};

void AddWindowsSinglesDecoding(Tables& t) {
    for (const auto& [byte, ch] : kWindowsSingles)
        if (t.toChar[byte] < 0) t.toChar[byte] = ch;
}

void AddWindowsSinglesEncoding(Tables& t) {
    for (const auto& [byte, ch] : kWindowsSingles)
        if (t.toCode[ch] < 0 && t.toChar[byte] == ch) t.toCode[ch] = byte;
}

// Runs `cd` over the whole of `in` (one conversion for many characters
// rather than one per character). A sequence the converter refuses is handed
// to `refused` with its offset and skipped by `skip(offset)` bytes; every
// other stretch of input lands in `out`. Returns false when the converter
// fails for any other reason.
template <typename Refused, typename Skip>
bool ConvertAll(iconv_t cd, std::string_view in, std::string& out, Refused refused, Skip skip) {
    out.assign(in.size() * 2 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) return false;
        const size_t at = in.size() - inLeft;
        refused(at);
        const size_t n = std::min(skip(at), inLeft);
        inPtr += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - outLeft);
    return true;
}

// Every code in one buffer, decoded in one pass: each code that decodes
// yields exactly one UTF-16 unit, so the units line up with the codes that
// were not refused. Should the converter ever give another count, each code
// is decoded on its own instead.
bool DecodeAllCodes(iconv_t dec, Tables& t) {
    std::vector<int32_t> codes;
    std::string in;
    for (int b = 0; b < 0x100; ++b) {
        if (IsCp932LeadByte(static_cast<uint8_t>(b))) continue;
        codes.push_back(b);
        in.push_back(static_cast<char>(b));
    }
    std::vector<size_t> starts;  // byte offset of each code in `in`
    starts.reserve(codes.size() + 12000);
    for (size_t k = 0, at = 0; k < codes.size(); ++k) starts.push_back(at++);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932LeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            codes.push_back(lead * 256 + trail);
            starts.push_back(in.size());
            in.push_back(static_cast<char>(lead));
            in.push_back(static_cast<char>(trail));
        }
    }
    std::vector<bool> refusedCode(codes.size(), false);
    bool misaligned = false;  // refused in the middle of a code
    auto indexAt = [&](size_t offset) {
        const auto it = std::lower_bound(starts.begin(), starts.end(), offset);
        if (it == starts.end() || *it != offset) misaligned = true;
        return static_cast<size_t>(it - starts.begin());
    };
    std::string out;
    const bool ok = ConvertAll(
        dec, in, out,
        [&](size_t at) {
            const size_t k = indexAt(at);
            if (k < refusedCode.size()) refusedCode[k] = true;
        },
        [&](size_t at) {
            const size_t k = indexAt(at);
            return k < codes.size() && codes[k] > 0xFF ? size_t{2} : size_t{1};
        });
    if (!ok || misaligned) return false;
    size_t accepted = 0;
    for (bool r : refusedCode) accepted += r ? 0 : 1;
    if (out.size() != accepted * 2) return false;
    size_t unit = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        if (refusedCode[k]) continue;
        char16_t c;
        std::memcpy(&c, out.data() + 2 * unit++, 2);
        t.toChar[static_cast<size_t>(codes[k])] = c;
    }
    return true;
}

// Every character some code decodes to, encoded in one pass; the output is
// split by its lead bytes. Should the converter's output not split into one
// code per accepted character, each character is encoded on its own instead.
bool EncodeAllChars(iconv_t enc, Tables& t, const std::vector<char16_t>& chars) {
    std::string in(chars.size() * 2, '\0');
    std::memcpy(in.data(), chars.data(), in.size());
    std::vector<bool> refusedChar(chars.size(), false);
    std::string out;
    const bool ok = ConvertAll(
        enc, in, out, [&](size_t at) { refusedChar[at / 2] = true; }, [](size_t) { return size_t{2}; });
    if (!ok) return false;
    std::vector<int32_t> found(chars.size(), -1);
    size_t pos = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
        if (refusedChar[k]) continue;
        if (pos >= out.size()) return false;
        const uint8_t b = static_cast<uint8_t>(out[pos]);
        if (IsCp932LeadByte(b)) {
            if (pos + 1 >= out.size()) return false;
            found[k] = b * 256 + static_cast<uint8_t>(out[pos + 1]);
            pos += 2;
        } else {
            found[k] = b;
            pos += 1;
        }
    }
    if (pos != out.size()) return false;
    for (size_t k = 0; k < chars.size(); ++k) {
        const int32_t code = found[k];
        if (code >= 0 && t.toChar[static_cast<size_t>(code)] == chars[k]) t.toCode[chars[k]] = code;
    }
    return true;
}

// The same tables one code and one character at a time: the slow way, kept
// for a converter whose bulk output cannot be lined up with its input.
void DecodeEachCode(iconv_t dec, Tables& t) {
    for (int b = 0; b < 0x100; ++b) {
        if (IsCp932LeadByte(static_cast<uint8_t>(b))) continue;
        char in = static_cast<char>(b);
        t.toChar[b] = DecodeOne(dec, &in, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932LeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            t.toChar[lead * 256 + trail] = DecodeOne(dec, in, 2);
        }
    }
}

void EncodeEachChar(iconv_t enc, Tables& t, const std::vector<char16_t>& chars) {
    for (char16_t c : chars) {
        int32_t code = EncodeOne(enc, c);
        if (code >= 0 && code <= 0xFFFF && t.toChar[static_cast<size_t>(code)] == c) t.toCode[c] = code;
    }
}

std::unique_ptr<Tables> BuildDecoding(bool bulk) {
    auto t = std::make_unique<Tables>();
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    if (dec == reinterpret_cast<iconv_t>(-1)) {
        // Without the system converter only ASCII can be handled exactly.
        for (int c = 0; c < 0x80; ++c) t->toChar[c] = c;
        AddWindowsSinglesDecoding(*t);
        return t;
    }
    if (!bulk || !DecodeAllCodes(dec, *t)) {
        std::fill(t->toChar.begin(), t->toChar.end(), -1);
        DecodeEachCode(dec, *t);
    }
    iconv_close(dec);
    AddWindowsSinglesDecoding(*t);
    return t;
}

// The encoding direction decides among codes that share a character (the NEC
// and IBM extension rows), exactly as the converter writes files. Only
// characters some code decodes to can have a code, so only they are asked
// (about an eighth of the BMP).
void AddEncoding(Tables& t, bool bulk) {
    t.toCode.assign(0x10000, -1);
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    if (enc == reinterpret_cast<iconv_t>(-1)) {
        for (int c = 0; c < 0x80; ++c)
            if (t.toChar[c] == c) t.toCode[c] = c;
        AddWindowsSinglesEncoding(t);
        return;
    }
    std::vector<bool> decoded(0x10000, false);
    for (int32_t ch : t.toChar) {
        if (ch >= 0) decoded[static_cast<size_t>(ch)] = true;
    }
    std::vector<char16_t> chars;
    for (int c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (decoded[static_cast<size_t>(c)]) chars.push_back(static_cast<char16_t>(c));
    }
    if (!bulk || !EncodeAllChars(enc, t, chars)) {
        std::fill(t.toCode.begin(), t.toCode.end(), -1);
        EncodeEachChar(enc, t, chars);
    }
    iconv_close(enc);
    AddWindowsSinglesEncoding(t);
}

// Both tables are built once, each on first use.
const Tables& GetTables() {
    static const std::unique_ptr<Tables> tables = BuildDecoding(true);
    return *tables;
}

const Tables& GetCodeTables() {
    static const std::unique_ptr<Tables> tables = [] {
        auto t = std::make_unique<Tables>(GetTables());
        AddEncoding(*t, true);
        return t;
    }();
    return *tables;
}

}  // namespace

bool IsCp932LeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

int32_t Cp932Code(char16_t c) { return GetCodeTables().toCode[c]; }

int32_t Cp932Char(int32_t code) {
    if (code < 0 || code > 0xFFFF) return -1;
    return GetTables().toChar[code];
}

bool DecodeCp932(std::string_view bytes, std::u16string& out, size_t* badOffset) {
    const int32_t* toChar = GetTables().toChar.data();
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
        // lead-byte test.
        for (int32_t ch; i < n && p[i] < 0x80 && (ch = toChar[p[i]]) >= 0; ++i) *o++ = static_cast<char16_t>(ch);
        if (i == n) break;
        const uint8_t b = p[i];
        int32_t ch;
        size_t len = 1;
        if (IsCp932LeadByte(b)) {
            if (i + 1 >= n) {
                ch = -1;
            } else {
                ch = toChar[b * 256 + p[i + 1]];
                len = 2;
            }
        } else {
            ch = toChar[b];
        }
        if (ch < 0) {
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
    const Tables& t = GetCodeTables();
    out.clear();
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t code = t.toCode[text[i]];
        if (code < 0) {
            if (badIndex) *badIndex = i;
            return false;
        }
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
        const bool whole = EncodeCp932(text.substr(pos), part, &bad);
        out += part;
        if (whole) break;
        const size_t at = pos + bad;
        uint32_t cp = text[at];
        size_t used = 1;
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
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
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
