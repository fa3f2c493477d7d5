#include "text/text_form.h"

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
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, min = 0x10000;
    else
        return 0;
    if (i + length > bytes.size()) return 0;
    uint32_t cp = b & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

}  // namespace

TextForm InspectTextForm(std::string_view bytes) {
    TextForm form;
    form.utf8 = IsUtf8BeyondAscii(bytes);
    form.lfOnly = bytes.find('\n') != std::string_view::npos && bytes.find('\r') == std::string_view::npos;
    return form;
}

TextForm InspectTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    if (form.lfOnly)
        text += prefix + path +
                ": its lines end in LF only, but DU21R reads lines ending in CR LF; convert it, e.g. "
                "unix2dos '" +
                path + "'\n";
    return text;
}

}  // namespace du21r
