// Build tool: writes the code page 932 tables that the text layer compiles in,
// read off the system's CP932 converter (glibc iconv) code by code. Building
// them here rather than at every start of a program saves the converter's
// work at each start, and a system without the converter fails the build
// instead of giving programs that can read only ASCII.
//
// Usage: du21r_cp932_tablegen OUTPUT.inc
//
// The output defines, for the text layer's own source file:
//   kToChar[code]  the UTF-16 unit of each code (0x00-0xFF, lead * 256 + trail),
//                  kNoChar for none;
//   kToCode[unit]  the code of each UTF-16 unit, kNoCode for none.
// The encoding direction decides among codes that share a character (the NEC
// and IBM extension rows), exactly as the converter writes files.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text/cp932.h"

namespace {

constexpr uint16_t kNone = 0xFFFF;  // neither a character of code page 932 nor one of its codes

// One code page 932 byte sequence to a single UTF-16 unit; kNone when refused.
uint16_t DecodeOne(iconv_t cd, const char* in, size_t len) {
    char inBuf[2] = {in[0], len > 1 ? in[1] : '\0'};
    char* inPtr = inBuf;
    size_t inLeft = len;
    char16_t outBuf[4];
    char* outPtr = reinterpret_cast<char*>(outBuf);
    size_t outLeft = sizeof outBuf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return kNone;
    if (inLeft != 0 || sizeof outBuf - outLeft != 2) return kNone;
    return outBuf[0];
}

// One UTF-16 unit to its code; kNone when refused.
uint16_t EncodeOne(iconv_t cd, char16_t c) {
    char16_t inBuf[1] = {c};
    char* inPtr = reinterpret_cast<char*>(inBuf);
    size_t inLeft = 2;
    unsigned char outBuf[8];
    char* outPtr = reinterpret_cast<char*>(outBuf);
    size_t outLeft = sizeof outBuf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return kNone;
    const size_t n = sizeof outBuf - outLeft;
    if (n == 1) return outBuf[0];
    if (n == 2) return static_cast<uint16_t>(outBuf[0] * 256 + outBuf[1]);
    return kNone;
}

// Single bytes that Windows' code page 932 reads and writes but the system
// converter refuses: 0x80 is U+0080 and 0xA0, 0xFD, 0xFE, 0xFF are the private
// characters U+F8F0 to U+F8F3. Files written on Windows may hold them, so they
// take the same round trip here.
constexpr std::array<std::pair<int, char16_t>, 5> kWindowsSingles{
    {{0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'}}};

bool WriteTable(std::FILE* out, const char* name, const std::vector<uint16_t>& table) {
    std::fprintf(out, "constexpr uint16_t %s[0x10000] = {\n", name);
    for (size_t i = 0; i < table.size(); ++i) {
        std::fprintf(out, "%u,", static_cast<unsigned>(table[i]));
        if (i % 32 == 31) std::fputc('\n', out);
    }
    return std::fprintf(out, "};\n") > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.inc\n", argv[0]);
        return 2;
    }
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "%s: the system has no CP932 converter (iconv)\n", argv[0]);
        return 1;
    }

    std::vector<uint16_t> toChar(0x10000, kNone);
    for (int b = 0; b < 0x100; ++b) {
        if (du21r::IsCp932LeadByte(static_cast<uint8_t>(b))) continue;
        const char in = static_cast<char>(b);
        toChar[static_cast<size_t>(b)] = DecodeOne(dec, &in, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!du21r::IsCp932LeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            toChar[static_cast<size_t>(lead * 256 + trail)] = DecodeOne(dec, in, 2);
        }
    }
    for (const auto& [byte, ch] : kWindowsSingles)
        if (toChar[static_cast<size_t>(byte)] == kNone) toChar[static_cast<size_t>(byte)] = ch;

    // Only characters some code decodes to can have a code, and a code counts
    // only when it decodes back to its character.
    std::vector<bool> decoded(0x10000, false);
    for (uint16_t ch : toChar)
        if (ch != kNone) decoded[ch] = true;
    std::vector<uint16_t> toCode(0x10000, kNone);
    for (int c = 0; c < 0x10000; ++c) {
        if (!decoded[static_cast<size_t>(c)] || (c >= 0xD800 && c <= 0xDFFF)) continue;
        const uint16_t code = EncodeOne(enc, static_cast<char16_t>(c));
        if (code != kNone && toChar[code] == c) toCode[static_cast<size_t>(c)] = code;
    }
    for (const auto& [byte, ch] : kWindowsSingles)
        if (toCode[ch] == kNone && toChar[static_cast<size_t>(byte)] == ch)
            toCode[ch] = static_cast<uint16_t>(byte);
    iconv_close(dec);
    iconv_close(enc);

    const std::string path = argv[1];
    const std::string temp = path + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (out == nullptr) {
        std::perror(temp.c_str());
        return 1;
    }
    std::fprintf(out,
                 "// Generated by du21r_cp932_tablegen from the system's CP932 converter. Do not edit.\n");
    std::fprintf(out, "constexpr uint16_t kNoChar = %u;\nconstexpr uint16_t kNoCode = %u;\n", kNone, kNone);
    bool ok = WriteTable(out, "kToChar", toChar) && WriteTable(out, "kToCode", toCode);
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
