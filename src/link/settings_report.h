// The settings report of the communication log window ("送信コード"): a readable
// dump of the two device images a write would send for the current settings,
// the internal bytes with their meaning, the whole message image in hex, and
// each code string of the message image with its decoded text. Lines end with CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "core/device_settings.h"

namespace du21r {

// Builds the report for `settings` of device type `type`. A type other than
// 3 or 4 gives the empty text. When an image cannot be built (a password that
// is not made of digits, a timer above 255, a message image above 4096 bytes)
// the failure has been reported through the system log and a warning box, the
// text is empty and the result is false; otherwise the result is true.
// Messages are decoded with the code tables (LoadCodeTables must have run).
[[nodiscard]] bool BuildSettingsReport(const DeviceSettings& settings, int16_t type, std::u16string& text);
// The same for the working settings `Settings` and `CurrentType`.
[[nodiscard]] bool BuildSettingsReport(std::u16string& text);

}  // namespace du21r
