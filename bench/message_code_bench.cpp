// Message code conversion with the shipped tables: encoding one message, and
// what the main window repeats on every keystroke on the message page:
// checking and counting the identification code and all eleven messages at
// their maximum length.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "core/device_settings.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"

namespace du21r {
namespace {

const std::string kReference = std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG";

void LoadTables() {
    static const bool loaded = [] {
        LoadCodeTables(kReference);
        return true;
    }();
    (void)loaded;
}

// A message of exactly `length` characters cut from a repeated pattern.
std::u16string Message(const std::u16string& pattern, size_t length) {
    std::u16string s;
    while (s.size() < length) s += pattern;
    s.resize(length);
    return s;
}

// Mixed text: kanji, hiragana, full-width and half-width katakana, letters, digits.
const std::u16string kMixed = u"第1倉庫 火災警報ｶﾞ発生しました ABC-123 ﾃﾞﾝｹﾞﾝ確認してください";
// Only half-width characters: every one is a table lookup.
const std::u16string kKana = u"ｿｳｺ1 ｶｻｲｹｲﾎｳ ﾊｯｾｲ ﾃﾞﾝｹﾞﾝｦ ｶｸﾆﾝｼﾃｸﾀﾞｻｲ abc";

void BM_EncodeMessage(benchmark::State& state, const std::u16string* pattern, bool free, bool ext, bool kuten) {
    LoadTables();
    const std::u16string text = Message(*pattern, 50);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeMessage(text, free, ext, kuten));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_EncodeMessage, mixed_free_kuten, &kMixed, true, false, true);
BENCHMARK_CAPTURE(BM_EncodeMessage, mixed_all, &kMixed, true, true, true);
BENCHMARK_CAPTURE(BM_EncodeMessage, kana_free_ext, &kKana, true, true, false);

void BM_DecodeMessage(benchmark::State& state) {
    LoadTables();
    const std::u16string codes = EncodeMessage(Message(kMixed, 50), true, true, true);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeMessage(codes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeMessage);

// One keystroke on the message page: every message is checked for
// convertible characters and counted against the limit.
void BM_CheckAndCountElevenMessages(benchmark::State& state, const std::u16string* pattern, bool free, bool ext,
                                    bool kuten, int16_t maxFull, int16_t maxHalf) {
    LoadTables();
    DeviceSettings& s = Settings;
    s.MaxFullWidth = maxFull;
    s.MaxHalfWidth = maxHalf;
    s.IdCode = Message(*pattern, 10);
    for (int n = 1; n <= kMessages; ++n) s.ContactMessage[n] = Message(pattern->substr(n % 7), maxHalf);
    std::array<int32_t, kMessages + 1> counts{};
    for (auto _ : state) {
        bool ok = CanEncodeMessage(s.IdCode, free, ext, kuten);
        for (int n = 1; n <= kMessages; ++n) {
            ok &= CanEncodeMessage(s.ContactMessage[n], free, ext, kuten);
            counts[n] = MessageLength(s.ContactMessage[n]);
        }
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(counts);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CheckAndCountElevenMessages, mixed_50_free_kuten, &kMixed, true, false, true, 50, 50);
BENCHMARK_CAPTURE(BM_CheckAndCountElevenMessages, mixed_64_all, &kMixed, true, true, true, 32, 64);
BENCHMARK_CAPTURE(BM_CheckAndCountElevenMessages, kana_50_free_ext, &kKana, true, true, false, 50, 50);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
