// The two memory images of a Sentovarin 21V device built from a settings
// record: the 123-byte settings image of the internal memory and the message
// image of the external EEPROM (38-byte pointer header, then the encoded texts
// and the mail-centre procedures as packed 4-bit dial records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/device_settings.h"

namespace du21r {

// Buffer sizes the callers create (zero-filled) and the image sizes.
inline constexpr size_t kInsideBufferSize = 257;    // bytes 0..255 are the device's internal memory
inline constexpr size_t kInsideMemorySize = 256;
inline constexpr int kInsideImageLength = 123;      // bytes 0..122 are built from the settings
inline constexpr size_t kOutsideBufferSize = 4097;
inline constexpr size_t kOutsideMemorySize = 4096;  // the largest message image
inline constexpr int kOutsideHeaderLength = 38;

// Offsets of the settings image.
inline constexpr int kInsideFlagsOffset = 0;
inline constexpr int kInsideCallBitsOffset = 2;
inline constexpr int kInsideMailBitsOffset = 3;
inline constexpr int kInsideInputTypeOffset = 4;
inline constexpr int kInsideMustCallOffset = 5;
inline constexpr int kInsidePasswordOffset = 6;
inline constexpr int kInsideTelNumOffset = 8;  // + 12 x (destination - 1)
inline constexpr int kInsideTelNumWidth = 12;
inline constexpr int kInsideTeleconOffset = 80;  // + 2 x (command - 1)
inline constexpr int kInsideTeleconWidth = 2;
inline constexpr int kInsideCharSendWaitOffset = 104;
inline constexpr int kInsideAbortTimerOffset = 105;
inline constexpr int kInsideCallTimerOffset = 106;
inline constexpr int kInsideChatterOffset = 107;  // + 2 x (input - 1), little-endian, in units of 20 ms

// Bits of the flag byte (offset 0).
inline constexpr uint8_t kFlagDialAuto = 0x01;
inline constexpr uint8_t kFlagAllClearCall = 0x02;
inline constexpr uint8_t kFlagPowerFailReport = 0x04;
inline constexpr uint8_t kFlagEachClearCall = 0x08;
inline constexpr uint8_t kFlagDialPulse = 0x10;
inline constexpr uint8_t kFlagAllowIncoming = 0x20;
inline constexpr uint8_t kFlagIgnoreInputAtPowerOn = 0x40;

// Offsets of the message image header (16-bit little-endian each).
inline constexpr int kOutsideIdCodePointer = 0;
inline constexpr int kOutsideMessagePointer = 2;   // + 2 x (message - 1), messages 1..11
inline constexpr int kOutsideCenterPointer = 24;   // + 2 x (destination - 1)
inline constexpr int kOutsideLengthOffset = 36;

// Result of MakeInsideEEPROMData when the build failed.
inline constexpr int kImageBuildFailed = -1;

// Source of the error raised when the message image does not fit.
inline constexpr const char* kOutsideOverflowSource = "mdlSV100FileIO.MakeOutsideEEPROMData";
inline constexpr const char16_t* kOutsideOverflowText = u"EEPROM Data が最大サイズを超えました";

// Fills bytes 0..122 of `buffer` (at least 123 bytes) with the settings image of
// `settings` and returns 123, the number of bytes to transfer. Bytes from 123 on
// are left as the caller created them.
//
// A password that is not made of decimal digits, or a timer outside 0..255,
// makes the build fail: the failure is reported with ShowErrMsg (system log
// line, source "mdlSV100FileIO.") and the result is kImageBuildFailed. The
// buffer then holds no usable image and must not be sent; the caller also
// shows the communication log. A buffer shorter than 123 bytes fails the same way.
[[nodiscard]] int MakeInsideEEPROMData(const DeviceSettings& settings, std::span<uint8_t> buffer);
// The same for the working settings `Settings`.
[[nodiscard]] int MakeInsideEEPROMData(std::span<uint8_t> buffer);

// Fills the message image of `settings` into `buffer` and returns its length
// (also stored at offset 36). Nothing is written beyond byte 4095 nor beyond the
// buffer's end: when the image would not fit, DuError 0x80040001 with source
// kOutsideOverflowSource and description kOutsideOverflowText is raised and the
// buffer holds no usable image. A total of exactly 4096 bytes is accepted.
// Messages and the identification code are encoded with the code tables
// (LoadCodeTables must have run).
int MakeOutsideEEPROMData(const DeviceSettings& settings, std::span<uint8_t> buffer);
// The same for the working settings `Settings`.
int MakeOutsideEEPROMData(std::span<uint8_t> buffer);

// Both images of `settings` as they are written into the device: the first
// kInsideImageLength bytes of the internal memory and the message image at its
// length. False when either cannot be built; the fault has been reported with
// ShowErrMsg (a message image too long for the memory under `overflowSource`).
struct SettingsImages {
    std::vector<uint8_t> internal;
    std::vector<uint8_t> external;
};
bool BuildSettingsImages(const DeviceSettings& settings, SettingsImages& images, const char* overflowSource);

// The text an identification code is encoded from: the code followed by ")"
// when free-message codes are allowed, else by the full-width "）".
std::u16string IdCodeWithBracket(const std::u16string& idCode, bool allowFree);

}  // namespace du21r
