// Shared set-up of the benchmarks: a scratch program folder holding the shipped
// data, a large reference data file, the process's CPU time, and the median and
// load average every reported ratio comes with.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/device_settings.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"
#include "text/cp932.h"

namespace du21r::bench {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The middle of the values: a machine busy with other work now and then slows
// one run down, which says nothing about what is measured.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The one-minute load average, reported beside every ratio; -1 when unknown.
inline double LoadAverage() {
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// Adds `extra` entries at the start of the banned-number section of the
// reference data file at `path`, as a site with a long list has it.
inline void AddBannedNumbers(const std::string& path, int extra) {
    std::u16string text;
    DecodeCp932(ReadAll(path), text);
    const std::u16string header = u"[登録不可番号]\r\n";
    size_t at = text.find(header);
    at = at == std::u16string::npos ? text.size() : at + header.size();
    std::u16string added;
    for (int i = 0; i < extra; ++i) {
        const std::string line = "NG" + std::to_string(10000 + i) + "=090" + std::to_string(10000000 + i) + "\r\n";
        added.append(line.begin(), line.end());
    }
    text.insert(at, added);
    std::string bytes;
    EncodeCp932(text, bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// User and system CPU time of this process so far, in seconds.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A scratch program folder holding copies of the shipped files `names` from
// beside the built executables, with the code tables, the banned numbers and
// the centre lists of type A loaded (settings are only valid with all three);
// removed afterwards.
struct ScratchFolder {
    explicit ScratchFolder(std::initializer_list<const char*> names = {"DEFAULT.CFG"}) {
        std::string templ = (std::filesystem::temp_directory_path() / "du21r-bench-XXXXXX").string();
        path = mkdtemp(templ.data());
        for (const char* name : names)
            std::ofstream(path + "/" + name, std::ios::binary) << ReadAll(std::string(DU21R_PROGRAM_DIR) + "/" + name);
        SetProgramFolder(path);
        const Cls_Ini reference = ReadReferenceData(ReferenceDataFilePath());
        LoadCodeTables(reference);
        LoadNgNumbers(reference);
        CurrentType = kTypeA;
        LoadCenterLists(reference, kTypeA);
    }
    ~ScratchFolder() {
        SetProgramFolder("");
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path;
};

}  // namespace du21r::bench
