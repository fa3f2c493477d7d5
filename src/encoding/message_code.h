// Message code conversion: turns the message texts a user types into the
// dial-code strings the device keys into a mobile-mail centre ("#" + kuten
// RRCC, "*2*2" free-message codes, "*3*3" extended codes) and back into
// readable text, with the Shift-JIS / JIS / kuten arithmetic and the character
// tests underneath. The code tables are the lists of reference_data.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace du21r {

// Shift-JIS code of a double-byte character → JIS code (row byte high, cell
// byte low, each 0x21-0x7E for a JIS X 0208 character), and back.
int32_t SjisToJis(int32_t code);
int32_t JisToSjis(int32_t code);

// JIS code → four-digit kuten text RRCC ("0502" for 0x2522), and back.
std::u16string JisToKuten(int32_t code);
int32_t KutenToJis(std::u16string_view kuten);

// True when the character's code page 932 code lies in the vendor rows 9-15,
// rows 85-94 or the extension codes beyond them. Single-byte characters and
// characters code page 932 lacks never match.
bool IsMachineDependentChar(char16_t ch);

// True when the first character of `text` is a double-byte character of code
// page 932 (false for the empty text and for characters code page 932 lacks).
bool IsDoubleByteChar(std::u16string_view text);
bool IsDoubleByteChar(char16_t ch);

// Four-digit kuten text of a double-byte JIS X 0208 character, or empty.
std::u16string GetKutenCode(char16_t ch);
// The same for the first character of `text` (empty text → empty).
std::u16string GetKutenCode(std::u16string_view text);

// Two-digit free-message (extended) code of the first character of `text`, or
// empty. When a code is found, `display` receives the code's display form;
// otherwise `display` is left untouched.
std::u16string GetFreeMsgCode(std::u16string_view text, std::u16string& display);
std::u16string GetExtMsgCode(std::u16string_view text, std::u16string& display);
std::u16string GetFreeMsgCode(std::u16string_view text);
std::u16string GetExtMsgCode(std::u16string_view text);

// True when every character is an ASCII digit (true for the empty text).
bool IsAllDigits(std::u16string_view text);

// Dial-code string of a message. Characters none of the permitted tables
// converts are left out; CanEncodeMessage tells beforehand whether any is.
std::u16string EncodeMessage(std::u16string_view text, bool allowFree, bool allowExt, bool allowKuten);
bool CanEncodeMessage(std::u16string_view text, bool allowFree, bool allowExt, bool allowKuten);

// Display text of a dial-code string. Reads nothing beyond the end of `codes`.
std::u16string DecodeMessage(std::u16string_view codes);

// Length of a message as compared with MaxHalfWidth: the number of characters
// when the two maxima are equal, otherwise double-byte characters count 2.
// The first form takes the maxima from Settings.
int32_t MessageLength(std::u16string_view text);
int32_t MessageLength(std::u16string_view text, int32_t maxFullWidth, int32_t maxHalfWidth);

}  // namespace du21r
