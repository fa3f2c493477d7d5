#include "core/cls_ini.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "text/cp932.h"
#include "support/atomic_file.h"
#include "support/du_error.h"

namespace du21r {
namespace {

// No file the program keeps comes anywhere near this; a larger one is refused
// rather than read into memory.
constexpr size_t kMaxIniFileBytes = 32u * 1024u * 1024u;

// Conversion failures carry the runtime's numbers and texts, which the
// settings file reader writes to the system log.
constexpr int32_t kTypeMismatch = 13;
constexpr int32_t kOverflow = 6;

[[noreturn]] void RaiseTypeMismatch(const char* getter) {
    throw DuError(kTypeMismatch, std::string("Cls_Ini.") + getter, u"型が一致しません。");
}

[[noreturn]] void RaiseOverflow(const char* getter) {
    throw DuError(kOverflow, std::string("Cls_Ini.") + getter, u"オーバーフローしました。");
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The stored text without its leading and trailing blanks, narrowed to ASCII;
// false when anything else than ASCII remains (it can then be no number).
bool TrimmedAscii(const std::u16string& text, std::string& out) {
    size_t b = 0;
    size_t e = text.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    out.clear();
    for (size_t k = b; k < e; ++k) {
        if (text[k] >= 0x80) return false;
        out.push_back(static_cast<char>(text[k]));
    }
    return true;
}

// A decimal integer with an optional sign. Returns false for anything else;
// sets `overflow` when it is a well-formed number outside [lo, hi].
bool ParseInteger(const std::u16string& text, int64_t lo, int64_t hi, int64_t& value, bool& overflow) {
    overflow = false;
    std::string s;
    if (!TrimmedAscii(text, s) || s.empty()) return false;
    size_t k = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        k = 1;
    }
    if (k == s.size()) return false;
    int64_t magnitude = 0;
    for (; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        // Keep counting digits after an overflow so that "12x" stays a mismatch.
        if (!overflow) {
            magnitude = magnitude * 10 + (s[k] - '0');
            if (magnitude > int64_t{1} << 40) overflow = true;
        }
    }
    if (overflow) return true;
    value = negative ? -magnitude : magnitude;
    if (value < lo || value > hi) overflow = true;
    return true;
}

bool ParseDouble(const std::u16string& text, double& value) {
    std::string s;
    if (!TrimmedAscii(text, s) || s.empty()) return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    if (first == last || *first == '+') return false;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr != last) return false;
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (ec != std::errc())
        return false;
    // from_chars also reads "inf" and "nan", which are no stored numbers.
    for (const char* p = first; p != last; ++p)
        if ((*p < '0' || *p > '9') && *p != '.' && *p != 'e' && *p != 'E' && *p != '-' && *p != '+')
            return false;
    return true;
}

template <typename T>
std::u16string ShortestText(T value) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? Ascii(std::string(buf, ptr)) : u"0";
}

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
    size_t k = 0;
    for (; k < a.size() && b[k]; ++k) {
        char x = a[k];
        char y = b[k];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return k == a.size() && b[k] == '\0';
}

// Name comparisons without building the name: lookups run over every key
// line of a document, so they must not allocate.
bool SectionNamed(const std::u16string& header, const std::u16string& name) {
    return header.size() == name.size() + 2 && header.compare(1, name.size(), name) == 0;
}

bool KeyNamed(const std::u16string& line, const std::u16string& name) {
    return line.size() > name.size() && line[name.size()] == u'=' &&
           line.compare(0, name.size(), name) == 0 && line.find(u'=') == name.size();
}

}  // namespace

// --- line classification -------------------------------------------------------------------

bool Cls_Ini::IsSectionLine(const std::u16string& line) {
    return line.size() >= 2 && line.front() == u'[' && line.back() == u']';
}

bool Cls_Ini::IsKeyLine(const std::u16string& line) {
    return !line.empty() && line.front() != u';' && line.find(u'=') != std::u16string::npos;
}

