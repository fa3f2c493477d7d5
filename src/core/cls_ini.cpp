#include "core/cls_ini.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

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
bool SectionNamed(std::u16string_view header, std::u16string_view name) {
    return header.size() == name.size() + 2 && header.substr(1, name.size()) == name;
}

bool KeyNamed(std::u16string_view line, std::u16string_view name) {
    return line.size() > name.size() && line[name.size()] == u'=' && line.substr(0, name.size()) == name &&
           line.find(u'=') == name.size();
}

}  // namespace

// --- line classification -------------------------------------------------------------------

bool Cls_Ini::IsSectionLine(std::u16string_view line) {
    return line.size() >= 2 && line.front() == u'[' && line.back() == u']';
}

bool Cls_Ini::IsKeyLine(std::u16string_view line) {
    return !line.empty() && line.front() != u';' && line.find(u'=') != std::u16string_view::npos;
}

std::u16string_view Cls_Ini::SectionNameOf(std::u16string_view line) { return line.substr(1, line.size() - 2); }

std::u16string_view Cls_Ini::KeyNameOf(std::u16string_view line) { return line.substr(0, line.find(u'=')); }

std::u16string_view Cls_Ini::ValueOf(std::u16string_view line) { return line.substr(line.find(u'=') + 1); }

std::u16string Cls_Ini::MakeSectionLine(const std::u16string& name) { return u"[" + name + u"]"; }

std::u16string Cls_Ini::MakeKeyLine(const std::u16string& name, const std::u16string& value) {
    return name + u"=" + value;
}

// --- line storage -----------------------------------------------------------------------------

std::u16string_view Cls_Ini::View(Span s) const {
    if (s.off & kMade) return std::u16string_view(made_).substr(s.off & ~kMade, s.len);
    return std::u16string_view(read_).substr(s.off, s.len);
}

Cls_Ini::Span Cls_Ini::Keep(std::u16string_view line) {
    // Offsets stay valid however often the text grows; a document that has
    // made 2 GiB of lines has no business growing further.
    if (made_.size() + line.size() >= kMade) throw std::length_error("Cls_Ini: too many changes");
    Span s{static_cast<uint32_t>(made_.size()) | kMade, static_cast<uint32_t>(line.size())};
    made_.append(line);
    return s;
}

template <typename Visit>
void Cls_Ini::ForEachTemplateLine(Visit visit) const {
    if (!templateIsRead_) {
        for (Span s : lines_) visit(s);
        return;
    }
    // Lines end at CR LF or at a lone CR; the end itself is not part of the
    // line, and a final line end opens no further line.
    const std::u16string_view text = View(readLines_);
    const uint32_t base = readLines_.off;
    size_t start = 0;
    for (;;) {
        const size_t cr = text.find(u'\r', start);
        if (cr == std::u16string_view::npos) break;
        visit(Span{base + static_cast<uint32_t>(start), static_cast<uint32_t>(cr - start)});
        start = cr + 1;
        if (start < text.size() && text[start] == u'\n') ++start;
    }
    if (start < text.size())
        visit(Span{base + static_cast<uint32_t>(start), static_cast<uint32_t>(text.size() - start)});
}

std::vector<std::u16string> Cls_Ini::Lines() const {
    std::vector<std::u16string> lines;
    ForEachTemplateLine([&](Span s) { lines.emplace_back(View(s)); });
    return lines;
}

// --- lookups ----------------------------------------------------------------------------------

const Cls_Ini::SectionRecord* Cls_Ini::FirstSection(const std::u16string& name) const {
    for (const auto& sec : sections_)
        if (SectionNamed(View(sec.header), name)) return &sec;
    return nullptr;
}

