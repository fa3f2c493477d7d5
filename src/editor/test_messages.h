// The test texts that the button cmdTest puts into empty message fields: full-width
// Japanese when kuten codes may be used, half-width katakana and ASCII otherwise.
#pragma once

#include <string>
#include <vector>

namespace du21r {

// Field 0 is the identification code (txtSikibetu), 1..11 the messages (txtMessage).
struct TestMessageFill {
    int field;
    std::u16string text;
};

// Test text of a field for the given kuten permission.
std::u16string TestMessageText(int field, bool allowKuten);

// The fills for the fields of Settings that are empty, in field order.
std::vector<TestMessageFill> TestMessageFills();

}  // namespace du21r
