// Shared set-up of the device image tests: a scratch program folder with a
// small reference data file whose code tables the fixtures rely on, and hex
// helpers for byte-exact comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"

namespace du21r::test {

// Free codes: 11 ア (for ｱ and ア), 12 イ (for ｲ and イ), 21 A, 22 B, 31 1,
// 90 ")" and 91 "-". Extended codes: 11 "!", 13 "）".
inline const char* kImageTestReferenceData =
    "[フリーメッセージコード]\r\n"
    "11=ア ｱア\r\n"
    "12=イ ｲイ\r\n"
    "21=A A\r\n"
    "22=B B\r\n"
    "31=1 1\r\n"
    "90=) )\r\n"
    "91=- -\r\n"
    "[拡張フリーメッセージコード]\r\n"
    "11=! !\r\n"
    "13=） ）\r\n";

// A test fixture whose program folder is a scratch folder holding the small
// reference data file above, with the code tables loaded and a scripted
// prompt recording every box.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(dir_.Path());
        TempDir::WriteBytes(dir_.File("DEFAULT.CFG"), Sjis(kImageTestReferenceData));
        LoadCodeTables(dir_.File("DEFAULT.CFG"));
        CurrentType = kTypeA;
        ResetSettings(Settings);
    }
    void TearDown() override { SetProgramFolder(""); }

    std::string SystemLog() const { return TempDir::ReadBytes(dir_.File("SYSTEM.LOG")); }

    TempDir dir_;
    ScriptedPrompt prompt_;
};

// The settings image of the image tests' fixture record, annotated byte by byte.
inline const std::string kInsideFixtureHex =
    "2B"  // automatic line detection, all-clear call, each-clear call, incoming calls
    "F0"
    "25"  // call bits: destinations 1, 3, 6
    "16"  // mail bits: destinations 2, 3, 5
    "85"  // inputs 1, 3, 8 inverted
    "22"  // must call: destinations 2, 6
    "0123"
    "0312345678FFFFFFFFFFFFFF"
    "090ABC1FFFFFFFFFFFFFFFFF"
    "123456789012345678901234"
    "123456789012345678901234"
    "FFFFFFFFFFFFFFFFFFFFFFFF"
    "5FFFFFFFFFFFFFFFFFFFFFFF"
    "1234" "56FF" "FFFF" "1234" "5050" "6060" "7070" "8080" "9090" "1010" "1111" "1212"
    "0A" "FF" "00"
    "2300" "0000" "0100" "0001" "FFFF" "0000" "0000" "0100";

inline std::string HexOf(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

inline std::vector<uint8_t> BytesOf(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

}  // namespace du21r::test
