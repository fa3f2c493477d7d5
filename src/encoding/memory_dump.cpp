#include "encoding/memory_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/atomic_file.h"

namespace du21r {

bool LoadMemoryDump(const std::string& path, std::span<uint8_t> memory, std::string& error) {
    std::string bytes;
    switch (ReadWholeFile(path, bytes, memory.size())) {
        case FileReadStatus::Ok:
            break;
        case FileReadStatus::NotFound:
            error = path + ": " + std::strerror(ENOENT);
            return false;
        case FileReadStatus::NotAFile:
            error = path + ": not a regular file";
            return false;
        case FileReadStatus::CannotOpen:
            error = path + ": cannot be read";
            return false;
        case FileReadStatus::TooLarge:
            error = path + ": more bytes than the memory's " + std::to_string(memory.size());
            return false;
    }
    std::transform(bytes.begin(), bytes.end(), memory.begin(),
                   [](char c) { return static_cast<uint8_t>(c); });
    return true;
}

bool SaveMemoryDump(const std::string& path, std::span<const uint8_t> memory, std::string& error) {
    int err = 0;
    std::string_view bytes(reinterpret_cast<const char*>(memory.data()), memory.size());
    // A dump goes to a new name or over a regular file only: a link or a
    // device node at the name is refused, never followed or replaced.
    ReplaceOptions options;
    options.regularFileOnly = true;
    if (!ReplaceFileAtomically(path, bytes, &err, options)) {
        error = path + ": " + (err == EEXIST ? std::string("not a regular file; not replaced") : std::strerror(err));
        return false;
    }
    return true;
}

}  // namespace du21r
