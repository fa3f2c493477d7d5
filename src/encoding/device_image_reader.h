// Reading the two device images back into a settings record: the inverse of
// MakeInsideEEPROMData and MakeOutsideEEPROMData, used after a read from the
// device. The readers never look outside the buffer they are given: a damaged
// image leaves the damaged item empty, writes a system log line and makes the
// reader return kImageDamaged, so that a read does not replace the user's
// settings with damaged data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/device_settings.h"

namespace du21r {

inline constexpr int kImageReadOk = 0;
inline constexpr int kImageDamaged = -1;

// Sets the fields the settings image holds (flags, line type, destinations'
// kinds and numbers, inputs, password, telecontrol commands, timers, chattering
// times) from bytes 0..122 of `buffer`. Returns kImageReadOk, or kImageDamaged
// when the buffer is shorter than 123 bytes (the record is then unchanged and the
// failure has been reported with ShowErrMsg, source "mdlSV100FileIO.").
[[nodiscard]] int ReadInsideEEPROMData(std::span<const uint8_t> buffer, DeviceSettings& settings);
// The same into the working settings `Settings`.
[[nodiscard]] int ReadInsideEEPROMData(std::span<const uint8_t> buffer);

// Sets the identification code, the eleven messages and the six mail-centre
// procedures from a message image. The image is the buffer up to 4096 bytes;
// when its stored length (offset 36) lies between 38 and that size, records must
// end before it. A pointer into the header or beyond the image, or a record that
// reaches the image's end without an end mark, is damage: that item is left
// empty, one system log line names it (LogErrMsg, source "mdlSV100FileIO."), and
// the result is kImageDamaged. Otherwise the result is kImageReadOk. Messages
// are decoded with the code tables (LoadCodeTables must have run).
[[nodiscard]] int ReadOutsideEEPROMData(std::span<const uint8_t> buffer, DeviceSettings& settings);
// The same into the working settings `Settings`.
[[nodiscard]] int ReadOutsideEEPROMData(std::span<const uint8_t> buffer);

// The hex text of the dial record at `position` of `image`: ByteToHex2 of each
// byte up to and including the first byte with a 0xF nibble. Empty when
// `position` lies outside the image or no end mark comes before its end
// (`complete` then false). Shared with the settings report.
std::u16string ReadDialRecordHex(std::span<const uint8_t> image, size_t position, bool& complete);

}  // namespace du21r
