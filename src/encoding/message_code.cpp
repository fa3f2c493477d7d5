/*
 * Converts typed message text to the device's dial-code strings and back. EncodeMessage tries each
 * character as kuten, then as an extended code, then as a free code, and writes a mode prefix only
 * when the table changes. DecodeMessage reads those prefixes and a few other dial sequences back.
 * Code lookups use the reference-data lists; while those lists are empty every lookup returns
 * empty. Kuten goes through Cp932Code, SjisToJis and JisToKuten one way, and through KutenToJis,
 * JisToSjis and Cp932Char the other way.
 */
#include "encoding/message_code.h"

#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"

namespace du21r {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Pads to two digits so a kuten text is always four characters: row 5 becomes "05".
void AppendTwoDigits(std::u16string& out, int32_t value) {
    if (value >= 0 && value < 100) {
        out.push_back(static_cast<char16_t>(u'0' + value / 10));
        out.push_back(static_cast<char16_t>(u'0' + value % 10));
        return;
    }
    // Only reachable with codes that are not JIS X 0208 characters.
    out += DecimalText(value);
}

// The value of a digit pair as the system's numeric reading takes it: leading
// digits count, reading stops at the first other character.
int32_t LeadingNumber(std::u16string_view text) {
    // Stops at the first non-digit, and the empty text gives 0: "5x" reads as 5, "" as 0.
    int32_t v = 0;
    for (char16_t c : text) {
        if (!IsDigit(c)) break;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Index of `ch` in a sorted code-by-character list, or -1.
int32_t FindCharacter(const CStringList& list, char16_t ch) {
    const std::u16string key(1, ch);
    int32_t index = 0;
    return list.Find(key, index) ? index : -1;
}

std::u16string LookupCode(const CStringList& codeList, const CStringList& charList, std::u16string_view text,
                          std::u16string* display) {
    if (text.empty()) return {};
    // Only the first character of `text` is looked up; in the sorted code list each character's
    // object is its two-digit code.
    const int32_t index = FindCharacter(codeList, text.front());
    if (index < 0) return {};
    std::u16string code = codeList.ObjectString(index);
    if (display) {
        int32_t at = 0;
        // The display form is found by the code in the character list; if it is not there,
        // `display` keeps its old value.
        if (charList.Find(code, at)) *display = charList.ObjectString(at);
    }
    return code;
}

bool HasCode(const CStringList& codeList, char16_t ch) { return FindCharacter(codeList, ch) >= 0; }

// Kuten character test without building the text: a double-byte code of code
// page 932 outside the machine-dependent ranges.
bool IsKutenCharacter(char16_t ch) {
    const int32_t code = Cp932Code(ch);
    if (code <= 0xFF) return false;  // single-byte, or not in code page 932
    return !IsMachineDependentChar(ch);
}

// The ranges are Shift-JIS codes, so callers pass a Cp932Code result, not a JIS code.
bool IsMachineDependentCode(int32_t code) {
    return (code >= 0x8540 && code <= 0x889E) || (code >= 0xEB40 && code <= 0xEFFC) ||
           (code >= 0xF040 && code <= 0xFCFC);
}

}  // namespace

// Worked example: 0x8341 has s1 0x83 with base 0x70, and s2 0x41 is below 0x9F, so the row is odd:
// j1 = 2*19-1 = 0x25 and j2 = 0x41-0x1F = 0x22, giving 0x2522. A trail byte of 0x9F or more marks
// an even row.
int32_t SjisToJis(int32_t code) {
    const int32_t s1 = (code >> 8) & 0xFF;
    const int32_t s2 = code & 0xFF;
    const int32_t base = s1 < 0xA0 ? 0x70 : 0xB0;
    int32_t j1, j2;
    if (s2 < 0x9F) {
        j1 = 2 * (s1 - base) - 1;
        // Trail bytes from 0x80 up skip 0x7F, which is never a trail byte, so they subtract one
        // more.
        j2 = s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F;
    } else {
        j1 = 2 * (s1 - base);
        j2 = s2 - 0x7E;
    }
    return j1 * 256 + j2;
}

int32_t JisToSjis(int32_t code) {
    const int32_t j1 = (code >> 8) & 0xFF;
    const int32_t j2 = code & 0xFF;
    // The inverse of SjisToJis: 0x2522 gives s1 = 38/2+0x70 = 0x83, and its odd row gives s2 =
    // 0x22+0x1F = 0x41, so the result is 0x8341.
    const int32_t s1 = (j1 + 1) / 2 + (j1 < 0x5F ? 0x70 : 0xB0);
    int32_t s2;
    if (j1 % 2 == 1)
        s2 = j2 >= 0x60 ? j2 + 0x20 : j2 + 0x1F;
    else
        s2 = j2 + 0x7E;
    return s1 * 256 + s2;
}

std::u16string JisToKuten(int32_t code) {
    std::u16string out;
    // Each JIS byte minus 0x20 is the row or cell number: 0x2522 gives 5 and 2, so "0502".
    AppendTwoDigits(out, ((code >> 8) & 0xFF) - 0x20);
    AppendTwoDigits(out, (code & 0xFF) - 0x20);
    return out;
}

int32_t KutenToJis(std::u16string_view kuten) {
    // There is no range check here: a missing or non-digit cell reads as 0, so "05" gives 0x2520.
    // DecodeMessage checks 1-94 before it calls this.
    const int32_t row = LeadingNumber(kuten.substr(0, 2));
    const int32_t cell = LeadingNumber(kuten.size() > 2 ? kuten.substr(2, 2) : std::u16string_view{});
    return (row + 0x20) * 256 + (cell + 0x20);
}

bool IsMachineDependentChar(char16_t ch) { return IsMachineDependentCode(Cp932Code(ch)); }

bool IsDoubleByteChar(char16_t ch) {
    const int32_t code = Cp932Code(ch);
    if (code <= 0xFF) return false;
    // A code above 0xFF whose high byte is not a lead byte is not counted as double-byte.
    return IsCp932LeadByte(static_cast<uint8_t>(code >> 8));
}

bool IsDoubleByteChar(std::u16string_view text) { return !text.empty() && IsDoubleByteChar(text.front()); }

std::u16string GetKutenCode(char16_t ch) {
    // Single-byte and machine-dependent characters have no kuten text here.
    if (!IsDoubleByteChar(ch) || IsMachineDependentChar(ch)) return {};
    return JisToKuten(SjisToJis(Cp932Code(ch)));
}

std::u16string GetKutenCode(std::u16string_view text) {
    if (text.empty()) return {};
    return GetKutenCode(text.front());
}

std::u16string GetFreeMsgCode(std::u16string_view text, std::u16string& display) {
    return LookupCode(FreeMsgCodeList, FreeMsgCharList, text, &display);
}

std::u16string GetExtMsgCode(std::u16string_view text, std::u16string& display) {
    return LookupCode(ExtMsgCodeList, ExtMsgCharList, text, &display);
}

std::u16string GetFreeMsgCode(std::u16string_view text) {
    return LookupCode(FreeMsgCodeList, FreeMsgCharList, text, nullptr);
}

std::u16string GetExtMsgCode(std::u16string_view text) {
    return LookupCode(ExtMsgCodeList, ExtMsgCharList, text, nullptr);
}

bool IsAllDigits(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsDigit(c)) return false;
    return true;
}

std::u16string EncodeMessage(std::u16string_view text, bool allowFree, bool allowExt, bool allowKuten) {
    enum class Mode { None, Free, Ext };
    Mode mode = Mode::None;
    std::u16string out;
    // Five output characters per input is the cost of a kuten character; mode prefixes can still
    // push the string past this.
    out.reserve(text.size() * 5);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        // Kuten comes before both tables. Resetting the mode makes the next table code write its
        // prefix again, because the decoder reads bare digits after "#RRCC" as plain text.
        if (allowKuten && IsKutenCharacter(ch)) {
            out.push_back(u'#');
            out += JisToKuten(SjisToJis(Cp932Code(ch)));
            mode = Mode::None;
            continue;
        }
        const std::u16string_view one = text.substr(i, 1);
        if (allowExt) {
            const std::u16string e = GetExtMsgCode(one);
            if (!e.empty()) {
                // A prefix starts each run of one table: free, free, extended, free gives
                // "*2*2aabb*3*3cc*2*2dd". A character that no permitted table has is dropped and
                // leaves the mode as it was.
                if (mode != Mode::Ext) {
                    out += u"*3*3";
                    mode = Mode::Ext;
                }
                out += e;
                continue;
            }
        }
        if (allowFree) {
            const std::u16string f = GetFreeMsgCode(one);
            if (!f.empty()) {
                if (mode != Mode::Free) {
                    out += u"*2*2";
                    mode = Mode::Free;
                }
                out += f;
                continue;
            }
        }
    }
    return out;
}

