// Shared set-up of the benchmarks that run the program against du21r-devsim:
// a scratch program folder holding the shipped data, and the process's CPU time.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "core/device_settings.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"

namespace du21r::bench {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// User and system CPU time of this process so far, in seconds.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A scratch program folder holding copies of the shipped files `names` from
// beside the built executables, with the code tables and the centre lists of
// type A loaded; removed afterwards.
struct ScratchFolder {
    explicit ScratchFolder(std::initializer_list<const char*> names = {"DEFAULT.CFG"}) {
        std::string templ = (std::filesystem::temp_directory_path() / "du21r-bench-XXXXXX").string();
        path = mkdtemp(templ.data());
        for (const char* name : names)
            std::ofstream(path + "/" + name, std::ios::binary) << ReadAll(std::string(DU21R_PROGRAM_DIR) + "/" + name);
        SetProgramFolder(path);
        LoadCodeTables();
        CurrentType = kTypeA;
        LoadCenterLists();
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
