// The display sample of the message page: the selected message as a mobile
// phone will show it, laid out in rows of 20 half-width columns, with the
// characters the permitted code tables cannot convert marked red.
#pragma once

#include <string>
#include <vector>

namespace du21r {

inline constexpr int kSampleColumns = 20;

// One character placed in the sample grid.
struct SampleCell {
    int row = 0;
    int column = 0;  // 0..19, in half-width columns
    char16_t ch = 0;
    bool wide = false;  // double-byte: takes two columns
    bool red = false;   // cannot be converted
};

// ID code + separator + message + " OFF" as the device sends it (index 1..11).
std::u16string BuildSampleText(int index);

// The cells of the sample of message `index` (CurrentMessageIndex; anything
// outside 1..11 shows message 1), from the working Settings.
std::vector<SampleCell> LayoutDisplaySample(int index);

}  // namespace du21r
