/*
 * Builds the text the device sends for one message from the working Settings, then lays it out
 * character by character in a grid of kSampleColumns half-width columns. Each character is tried
 * against the permitted code tables in a fixed order: kuten, then extended, then free. The first
 * table that converts it decides what is shown. A character that no permitted table accepts is
 * kept as itself and marked red.
 */
#include "editor/display_sample.h"

#include "core/device_settings.h"
#include "encoding/message_code.h"

namespace du21r {

std::u16string BuildSampleText(int index) {
    std::u16string text;
    if (!Settings.IdCode.empty()) text = Settings.IdCode + (Settings.AllowFree ? u")" : u"）");
    if (index >= 1 && index <= kMessages) text += Settings.ContactMessage[index];
    if (index >= 1 && index <= kInputs && Settings.EachClearCall) text += u" OFF";
    return text;
}

std::vector<SampleCell> LayoutDisplaySample(int index) {
    if (index < 1 || index > kMessages) index = 1;
    std::vector<SampleCell> cells;
    int col = 0, row = 0;
    for (char16_t ch : BuildSampleText(index)) {
        const std::u16string one(1, ch);
        std::u16string shown = one;
        std::u16string display;
        bool red = false;
        if (Settings.AllowKuten && !GetKutenCode(one).empty()) {
            shown = one;
        } else if (Settings.AllowExt && !GetExtMsgCode(one, display).empty()) {
            shown = display;
        } else if (Settings.AllowFree && !GetFreeMsgCode(one, display).empty()) {
            shown = display;
        } else {
            red = true;
        }
        for (char16_t c : shown) {
            const bool wide = IsDoubleByteChar(std::u16string(1, c));
            // A wide character never straddles two rows. At column 19 of 20 it starts the next row
            // at column 0, leaving the last column empty.
            if (wide && col >= kSampleColumns - 1) {
                col = 0;
                ++row;
            }
            cells.push_back({row, col, c, wide, red});
            col += wide ? 2 : 1;
            if (col >= kSampleColumns) {
                col = 0;
                ++row;
            }
        }
    }
    return cells;
}

}  // namespace du21r
