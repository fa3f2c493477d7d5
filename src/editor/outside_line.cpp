/*
 * Turns the frmOuter buttons into ClickedNumber values and captions, and rewrites a destination
 * number's outside-line prefix from the value chosen there.
 */
#include "editor/outside_line.h"

#include "core/device_settings.h"

namespace du21r {

int16_t OuterNumberForButton(int index) {
    if (index >= 0 && index <= 9) return static_cast<int16_t>(index);
    return kOuterNone;
}

std::u16string OuterButtonCaption(int index) {
    if (index >= 0 && index <= 9) return std::u16string(1, static_cast<char16_t>(u'０' + index));
    return u"なし";
}

std::u16string ApplyOutsideLinePrefix(const std::u16string& number, int16_t clickedNumber) {
    if (clickedNumber == kOuterCancelled) return number;
    std::u16string rest = number;
    // rest is left without any prefix, so choosing 3 for "5,,0123" gives "3,,0123" and kOuterNone
    // gives "0123".
    SplitOutsideLinePrefix(rest);
    if (clickedNumber >= 0 && clickedNumber < 10)
        return std::u16string(1, static_cast<char16_t>(u'0' + clickedNumber)) + u",," + rest;
    return rest;
}

}  // namespace du21r
