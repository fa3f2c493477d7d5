/*
 * Decides whether a file's bytes are UTF-8 with characters beyond ASCII and whether its lines end
 * in LF alone, and builds the messages that tell the user. TextFormScanner keeps four flags across
 * Feed calls and Result combines them. InspectTextForm feeds a whole buffer at once, and
 * InspectTextFile reads a regular file into such a buffer before doing the same.
 */
#include "text/text_form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <iterator>

#include "text/cp932.h"

namespace du21r {
namespace {

// Length of the UTF-8 sequence starting at bytes[i] (0 when it is none).
size_t Utf8SequenceLength(std::string_view bytes, size_t i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t min = 0;
    // C0 and C1 can only open overlong two-byte forms, and F5-FF only code points above 0x10FFFF,
    // so they are not taken as leads.
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, min = 0x10000;
    else
        return 0;
    if (i + length > bytes.size()) return 0;
    // Keeps the payload bits of the lead: 0xFF >> 3 = 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    uint32_t cp = b & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

void TextFormScanner::Feed(std::string_view piece) {
    // The line-end flags are updated for every piece, even after the UTF-8 scan has stopped.
    if (!cr_ && piece.find('\r') != std::string_view::npos) cr_ = true;
    if (!lf_ && piece.find('\n') != std::string_view::npos) lf_ = true;
    for (size_t i = 0; !notUtf8_ && i < piece.size();) {
        if (static_cast<unsigned char>(piece[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(piece, i);
        if (length == 0) {
            // One bad sequence settles the question for the rest of the file, e.g. the code page
            // 932 pair 0x82 0xA0, whose first byte is a UTF-8 continuation byte.
            notUtf8_ = true;
            break;
        }
        multiByte_ = true;
        i += length;
    }
}

TextForm TextFormScanner::Result() const {
    TextForm form;
    // Pure ASCII is not judged UTF-8: it reads the same as code page 932.
    form.utf8 = !notUtf8_ && multiByte_;
    // A file with no line end at all is not lfOnly.
    form.lfOnly = lf_ && !cr_;
    return form;
}

TextForm InspectTextForm(std::string_view bytes) {
    TextFormScanner scanner;
    scanner.Feed(bytes);
    return scanner.Result();
}

TextForm InspectTextFile(const std::string& path) {
    // Only a regular file has a form: a pipe or a device is never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                bytes.append(chunk, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
    }
    ::close(fd);
    return InspectTextForm(bytes);
}

std::u16string TextFormAdvice(const TextForm& form, const std::string& path) {
    std::u16string text;
    const std::u16string name = FromUtf8(path);
    if (form.utf8)
        text +=
            u"文字コードがUTF-8です。シフトJIS（コードページ932）で保存し直して下さい（例: iconv -f UTF-8 -t "
            u"CP932 " +
            name + u" > 新しいファイル）。";
    if (form.lfOnly) {
        // Two faults give two lines joined by CR LF; a single fault gives one line with no line
        // end.
        if (!text.empty()) text += u"\r\n";
        text += u"改行がLFだけです。改行をCR LFにして保存し直して下さい（例: unix2dos " + name + u"）。";
    }
    return text;
}

std::string TextFormAdviceEnglish(const TextForm& form, const std::string& path, const std::string& prefix) {
    std::string text;
    if (form.utf8)
        text += prefix + path +
                ": the file is UTF-8 text, but DU21R reads code page 932 (Shift-JIS); convert it, e.g. "
                "iconv -f UTF-8 -t CP932 '" +
                path + "' > NEW-FILE\n";
    // The path is quoted in the example command, so a name with spaces can be pasted as it is.
    if (form.lfOnly)
        text += prefix + path +
                ": its lines end in LF only, but DU21R reads lines ending in CR LF; convert it, e.g. "
                "unix2dos '" +
                path + "'\n";
    return text;
}

}  // namespace du21r