int32_t Cls_Ini::KeyCount(int32_t SectionNo, const std::u16string& SectionName) const {
    const int32_t n = SectCount();
    if (n == 0 || SectionNo >= n) return 0;
    if (SectionNo >= 0) return static_cast<int32_t>(sections_[SectionNo].keys.size());
    if (!SectionName.empty()) {
        const SectionRecord* sec = FirstSection(SectionName);
        return sec ? static_cast<int32_t>(sec->keys.size()) : 0;
    }
    int64_t sum = 0;
    for (const auto& sec : sections_) sum += static_cast<int64_t>(sec.keys.size());
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

std::u16string Cls_Ini::GetSect(int32_t SectionNo) const {
    if (SectionNo < 0 || SectionNo >= SectCount()) return u"";
    return std::u16string(SectionNameOf(View(sections_[SectionNo].header)));
}

std::u16string Cls_Ini::GetKey(const std::u16string& SectionName, int32_t KeyNo) const {
    const SectionRecord* sec = FirstSection(SectionName);
    if (!sec || KeyNo < 0 || static_cast<size_t>(KeyNo) >= sec->keys.size()) return u"";
    return std::u16string(KeyNameOf(View(sec->keys[KeyNo])));
}

std::u16string Cls_Ini::GetValue(const std::u16string& SectionName, const std::u16string& KeyName,
                                 const std::u16string& Default) const {
    for (const auto& sec : sections_) {
        if (!SectionNamed(View(sec.header), SectionName)) continue;
        for (Span key : sec.keys) {
            const std::u16string_view line = View(key);
            if (KeyNamed(line, KeyName)) return std::u16string(ValueOf(line));
        }
    }
    return Default;
}

std::vector<std::pair<std::u16string_view, std::u16string_view>> Cls_Ini::SectionEntries(
    const std::u16string& SectionName) const {
    std::vector<std::pair<std::u16string_view, std::u16string_view>> entries;
    const SectionRecord* sec = FirstSection(SectionName);
    if (!sec) return entries;
    // Every key comes from this first section, so GetValue finds its first
    // line there: a name repeated takes the value of its first line. The
    // first line of each name is found in an open-addressing table of entry
    // positions (a section of the reference data holds tens of thousands).
    const size_t n = sec->keys.size();
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    std::vector<uint32_t> table(size, 0);  // entry position + 1; 0 is empty
    entries.reserve(n);
    for (Span key : sec->keys) {
        const std::u16string_view line = View(key);
        const std::u16string_view name = KeyNameOf(line);
        std::u16string_view value = ValueOf(line);
        uint64_t hash = 14695981039346656037ull;
        for (char16_t c : name) hash = (hash ^ c) * 1099511628211ull;
        for (size_t slot = hash & (size - 1);; slot = (slot + 1) & (size - 1)) {
            if (table[slot] == 0) {
                table[slot] = static_cast<uint32_t>(entries.size() + 1);
                break;
            }
            const auto& earlier = entries[table[slot] - 1];
            if (earlier.first == name) {
                value = earlier.second;
                break;
            }
        }
        entries.emplace_back(name, value);
    }
    return entries;
}

bool Cls_Ini::SectionHasValue(const std::u16string& SectionName) const {
    const SectionRecord* sec = FirstSection(SectionName);
    if (!sec) return false;
    // A line with a value counts unless its name came earlier with an empty
    // value (a repeated name keeps its first line's value); a name that came
    // earlier with a value would have ended the search there.
    std::unordered_set<std::u16string_view> emptyNames;
    for (Span key : sec->keys) {
        const std::u16string_view line = View(key);
        const std::u16string_view name = KeyNameOf(line);
        if (emptyNames.count(name) != 0) continue;
        if (!ValueOf(line).empty()) return true;
        emptyNames.insert(name);
    }
    return false;
}

// --- changes ----------------------------------------------------------------------------------

bool Cls_Ini::SetValue(const std::u16string& SectionName, const std::u16string& KeyName,
                       const std::u16string& Value) {
    if (path_.empty()) return false;
    SectionRecord* target = nullptr;
    for (auto& sec : sections_) {
        // A section of that name without keys is passed over.
        if (!sec.keys.empty() && SectionNamed(View(sec.header), SectionName)) {
            target = &sec;
            break;
        }
    }
    const Span line = Keep(MakeKeyLine(KeyName, Value));
    if (target) {
        bool replaced = false;
        for (auto& key : target->keys) {
            if (KeyNamed(View(key), KeyName)) {
                key = line;
                replaced = true;
                break;
            }
        }
        if (!replaced) target->keys.push_back(line);
    } else {
        sections_.push_back(SectionRecord{Keep(MakeSectionLine(SectionName)), {line}});
    }
    if (mode_ != 0) return Save();
    return true;
}

bool Cls_Ini::Delete(const std::u16string& Section, const std::u16string& Key) {
    if (sections_.empty()) return false;
    bool removed = false;
    if (!Key.empty()) {
        for (auto& sec : sections_) {
            if (!SectionNamed(View(sec.header), Section)) continue;
            if (sec.keys.empty()) break;
            const size_t before = sec.keys.size();
            std::erase_if(sec.keys, [&](Span key) { return KeyNamed(View(key), Key); });
            if (sec.keys.size() != before) removed = true;
        }
    } else {
        size_t remaining = 0;
        for (const auto& sec : sections_)
            if (!SectionNamed(View(sec.header), Section)) ++remaining;
        // A document always keeps at least one section: removing the last
        // one is refused and changes nothing.
        if (remaining == 0) return false;
        const size_t before = sections_.size();
        std::erase_if(sections_, [&](const SectionRecord& sec) { return SectionNamed(View(sec.header), Section); });
        removed = sections_.size() != before;
    }
    if (mode_ != 0) return Save();
    return removed;
}

// --- file -------------------------------------------------------------------------------------

namespace {

// Decodes a file given piece by piece, line by line, into `text`, judging its
// form on the way, so the file's bytes are never all held beside their text.
// Lines end at CR LF or at a lone CR; CR and LF are never part of a
// double-byte character, so the bytes can be split there before they are
// decoded. With `skipUndecodable` a line that is not code page 932 text is left
// out together with its line end and its number kept (1 for the first);
// without it the first such line makes the whole file undecodable.
class LineDecoder {
public:
    LineDecoder(std::u16string& text, bool skipUndecodable) : text_(text), skip_(skipUndecodable) {}

    void Reserve(size_t bytes) { text_.reserve(bytes); }

    void Feed(std::string_view piece) {
        if (carry_.empty()) {
            carry_.assign(piece.substr(DecodeLines(piece, false)));
            return;
        }
        // A line longer than a piece is only looked at again once it can end.
        const bool mayEnd = carry_.back() == '\r' || piece.find('\r') != std::string_view::npos;
        carry_.append(piece);
        if (mayEnd) carry_.erase(0, DecodeLines(carry_, false));
    }

    void Finish() {
        DecodeLines(carry_, true);
        carry_.clear();
    }

    size_t Bytes() const { return bytes_; }
    bool Decodable() const { return decodable_; }
    TextForm Form() const { return form_.Result(); }
    std::vector<int32_t> TakeSkipped() { return std::move(skipped_); }

private:
    // Decodes the whole lines of `bytes` (with `last`, the rest too) and
    // returns how many bytes that took. A CR at the end waits for the next
    // piece, which may begin with its LF.
    size_t DecodeLines(std::string_view bytes, bool last) {
        size_t start = 0;
        while (start < bytes.size()) {
            const size_t end = bytes.find('\r', start);
            size_t next = bytes.size();
            if (end != std::string_view::npos) {
                next = end + 1;
                if (next == bytes.size() && !last) break;
                if (next < bytes.size() && bytes[next] == '\n') ++next;
            } else if (!last) {
                break;
            }
            Line(bytes.substr(start, next - start));
            start = next;
        }
        return start;
    }

    // One line with its own line end: the walk of the lines splits it again.
    void Line(std::string_view bytes) {
        bytes_ += bytes.size();
        form_.Feed(bytes);
        ++number_;
        if (!decodable_) return;
        if (DecodeCp932(bytes, line_))
            text_ += line_;
        else if (skip_)
            skipped_.push_back(number_);
        else
            decodable_ = false;
    }

    std::u16string& text_;
    const bool skip_;
    std::string carry_;
    std::u16string line_;
    TextFormScanner form_;
    std::vector<int32_t> skipped_;
    size_t bytes_ = 0;
    int32_t number_ = 0;
    bool decodable_ = true;
};

}  // namespace

bool Cls_Ini::Read() {
    form_ = TextForm{};
    std::u16string text;
    {
        LineDecoder decoder(text, skipUndecodable_);
        switch (ReadFileInPieces(
            path_, kMaxIniFileBytes, [&decoder](size_t size) { decoder.Reserve(size); },
            [&decoder](std::string_view piece) { decoder.Feed(piece); })) {
            case FileReadStatus::Ok:
                break;
            case FileReadStatus::NotFound:
                readStatus_ = IniReadStatus::Missing;
                return false;
            default:
                readStatus_ = IniReadStatus::Unreadable;
                return false;
        }
        decoder.Finish();
        if (decoder.Bytes() == 0) {
            readStatus_ = IniReadStatus::Empty;
            return false;
        }
        form_ = decoder.Form();
        skippedLines_ = decoder.TakeSkipped();
        if (!decoder.Decodable()) {
            readStatus_ = IniReadStatus::NotText;
            return false;
        }
    }
    // The decoder reserved room for one character a byte; a file of
    // double-byte text needs half of it.
    if (text.capacity() > text.size() + text.size() / 4) text.shrink_to_fit();
    if (read_.size() + text.size() >= kMade) {
        readStatus_ = IniReadStatus::Unreadable;
        return false;
    }

    // Read is meant for a fresh document; a second one keeps what the first found.
    const uint32_t base = static_cast<uint32_t>(read_.size());
    if (read_.empty())
        read_ = std::move(text);
    else
        read_.append(text);
    readLines_ = Span{base, static_cast<uint32_t>(read_.size() - base)};
    templateIsRead_ = true;
    lines_.clear();
    lines_.shrink_to_fit();

    // A key line before the first section belongs to no section.
    SectionRecord* current = nullptr;
    ForEachTemplateLine([&](Span s) {
        const std::u16string_view line = View(s);
        if (IsSectionLine(line)) {
            current = &sections_.emplace_back(SectionRecord{s, {}});
        } else if (current && IsKeyLine(line)) {
            current->keys.push_back(s);
        }
    });
    linesFilled_ = true;
    readStatus_ = IniReadStatus::Ok;
    return true;
}

void Cls_Ini::RebuildLines() {
    if (sections_.empty()) {
        templateIsRead_ = false;
        lines_.assign(1, Keep(u""));
        return;
    }
    if (!linesFilled_) {
        // A placeholder section line: it marks where the first section goes
        // and never reaches the output itself.
        templateIsRead_ = false;
        lines_.assign(1, Keep(u"[Dummy]"));
        linesFilled_ = true;
    }
    std::vector<Span> out;
    size_t j = 0;
    auto emitSection = [&] {
        if (j > 0 && !out.empty() && out.back().len != 0) out.push_back(Span{kMade, 0});
        out.push_back(sections_[j].header);
        out.insert(out.end(), sections_[j].keys.begin(), sections_[j].keys.end());
        ++j;
    };
    ForEachTemplateLine([&](Span s) {
        if (j >= sections_.size()) return;
        const std::u16string_view line = View(s);
        if (IsSectionLine(line))
            emitSection();
        else if (!IsKeyLine(line))
            out.push_back(s);
    });
    // Past the last template line, the sections left follow one after another.
    while (j < sections_.size()) emitSection();
    templateIsRead_ = false;
    lines_ = std::move(out);
}

bool Cls_Ini::Save(int* error) {
    if (error) *error = 0;
    if (path_.empty()) return false;
    RebuildLines();
    std::string bytes;
    std::string encoded;
    for (Span s : lines_) {
        const std::u16string_view line = View(s);
        if (line.find(u'\r') != std::u16string_view::npos) return false;
        if (!EncodeCp932(line, encoded)) return false;
        bytes += encoded;
        bytes += "\r\n";
    }
    return ReplaceFileAtomically(path_, bytes, error);
}

void Cls_Ini::Release() {
    path_.clear();
    section_.clear();
    mode_ = 0;
    sections_.clear();
    read_.clear();
    read_.shrink_to_fit();
    made_.clear();
    made_.shrink_to_fit();
    readLines_ = Span{};
    templateIsRead_ = false;
    lines_.clear();
    linesFilled_ = false;
    readStatus_ = IniReadStatus::NotRead;
    form_ = TextForm{};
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
