// The outside-line prefix of a destination number: the digit that selects an
// outside line behind a private branch exchange, written as digit + ",," in
// front of the number. frmOuter chooses the digit (ClickedNumber).
#pragma once

#include <cstdint>
#include <string>

namespace du21r {

inline constexpr int16_t kOuterNone = 15;       // "なし", or the window closed from its frame
inline constexpr int16_t kOuterCancelled = -1;  // "ｷｬﾝｾﾙ"

// ClickedNumber for the button cmdNum(index): the digit 0..9, anything above 9 is "なし".
int16_t OuterNumberForButton(int index);

// Caption of cmdNum(index): "０".."９", "なし" for 10.
std::u16string OuterButtonCaption(int index);
inline constexpr char16_t kOuterCaption[] = u"外線発信番号";
inline constexpr char16_t kOuterCancelCaption[] = u"ｷｬﾝｾﾙ";

// The number after choosing `clickedNumber` for it: any prefix is removed and
// the chosen digit put in front; a cancel leaves the number as it was.
std::u16string ApplyOutsideLinePrefix(const std::u16string& number, int16_t clickedNumber);

}  // namespace du21r