std::u16string Cls_Ini::SectionNameOf(const std::u16string& line) { return line.substr(1, line.size() - 2); }

std::u16string Cls_Ini::KeyNameOf(const std::u16string& line) { return line.substr(0, line.find(u'=')); }

std::u16string Cls_Ini::ValueOf(const std::u16string& line) { return line.substr(line.find(u'=') + 1); }

std::u16string Cls_Ini::MakeSectionLine(const std::u16string& name) { return u"[" + name + u"]"; }

std::u16string Cls_Ini::MakeKeyLine(const std::u16string& name, const std::u16string& value) {
    return name + u"=" + value;
}

// --- lookups ----------------------------------------------------------------------------------

int32_t Cls_Ini::KeyCount(int32_t SectionNo, const std::u16string& SectionName) const {
    const int32_t n = SectCount();
    if (n == 0 || SectionNo >= n) return 0;
    if (SectionNo >= 0) return static_cast<int32_t>(sections_[SectionNo].keys.size());
    if (!SectionName.empty()) {
        for (const auto& sec : sections_)
            if (SectionNamed(sec.header, SectionName)) return static_cast<int32_t>(sec.keys.size());
        return 0;
    }
    int64_t sum = 0;
    for (const auto& sec : sections_) sum += static_cast<int64_t>(sec.keys.size());
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

std::u16string Cls_Ini::GetSect(int32_t SectionNo) const {
    if (SectionNo < 0 || SectionNo >= SectCount()) return u"";
    return SectionNameOf(sections_[SectionNo].header);
}

std::u16string Cls_Ini::GetKey(const std::u16string& SectionName, int32_t KeyNo) const {
    for (const auto& sec : sections_) {
        if (!SectionNamed(sec.header, SectionName)) continue;
        if (KeyNo < 0 || static_cast<size_t>(KeyNo) >= sec.keys.size()) return u"";
        return KeyNameOf(sec.keys[KeyNo]);
    }
    return u"";
}

std::u16string Cls_Ini::GetValue(const std::u16string& SectionName, const std::u16string& KeyName,
                                 const std::u16string& Default) const {
    for (const auto& sec : sections_) {
        if (!SectionNamed(sec.header, SectionName)) continue;
        for (const auto& line : sec.keys)
            if (KeyNamed(line, KeyName)) return ValueOf(line);
    }
    return Default;
}

// --- changes ----------------------------------------------------------------------------------

bool Cls_Ini::SetValue(const std::u16string& SectionName, const std::u16string& KeyName,
                       const std::u16string& Value) {
    if (path_.empty()) return false;
    SectionRecord* target = nullptr;
    for (auto& sec : sections_) {
        // A section of that name without keys is passed over.
        if (!sec.keys.empty() && SectionNamed(sec.header, SectionName)) {
            target = &sec;
            break;
        }
    }
    const std::u16string line = MakeKeyLine(KeyName, Value);
    if (target) {
        bool replaced = false;
        for (auto& key : target->keys) {
            if (KeyNamed(key, KeyName)) {
                key = line;
                replaced = true;
                break;
            }
        }
        if (!replaced) target->keys.push_back(line);
    } else {
        sections_.push_back(SectionRecord{MakeSectionLine(SectionName), {line}});
    }
    if (mode_ != 0) return Save();
    return true;
}

bool Cls_Ini::Delete(const std::u16string& Section, const std::u16string& Key) {
    if (sections_.empty()) return false;
    bool removed = false;
    if (!Key.empty()) {
        for (auto& sec : sections_) {
            if (!SectionNamed(sec.header, Section)) continue;
            if (sec.keys.empty()) break;
            auto& keys = sec.keys;
            for (size_t k = keys.size(); k-- > 0;) {
                if (KeyNamed(keys[k], Key)) {
                    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(k));
                    removed = true;
                }
            }
        }
    } else {
        size_t remaining = 0;
        for (const auto& sec : sections_)
            if (!SectionNamed(sec.header, Section)) ++remaining;
        // A document always keeps at least one section: removing the last
        // one is refused and changes nothing.
        if (remaining == 0) return false;
        std::vector<SectionRecord> kept;
        kept.reserve(remaining);
        for (auto& sec : sections_)
            if (!SectionNamed(sec.header, Section)) kept.push_back(std::move(sec));
        removed = kept.size() != sections_.size();
        sections_ = std::move(kept);
    }
    if (mode_ != 0) return Save();
    return removed;
}

