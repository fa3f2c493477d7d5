// The device images with the shipped tables: building both images for a record
// with every text at its largest (what a write and every refresh of the settings
// report do), reading them back (what a read from the device does), and the
// report text itself.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "encoding/reference_data.h"
#include "link/settings_report.h"

namespace du21r {
namespace {

const DeviceSettings& FullRecord() {
    static const DeviceSettings record = [] {
        LoadCodeTables(std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG");
        DeviceSettings s;
        CurrentType = kTypeA;
        ResetSettings(s);
        s.AllowFree = s.AllowExt = s.AllowKuten = true;
        const std::u16string mixed = u"第1倉庫 火災警報ｶﾞ発生しました ABC-123 ﾃﾞﾝｹﾞﾝ確認してください";
        for (int i = 1; i <= kDestinations; ++i) {
            s.TelType[i] = kTelMail;
            s.TelNum[i] = u"090123456789012345678901";
            s.CenterNumber[i] = u"0570000101D2D9#D1D8#D1D7" + std::u16string(26, u'1');
        }
        s.IdCode = u"ｿｳｺ1";
        for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = mixed.substr(0, 45);
        return s;
    }();
    return record;
}

void BM_MakeBothImages(benchmark::State& state) {
    const DeviceSettings& s = FullRecord();
    std::vector<uint8_t> inside(kInsideBufferSize), outside(kOutsideBufferSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeInsideEEPROMData(s, inside));
        benchmark::DoNotOptimize(MakeOutsideEEPROMData(s, outside));
    }
}
BENCHMARK(BM_MakeBothImages);

void BM_ReadBothImages(benchmark::State& state) {
    const DeviceSettings& s = FullRecord();
    std::vector<uint8_t> inside(kInsideBufferSize), outside(kOutsideBufferSize);
    (void)MakeInsideEEPROMData(s, inside);
    (void)MakeOutsideEEPROMData(s, outside);
    DeviceSettings back;
    for (auto _ : state) {
        ResetSettings(back);
        benchmark::DoNotOptimize(ReadInsideEEPROMData(inside, back));
        benchmark::DoNotOptimize(ReadOutsideEEPROMData(outside, back));
    }
}
BENCHMARK(BM_ReadBothImages);

void BM_SettingsReport(benchmark::State& state) {
    const DeviceSettings& s = FullRecord();
    std::u16string text;
    for (auto _ : state) benchmark::DoNotOptimize(BuildSettingsReport(s, kTypeA, text));
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SettingsReport);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
