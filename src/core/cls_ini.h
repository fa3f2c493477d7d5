// Cls_Ini: DU21R's own reader and writer of INI text files (code page 932,
// CR LF). It keeps comment and blank lines where they were when it saves, and
// compares section and key names exactly. Settings files, the preferences file
// and the reference data file are all handled through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/text_form.h"

namespace du21r {

// How the last Read went. Callers that rewrite a file use it to tell a file
// that is simply not there yet from one they could not understand.
enum class IniReadStatus {
    NotRead,     // no Read yet
    Ok,
    Missing,     // no file of that name
    Unreadable,  // not a regular file, cannot be opened or read, or too large
    Empty,       // length 0
    NotText,     // not code page 932 text
};

class Cls_Ini {
public:
    // File the document reads from and saves to (UTF-8 path).
    const std::string& Path() const { return path_; }
    void Path(const std::string& path) { path_ = path; }
    int16_t Mode() const { return mode_; }
    void Mode(int16_t mode) { mode_ = mode; }
    int32_t SectCount() const { return static_cast<int32_t>(sections_.size()); }

    int32_t KeyCount(int32_t SectionNo, const std::u16string& SectionName) const;
    std::u16string GetSect(int32_t SectionNo) const;
    std::u16string GetKey(const std::u16string& SectionName, int32_t KeyNo) const;
    std::u16string GetValue(const std::u16string& SectionName, const std::u16string& KeyName,
                            const std::u16string& Default) const;
    // Every key of the first section named `SectionName` in file order, each
    // with the value GetValue gives for it (a repeated name gives the value of
    // its first line every time). The same as asking GetKey and GetValue for
    // each position, in time proportional to the section's size. The texts
    // stay valid until the document is changed, read again or released.
    std::vector<std::pair<std::u16string_view, std::u16string_view>> SectionEntries(
        const std::u16string& SectionName) const;
    // True when some key of that section has a value that is not empty, as
    // SectionEntries would give it; stops at the first such key.
    bool SectionHasValue(const std::u16string& SectionName) const;
    bool SetValue(const std::u16string& SectionName, const std::u16string& KeyName, const std::u16string& Value);
    bool Delete(const std::u16string& Section, const std::u16string& Key);
    // False when the file cannot be opened, is empty, or is not code page 932
    // text; the document is then left as it was.
    bool Read();
    IniReadStatus ReadStatus() const { return readStatus_; }
    // The form of the bytes last read: UTF-8 or LF-only line ends mean the
    // file was written by another tool and reads as something else (for
    // callers that explain a refusal).
    const TextForm& Form() const { return form_; }
    // For files the program only reads: a line that is not code page 932 text
    // is left out of the document (it is not written back by Save) instead of
    // refusing the whole file. SkippedLines gives the numbers of the lines the
    // last Read left out (1 for the first line).
    void SkipUndecodableLines(bool skip) { skipUndecodable_ = skip; }
    const std::vector<int32_t>& SkippedLines() const { return skippedLines_; }
    // False when the file cannot be written completely, or when a line holds a
    // character code page 932 cannot represent or a CR (which would split it on
    // the next read). The file is replaced atomically, so on failure the old one
    // is still there, unchanged. `error` (when given) receives the errno of a
    // failed write, or 0 when the document itself could not be written as text.
    bool Save(int* error = nullptr);
    void Release();

    const std::u16string& Section() const { return section_; }
    void Section(const std::u16string& name) { section_ = name; }

    // Typed accessors on the current Section. The getters raise DuError when
    // the stored text cannot be converted to the type.
    bool SetInt(const std::u16string& KeyName, int16_t Value);
    int16_t GetInt(const std::u16string& KeyName, int16_t Default) const;
    bool SetString(const std::u16string& KeyName, const std::u16string& Value);
    std::u16string GetString(const std::u16string& KeyName, const std::u16string& Default) const;
    bool SetLong(const std::u16string& KeyName, int32_t Value);
    int32_t GetLong(const std::u16string& KeyName, int32_t Default) const;
    bool SetBool(const std::u16string& KeyName, bool Value);
    bool GetBool(const std::u16string& KeyName, bool Default) const;
    bool SetDouble(const std::u16string& KeyName, double Value);
    double GetDouble(const std::u16string& KeyName, double Default) const;
    bool SetSingle(const std::u16string& KeyName, float Value);
    float GetSingle(const std::u16string& KeyName, float Default) const;

    // The template lines as last read or rebuilt (for tests and diagnostics).
    std::vector<std::u16string> Lines() const;

private:
    // A line of the document: `len` characters at `off` in the text read, or,
    // with kMade set in `off`, in the text of the lines made by changes. Lines
    // are never copied: a large file costs its text and eight bytes a line.
    struct Span {
        uint32_t off = 0;
        uint32_t len = 0;
    };
    static constexpr uint32_t kMade = 0x80000000u;
    struct SectionRecord {
        Span header;             // "[" + name + "]"
        std::vector<Span> keys;  // complete key lines
    };

    static bool IsSectionLine(std::u16string_view line);
    static bool IsKeyLine(std::u16string_view line);
    static std::u16string_view SectionNameOf(std::u16string_view line);
    static std::u16string_view KeyNameOf(std::u16string_view line);
    static std::u16string_view ValueOf(std::u16string_view line);
    static std::u16string MakeSectionLine(const std::u16string& name);
    static std::u16string MakeKeyLine(const std::u16string& name, const std::u16string& value);
    void RebuildLines();

    std::u16string_view View(Span s) const;
    Span Keep(std::u16string_view line);
    const SectionRecord* FirstSection(const std::u16string& name) const;
    // Calls `visit` with every template line in order.
    template <typename Visit>
    void ForEachTemplateLine(Visit visit) const;

    std::string path_;
    int16_t mode_ = 0;
    std::vector<SectionRecord> sections_;
    std::u16string read_;  // the text of every file read, one after the other
    std::u16string made_;  // the lines made by changes
    // The template: until the first rebuild, the lines of the text read last
    // (`readLines_`, split at the line ends when walked); after it, `lines_`.
    Span readLines_;
    bool templateIsRead_ = false;
    std::vector<Span> lines_;
    bool linesFilled_ = false;
    IniReadStatus readStatus_ = IniReadStatus::NotRead;
    TextForm form_;
    bool skipUndecodable_ = false;
    std::vector<int32_t> skippedLines_;
    std::u16string section_;
};

}  // namespace du21r