// --- file -------------------------------------------------------------------------------------

bool Cls_Ini::Read() {
    std::string bytes;
    switch (ReadWholeFile(path_, bytes, kMaxIniFileBytes)) {
        case FileReadStatus::Ok:
            break;
        case FileReadStatus::NotFound:
            readStatus_ = IniReadStatus::Missing;
            return false;
        default:
            readStatus_ = IniReadStatus::Unreadable;
            return false;
    }
    if (bytes.empty()) {
        readStatus_ = IniReadStatus::Empty;
        return false;
    }
    // Lines end at CR LF or at a lone CR; the end itself is not part of the
    // line, and a final line end opens no further line. CR and LF are never
    // part of a double-byte character, so the bytes can be split before they
    // are decoded, and a line that is not code page 932 is known by its number.
    std::vector<std::u16string> lines;
    std::vector<int32_t> skipped;
    size_t start = 0;
    int32_t number = 0;
    auto take = [&](size_t end) {
        ++number;
        std::u16string line;
        if (DecodeCp932(std::string_view(bytes).substr(start, end - start), line)) {
            lines.push_back(std::move(line));
            return true;
        }
        skipped.push_back(number);
        return skipUndecodable_;
    };
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] != '\r') continue;
        if (!take(k)) {
            readStatus_ = IniReadStatus::NotText;
            return false;
        }
        if (k + 1 < bytes.size() && bytes[k + 1] == '\n') ++k;
        start = k + 1;
    }
    if (start < bytes.size() && !take(bytes.size())) {
        readStatus_ = IniReadStatus::NotText;
        return false;
    }
    skippedLines_ = std::move(skipped);

    // A key line before the first section belongs to no section.
    size_t current = std::u16string::npos;
    for (const auto& line : lines) {
        if (IsSectionLine(line)) {
            sections_.push_back(SectionRecord{line, {}});
            current = sections_.size() - 1;
        } else if (IsKeyLine(line) && current != std::u16string::npos) {
            sections_[current].keys.push_back(line);
        }
    }
    lines_ = std::move(lines);
    linesFilled_ = true;
    readStatus_ = IniReadStatus::Ok;
    return true;
}

void Cls_Ini::RebuildLines() {
    if (sections_.empty()) {
        lines_.assign(1, u"");
        return;
    }
    if (!linesFilled_) {
        // A placeholder section line: it marks where the first section goes
        // and never reaches the output itself.
        lines_.assign(1, u"[Dummy]");
        linesFilled_ = true;
    }
    std::vector<std::u16string> out;
    size_t j = 0;
    for (size_t i = 0; j < sections_.size(); ++i) {
        if (i >= lines_.size() || IsSectionLine(lines_[i])) {
            if (j > 0 && !out.empty() && !out.back().empty()) out.emplace_back();
            out.push_back(sections_[j].header);
            out.insert(out.end(), sections_[j].keys.begin(), sections_[j].keys.end());
            ++j;
        } else if (!IsKeyLine(lines_[i])) {
            out.push_back(lines_[i]);
        }
    }
    lines_ = std::move(out);
}

