// The Japanese texts of the Windows system error codes that the serial layer can
// meet, so a failed system call is logged with a readable reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace du21r {

struct WinErrorEntry {
    int32_t code;
    const char16_t* text;
};

// The text of a Windows error code; "" for a code the table does not hold.
std::u16string WinErrorText(int32_t code);

// The whole table in ascending code order.
std::span<const WinErrorEntry> WinErrorTable();

}  // namespace du21r
