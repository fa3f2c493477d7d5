// The settings store: a code-table lookup in a sorted string list (done for
// every character of every message), the one sort after loading, reading the
// reference data file as an INI document, and opening and saving a settings file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/cls_ini.h"
#include "core/cstring_list.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

// About the size of the kuten table: one entry per double-byte character.
constexpr int kEntries = 7000;

std::u16string Key(int i) { return std::u16string(1, static_cast<char16_t>(0x4E00 + (i * 7919) % kEntries)); }

CStringList TableList() {
    CStringList list;
    list.Duplicates(2);
    list.CaseSensitive(true);
    for (int i = 0; i < kEntries; ++i) list.AddObject(Key(i), int32_t{i});
    return list;
}

void BM_FindInCodeTable(benchmark::State& state) {
    CStringList list = TableList();
    list.Sorted(true);
    int i = 0;
    for (auto _ : state) {
        int32_t index;
        benchmark::DoNotOptimize(list.Find(Key(i++ % kEntries), index));
    }
}
BENCHMARK(BM_FindInCodeTable);

void BM_SortCodeTableOnce(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CStringList list = TableList();
        state.ResumeTiming();
        list.Sorted(true);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_SortCodeTableOnce)->Unit(benchmark::kMicrosecond);

void BM_ReadReferenceDataDocument(benchmark::State& state) {
    const std::string path = std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG";
    for (auto _ : state) {
        Cls_Ini ini;
        ini.Path(path);
        benchmark::DoNotOptimize(ini.Read());
    }
}
BENCHMARK(BM_ReadReferenceDataDocument)->Unit(benchmark::kMicrosecond);

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "du21r-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
        SetProgramFolder(path_);
    }
    ~ScratchFolder() {
        SetProgramFolder("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void BM_WriteAndReadSettingsFile(benchmark::State& state) {
    ScratchFolder folder;
    CurrentType = kTypeD;
    ResetSettings(Settings);
    for (int n = 1; n <= kMessages; ++n)
        Settings.ContactMessage[n] = u"火災が発生しました。至急確認してください。";
    const std::string path = folder.File("site.ini");
    for (auto _ : state) {
        std::string p = path;
        benchmark::DoNotOptimize(WriteSettingsFile(p, true));  // includes the backup copy and the flushes
        benchmark::DoNotOptimize(ReadSettingsFile(path));
    }
    CurrentType = kTypeNone;
}
BENCHMARK(BM_WriteAndReadSettingsFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