bool Cls_Ini::Save() {
    if (path_.empty()) return false;
    RebuildLines();
    std::string bytes;
    for (const auto& line : lines_) {
        if (line.find(u'\r') != std::u16string::npos) return false;
        std::string encoded;
        if (!EncodeCp932(line, encoded)) return false;
        bytes += encoded;
        bytes += "\r\n";
    }
    return ReplaceFileAtomically(path_, bytes);
}

void Cls_Ini::Release() {
    path_.clear();
    section_.clear();
    mode_ = 0;
    sections_.clear();
    lines_.clear();
    linesFilled_ = false;
    readStatus_ = IniReadStatus::NotRead;
    skippedLines_.clear();
}

// --- typed accessors --------------------------------------------------------------------------

bool Cls_Ini::SetInt(const std::u16string& KeyName, int16_t Value) {
    return SetValue(section_, KeyName, Ascii(std::to_string(Value)));
}

int16_t Cls_Ini::GetInt(const std::u16string& KeyName, int16_t Default) const {
    std::u16string text = GetValue(section_, KeyName, Ascii(std::to_string(Default)));
    int64_t v = 0;
    bool overflow = false;
    if (!ParseInteger(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), v,
                      overflow))
        RaiseTypeMismatch("GetInt");
    if (overflow) RaiseOverflow("GetInt");
    return static_cast<int16_t>(v);
}

bool Cls_Ini::SetString(const std::u16string& KeyName, const std::u16string& Value) {
    return SetValue(section_, KeyName, Value);
}

std::u16string Cls_Ini::GetString(const std::u16string& KeyName, const std::u16string& Default) const {
    return GetValue(section_, KeyName, Default);
}

bool Cls_Ini::SetLong(const std::u16string& KeyName, int32_t Value) {
    return SetValue(section_, KeyName, Ascii(std::to_string(Value)));
}

int32_t Cls_Ini::GetLong(const std::u16string& KeyName, int32_t Default) const {
    std::u16string text = GetValue(section_, KeyName, Ascii(std::to_string(Default)));
    int64_t v = 0;
    bool overflow = false;
    if (!ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v,
                      overflow))
        RaiseTypeMismatch("GetLong");
    if (overflow) RaiseOverflow("GetLong");
    return static_cast<int32_t>(v);
}

bool Cls_Ini::SetBool(const std::u16string& KeyName, bool Value) {
    return SetValue(section_, KeyName, Value ? u"True" : u"False");
}

bool Cls_Ini::GetBool(const std::u16string& KeyName, bool Default) const {
    std::u16string text = GetValue(section_, KeyName, Default ? u"True" : u"False");
    std::string s;
    if (TrimmedAscii(text, s)) {
        if (EqualsIgnoringAsciiCase(s, "true")) return true;
        if (EqualsIgnoringAsciiCase(s, "false")) return false;
    }
    // Numbers count too, non-zero being true, whatever their size.
    double v = 0;
    if (!ParseDouble(text, v)) RaiseTypeMismatch("GetBool");
    return v != 0;
}

bool Cls_Ini::SetDouble(const std::u16string& KeyName, double Value) {
    return SetValue(section_, KeyName, ShortestText(Value));
}

double Cls_Ini::GetDouble(const std::u16string& KeyName, double Default) const {
    std::u16string text = GetValue(section_, KeyName, ShortestText(Default));
    double v = 0;
    if (!ParseDouble(text, v)) RaiseTypeMismatch("GetDouble");
    if (!std::isfinite(v)) RaiseOverflow("GetDouble");
    return v;
}

bool Cls_Ini::SetSingle(const std::u16string& KeyName, float Value) {
    return SetValue(section_, KeyName, ShortestText(Value));
}

float Cls_Ini::GetSingle(const std::u16string& KeyName, float Default) const {
    std::u16string text = GetValue(section_, KeyName, ShortestText(Default));
    double v = 0;
    if (!ParseDouble(text, v)) RaiseTypeMismatch("GetSingle");
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) RaiseOverflow("GetSingle");
    return static_cast<float>(v);
}

}  // namespace du21r
