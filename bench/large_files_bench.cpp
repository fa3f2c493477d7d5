// Files far larger than the shipped ones, as the command-line companion meets
// them, each against the same command on a file of the usual size, both run
// as child processes in turn (pairs), ratios of the medians:
//   - a reference data file with 64,000 banned numbers added, loaded by
//     "du21r-cli check" (code tables and banned numbers) against the shipped
//     file, and the same loading in this process (every list the main window
//     loads) for the time per added entry;
//   - a settings file of 10 MB of junk read by "du21r-cli show": the peak
//     resident memory of the process, as a multiple of the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/child_process.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"
#include "text/cp932.h"

namespace du21r {
namespace {

using Clock = std::chrono::steady_clock;
using bench::LoadAverage;
using bench::Median;

void WriteFile(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A copy of du21r-cli in `folder`, so whatever it writes lands there.
std::string CopyCli(const std::string& folder) {
    const std::string cli = folder + "/du21r-cli";
    WriteFile(cli, bench::ReadAll(test::BuiltProgram("du21r-cli")));
    chmod(cli.c_str(), 0755);
    return cli;
}

struct ChildRun {
    double seconds = -1;
    double cpuSeconds = -1;
    double peakBytes = 0;
    int exitCode = -1;
};

std::string ProgramBeside(const std::string& name) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Runs `program` through peak_memory_probe: wall time from the start to the
// end, and the program's own CPU time, peak memory and exit code.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args) {
    ChildRun run;
    std::vector<std::string> probeArgs{program};
    probeArgs.insert(probeArgs.end(), args.begin(), args.end());
    int out = -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = test::StartChild(ProgramBeside("peak_memory_probe"), probeArgs, &out);
    if (pid < 0) return run;
    std::string report;
    char buf[256];
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    close(out);
    if (test::WaitChild(pid) != 0) return run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    long kib = 0;
    if (std::sscanf(report.c_str(), "%ld %d %lf", &kib, &run.exitCode, &run.cpuSeconds) != 3) return run;
    run.peakBytes = static_cast<double>(kib) * 1024.0;
    return run;
}

// Two program folders: the shipped reference data file, and the same with
// `extra` banned numbers appended to its banned-number section.
struct ReferenceFolders {
    bench::ScratchFolder shipped{{"DEFAULT.CFG"}};
    bench::ScratchFolder large{{"DEFAULT.CFG"}};
    explicit ReferenceFolders(int extra) {
        bench::AddBannedNumbers(large.path + "/DEFAULT.CFG", extra);
        for (const std::string& folder : {shipped.path, large.path}) {
            CopyCli(folder);
            SetProgramFolder(folder);
            CurrentType = kTypeA;
            ResetSettings(Settings);
            std::string ini = folder + "/site.ini";
            WriteSettingsFile(ini, true);
        }
        SetProgramFolder(shipped.path);
    }
};

void LoadEveryList(const std::string& path) {
    LoadCodeTables(path);
    LoadCenterLists(path, kTypeA);
    LoadNumberLists(path);
    LoadNgNumbers(path);
    LoadMojiLimits(path);
}

void BM_ReferenceDataWith64000BannedNumbers(benchmark::State& state) {
    ReferenceFolders folders(64000);
    const double loadBefore = LoadAverage();
    std::vector<double> shippedCli, largeCli, shippedCpu, largeCpu, shippedLoad, largeLoad;
    for (auto _ : state) {
        const ChildRun a = RunChild(folders.shipped.path + "/du21r-cli", {"check", folders.shipped.path + "/site.ini"});
        const ChildRun b = RunChild(folders.large.path + "/du21r-cli", {"check", folders.large.path + "/site.ini"});
        if (a.exitCode != 0 || b.exitCode != 0) {
            state.SkipWithError("du21r-cli check failed");
            return;
        }
        shippedCli.push_back(a.seconds);
        largeCli.push_back(b.seconds);
        shippedCpu.push_back(a.cpuSeconds);
        largeCpu.push_back(b.cpuSeconds);
        for (auto [folder, times] : {std::pair{&folders.shipped, &shippedLoad}, std::pair{&folders.large, &largeLoad}}) {
            const Clock::time_point start = Clock::now();
            LoadEveryList(folder->path + "/DEFAULT.CFG");
            times->push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        state.SetIterationTime(b.seconds);
    }
    state.counters["pairs"] = static_cast<double>(largeCli.size());
    state.counters["load_avg"] = (loadBefore + LoadAverage()) / 2;
    state.counters["banned_numbers"] = static_cast<double>(NgNumberList.Count());
    state.counters["cli_shipped_ms"] = Median(shippedCli) * 1000;
    state.counters["cli_large_ms"] = Median(largeCli) * 1000;
    state.counters["cli_ratio"] = Median(largeCli) / Median(shippedCli);
    state.counters["cli_cpu_ratio"] = Median(largeCpu) / Median(shippedCpu);
    state.counters["load_shipped_ms"] = Median(shippedLoad) * 1000;
    state.counters["load_large_ms"] = Median(largeLoad) * 1000;
    state.counters["load_us_per_entry"] = (Median(largeLoad) - Median(shippedLoad)) * 1e6 / 64000;
}
BENCHMARK(BM_ReferenceDataWith64000BannedNumbers)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// Printable junk in lines of 0 to 99 characters, many holding "=", under
// the settings section's header, so that the reader indexes as many key lines
// as such a file can give it.
std::string JunkSettings(size_t size) {
    std::string bytes;
    EncodeCp932(u"[設定]\r\n", bytes);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (bytes.size() < size) {
        const uint32_t length = next() % 100;
        for (uint32_t k = 0; k < length; ++k) bytes.push_back(static_cast<char>(' ' + next() % 95));
        bytes += "\r\n";
    }
    bytes.resize(size);
    return bytes;
}

void BM_JunkSettingsFilePeakMemory(benchmark::State& state) {
    bench::ScratchFolder folder;
    const std::string cli = CopyCli(folder.path);
    constexpr size_t kSize = 10u * 1024u * 1024u;
    WriteFile(folder.path + "/junk.ini", JunkSettings(kSize));
    CurrentType = kTypeA;
    ResetSettings(Settings);
    std::string small = folder.path + "/site.ini";
    WriteSettingsFile(small, true);
    const double loadBefore = LoadAverage();
    std::vector<double> junkPeak, smallPeak;
    for (auto _ : state) {
        const ChildRun j = RunChild(cli, {"show", folder.path + "/junk.ini"});
        const ChildRun s = RunChild(cli, {"show", small});
        if (j.exitCode < 0 || s.exitCode != 0) {
            state.SkipWithError("du21r-cli show failed");
            return;
        }
        junkPeak.push_back(j.peakBytes);
        smallPeak.push_back(s.peakBytes);
        state.SetIterationTime(j.seconds);
    }
    state.counters["pairs"] = static_cast<double>(junkPeak.size());
    state.counters["load_avg"] = (loadBefore + LoadAverage()) / 2;
    state.counters["file_MiB"] = kSize / 1048576.0;
    state.counters["junk_peak_MiB"] = Median(junkPeak) / 1048576.0;
    state.counters["usual_peak_MiB"] = Median(smallPeak) / 1048576.0;
    state.counters["peak_over_size"] = Median(junkPeak) / kSize;
    state.counters["added_over_size"] = (Median(junkPeak) - Median(smallPeak)) / kSize;
}
BENCHMARK(BM_JunkSettingsFilePeakMemory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
