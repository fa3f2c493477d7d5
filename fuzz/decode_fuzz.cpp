// Decoder and encoder over arbitrary text with the shipped code tables: the
// decoder must never read past its input, and whatever the encoder writes must
// be dial characters that decode to the display form of each converted
// character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "encoding/message_code.h"
#include "encoding/reference_data.h"

namespace {

bool Init() {
    du21r::LoadCodeTables(std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG");
    return true;
}

// What one character becomes on the phone's display, or empty when dropped.
std::u16string Shown(char16_t ch, bool free, bool ext, bool kuten) {
    const std::u16string one(1, ch);
    std::u16string display;
    if (kuten && !du21r::GetKutenCode(ch).empty()) return one;
    if (ext && !du21r::GetExtMsgCode(one, display).empty()) return display;
    if (free && !du21r::GetFreeMsgCode(one, display).empty()) return display;
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Init();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;

    // The input read two ways, each in a buffer of exactly its length.
    const size_t units = size / 2;
    std::unique_ptr<char16_t[]> wide(new char16_t[units ? units : 1]);
    std::memcpy(wide.get(), data, units * 2);
    std::unique_ptr<char16_t[]> narrow(new char16_t[size ? size : 1]);
    for (size_t i = 0; i < size; ++i) narrow[i] = data[i];
    const std::u16string_view wideText(wide.get(), units);
    const std::u16string_view narrowText(narrow.get(), size);

    (void)du21r::DecodeMessage(wideText);
    const std::u16string decoded = du21r::DecodeMessage(narrowText);
    if (decoded.size() > size) __builtin_trap();

    const bool free = flags & 1, ext = flags & 2, kuten = flags & 4;
    const std::u16string codes = du21r::EncodeMessage(wideText, free, ext, kuten);
    std::u16string expected;
    bool all = true;
    for (char16_t ch : wideText) {
        const std::u16string shown = Shown(ch, free, ext, kuten);
        if (shown.empty()) all = false;
        expected += shown;
    }
    for (char16_t c : codes)
        if (!((c >= u'0' && c <= u'9') || c == u'*' || c == u'#')) __builtin_trap();
    if (du21r::CanEncodeMessage(wideText, free, ext, kuten) != all) __builtin_trap();
    if (du21r::DecodeMessage(codes) != expected) __builtin_trap();
    const int32_t length = du21r::MessageLength(wideText, 25, 50);
    if (length < static_cast<int32_t>(units) || length > static_cast<int32_t>(2 * units)) __builtin_trap();
    return 0;
}
