// How bytes received from a device are shown as text: one character per byte.
// Printable ASCII and the half-width katakana bytes show as themselves; any
// other byte (control codes, bytes with no single-byte meaning) shows as "?",
// so a garbled reply can never break a log line or a file's encoding.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace du21r {

inline char16_t ByteAsChar(uint8_t b) {
    if (b >= 0x20 && b <= 0x7E) return static_cast<char16_t>(b);
    if (b >= 0xA1 && b <= 0xDF) return static_cast<char16_t>(0xFF61 + (b - 0xA1));
    return u'?';
}

inline std::u16string BytesAsText(std::span<const uint8_t> bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (uint8_t b : bytes) text += ByteAsChar(b);
    return text;
}

}  // namespace du21r
