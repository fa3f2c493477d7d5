// The form of a text file DU21R reads: settings files, the preferences file and
// the reference data file are code page 932 text with CR LF line ends. A file
// saved by a Linux editor is usually UTF-8 with LF line ends; it is refused as
// any file DU21R cannot read, and these tell the user why and what to do.
#pragma once

#include <string>
#include <string_view>

namespace du21r {

struct TextForm {
    bool utf8 = false;    // UTF-8 text with characters beyond ASCII, not code page 932
    bool lfOnly = false;  // lines end in LF alone: no CR anywhere
    bool Faulty() const { return utf8 || lfOnly; }
};

// Judges the bytes of a whole file. Code page 932 text with Japanese in it is
// never valid UTF-8 (its lead bytes 0x81-0x9F are UTF-8 continuation bytes), so
// valid UTF-8 holding a multi-byte sequence is taken for UTF-8.
TextForm InspectTextForm(std::string_view bytes);

// The same judgement of a file given in pieces, each ending after a line end
// (CR, CR LF) or at the end of the file: a UTF-8 sequence never holds a CR, so
// none spans two pieces.
class TextFormScanner {
public:
    void Feed(std::string_view piece);
    TextForm Result() const;

private:
    bool notUtf8_ = false;
    bool multiByte_ = false;
    bool cr_ = false;
    bool lf_ = false;
};

// The file at `path` judged; a file that cannot be read is not faulty.
TextForm InspectTextFile(const std::string& path);

// Why the file cannot be read and what to do, for the application's boxes
// (Japanese): one line per fault, lines separated by CR LF; "" when not faulty.
std::u16string TextFormAdvice(const TextForm& form, const std::string& path);

// The same for the command line (English): one line per fault, each beginning
// with `prefix` and ending in LF.
std::string TextFormAdviceEnglish(const TextForm& form, const std::string& path,
                                  const std::string& prefix = "");

}  // namespace du21r
