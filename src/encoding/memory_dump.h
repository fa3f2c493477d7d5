// Raw memory dumps of the device's memories: the memory's bytes, nothing else.
// The CLI writes them after a read; the simulator loads and saves its memories
// with them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace du21r {

// A file shorter than the memory fills its start; the rest keeps its value.
// False with a reason when the file cannot be read or is longer than the memory.
bool LoadMemoryDump(const std::string& path, std::span<uint8_t> memory, std::string& error);
// Replaces `path` with the memory's bytes atomically; only a new name or a
// regular file is written, never a symbolic link or device. False with a reason.
bool SaveMemoryDump(const std::string& path, std::span<const uint8_t> memory, std::string& error);

}  // namespace du21r
