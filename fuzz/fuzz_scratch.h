// A scratch folder for one fuzzing process: created on first use under the
// system's temporary folder and removed when the process exits, so no input
// file is left behind in the current directory or anywhere else.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace du21r::fuzz {

inline const std::string& ScratchFolder() {
    // Never destroyed, so the exit handler that removes the folder can still
    // read its name after static objects are gone.
    static const std::string* folder = [] {
        // Memory-backed when the machine has it: saves flush to disk, which
        // would otherwise dominate every run.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "du21r-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        auto* name = new std::string(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return name;
    }();
    return *folder;
}

inline std::string ScratchFile(const std::string& name) { return ScratchFolder() + "/" + name; }

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace du21r::fuzz
