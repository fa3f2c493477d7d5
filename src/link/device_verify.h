// Verify without writing: the device's memories, as a read fetched them,
// compared with the images a write of a settings record would send. When they
// differ the differing settings are listed as the diff command lists them
// (key, value in the settings, value the device's images decode to).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/device_settings.h"

namespace du21r {

struct VerifyDifference {
    std::u16string key;
    std::u16string settingsValue;
    std::u16string deviceValue;
};

struct VerifyReport {
    bool equal = false;
    bool deviceHeldNoSettings = false;
    // Settings whose values differ; when the images differ in bytes that no
    // setting shows, the first differing byte of each memory ("内部メモリ[n]",
    // "外部メモリ[n]", values in hexadecimal).
    std::vector<VerifyDifference> differences;
};

// Compares the device's memories (`internal` 256 bytes, `external` at least
// the length its header states; a device without settings has 0xFF in
// internal byte 0) with the images of `settings`. False when the images of
// `settings` cannot be built (the failure has been reported); the report is
// then empty. Messages are encoded and decoded with the code tables.
bool CompareDeviceWithSettings(const DeviceSettings& settings, std::span<const uint8_t> internal,
                               std::span<const uint8_t> external, VerifyReport& report);

// The application's box text: "本体の設定は設定内容と一致しています。" or the
// differences, one per line.
std::u16string VerifyReportText(const VerifyReport& report);

}  // namespace du21r
