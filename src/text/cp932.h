// Code page 932 text: the byte form of every file DU21R reads or writes, and
// the codes by which device texts are classified. Conversion goes through
// exact tables read off the system's CP932 converter when the programs are
// built (src/text/cp932_tablegen.cpp), so a character
// that code page 932 cannot represent never gets a code and never turns into
// another character in a file. The tables follow Windows where the system
// converter is stricter: the single bytes 0x80, 0xA0, 0xFD, 0xFE and 0xFF read
// as U+0080 and U+F8F0 to U+F8F3 and are written back as the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace du21r {

// The code page 932 code of one character: 0x00-0xFF for a single-byte
// character, lead * 256 + trail for a double-byte one, -1 when code page 932
// cannot represent it (surrogate halves included).
int32_t Cp932Code(char16_t c);

// The character of a code page 932 code, or -1 when the code stands for none.
int32_t Cp932Char(int32_t code);

// True for the bytes that open a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Bytes to text. Returns false at the first byte sequence that is not code page
// 932 and reports its offset in *badOffset; `out` then holds the text before it.
bool DecodeCp932(std::string_view bytes, std::u16string& out, size_t* badOffset = nullptr);

// Text to bytes. Returns false at the first character code page 932 cannot
// represent and reports its index in *badIndex; `out` then holds the bytes before it.
bool EncodeCp932(std::u16string_view text, std::string& out, size_t* badIndex = nullptr);

// Text to bytes for the logs, which must never fail for one character nor
// turn a character into another without trace: a character code page 932
// cannot represent is written as "<U+XXXX>" (a surrogate pair as one code point).
std::string EncodeCp932Marked(std::u16string_view text);

// Text as it enters from the keyboard, the clipboard or the command line: the
// characters that Linux input methods and UTF-8 documents give where code page
// 932 has a lookalike of its own (U+301C, U+2016, U+2212, U+00A2, U+00A3,
// U+00AC, U+2014) become that character (U+FF5E, U+2225, U+FF0D, U+FFE0,
// U+FFE1, U+FFE2, U+2015), so what the user typed is what is stored, checked
// and sent. Every other character is kept; U+00A5 too, as code page 932 has no
// single character that always stands for it.
char16_t Cp932Lookalike(char16_t c);
std::u16string MapCp932Lookalikes(std::u16string_view text);

// UTF-8 for the console and for file names. Invalid UTF-8 becomes U+FFFD; a
// lone surrogate becomes U+FFFD in UTF-8.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// A whole number in decimal digits, for the numbers in messages, log lines and keys.
std::u16string DecimalText(int64_t n);

}  // namespace du21r