bool CanEncodeMessage(std::u16string_view text, bool allowFree, bool allowExt, bool allowKuten) {
    // Makes the same tests in the same order as EncodeMessage, so true means nothing would be
    // dropped.
    for (char16_t ch : text) {
        if (allowKuten && IsKutenCharacter(ch)) continue;
        if (allowExt && HasCode(ExtMsgCodeList, ch)) continue;
        if (allowFree && HasCode(FreeMsgCodeList, ch)) continue;
        return false;
    }
    return true;
}

std::u16string DecodeMessage(std::u16string_view codes) {
    const size_t n = codes.size();
    // The string is read as if "##" followed it, so it always ends; positions
    // beyond that read as NUL, which matches no element.
    auto at = [&](size_t i) -> char16_t {
        if (i < n) return codes[i];
        if (i < n + 2) return u'#';
        return u'\0';
    };
    auto digits = [&](size_t i, size_t count) {
        for (size_t k = 0; k < count; ++k)
            if (!IsDigit(at(i + k))) return false;
        return true;
    };
    auto is = [&](size_t i, std::u16string_view s) {
        for (size_t k = 0; k < s.size(); ++k)
            if (at(i + k) != s[k]) return false;
        return true;
    };
    auto codeRun = [&](size_t& p, const CStringList& charList, std::u16string& out) {
        // Skips the four-character prefix, then takes digit pairs until something else appears.
        // "*2*21234##" looks up "12" and then "34", and a pair the character list lacks is copied
        // as its two digits.
        p += 4;
        while (digits(p, 2)) {
            const std::u16string pair{at(p), at(p + 1)};
            int32_t index = 0;
            if (charList.Find(pair, index))
                out += charList.ObjectString(index);
            else
                out += pair;
            p += 2;
        }
    };

    std::u16string out;
    size_t p = 0;
    for (;;) {
        // A "##" inside the text also ends decoding. Every branch moves only over characters that
        // exist, so p lands exactly on the end, where the added "##" stops the loop.
        if (is(p, u"##")) return out;
        const char16_t c = at(p);
        if (c == u'#' && digits(p + 1, 4)) {
            const std::u16string_view kuten = codes.substr(p + 1, 4);
            const int32_t row = (kuten[0] - u'0') * 10 + (kuten[1] - u'0');
            const int32_t cell = (kuten[2] - u'0') * 10 + (kuten[3] - u'0');
            // A row or cell outside 1-94, or a code that stands for no
            // character, is not a kuten character: it is shown as written
            // rather than as some neighbouring character.
            const int32_t ch = (row >= 1 && row <= 94 && cell >= 1 && cell <= 94)
                                   ? Cp932Char(JisToSjis(KutenToJis(kuten)))
                                   : -1;
            if (ch >= 0)
                out.push_back(static_cast<char16_t>(ch));
            else
                out += codes.substr(p, 5);
            // Both outcomes use up the "#" and the four digits.
            p += 5;
        } else if (is(p, u"*2*2") && digits(p + 4, 2)) {
            codeRun(p, FreeMsgCharList, out);
        } else if (is(p, u"*3*3") && digits(p + 4, 2)) {
            codeRun(p, ExtMsgCharList, out);
        } else if (is(p, u"*4*4") && digits(p + 4, 2)) {
            // "*4*4" and "*05" sequences with their two digits are copied unchanged.
            out += codes.substr(p, 6);
            p += 6;
        } else if (is(p, u"*05") && digits(p + 3, 2)) {
            out += codes.substr(p, 5);
            p += 5;
        } else if (c == u'*' && (at(p + 1) == u'2' || at(p + 1) == u'4' || at(p + 1) == u'6' || at(p + 1) == u'8')) {
            switch (at(p + 1)) {
                case u'2': out.push_back(u'-'); break;
                case u'4': out.push_back(u'('); break;
                case u'6': out.push_back(u')'); break;
                default: out.push_back(u' '); break;
            }
            p += 2;
        } else {
            // Any other character is copied alone, including a "#" without four digits after it.
            out.push_back(c);
            p += 1;
        }
    }
}

int32_t MessageLength(std::u16string_view text, int32_t maxFullWidth, int32_t maxHalfWidth) {
    // With equal maxima every character counts 1. With different maxima, three double-byte
    // characters count 6.
    if (maxFullWidth == maxHalfWidth) return static_cast<int32_t>(text.size());
    int32_t length = 0;
    for (char16_t ch : text) length += IsDoubleByteChar(ch) ? 2 : 1;
    return length;
}

int32_t MessageLength(std::u16string_view text) {
    // Settings gets these maxima from ApplyMojiLimit, so the count follows the limit item that was
    // applied last.
    return MessageLength(text, Settings.MaxFullWidth, Settings.MaxHalfWidth);
}

}  // namespace du21r
