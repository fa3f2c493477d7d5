// Whole-file reading and atomic replacement for the files DU21R keeps (the
// settings files, the system log, memory dumps). A file is replaced by writing
// a new one beside it, flushing it to disk and renaming it into place, so a
// failed save never loses the previous file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace du21r {

enum class FileReadStatus {
    Ok,
    NotFound,    // nothing of that name
    NotAFile,    // a directory, device, pipe or socket
    CannotOpen,  // exists but cannot be opened or read (permissions, I/O error)
    TooLarge,    // longer than the limit asked for
};

// Reads the whole regular file at `path` (UTF-8) into `bytes`. Never blocks on
// pipes or devices: anything but a regular file is refused.
FileReadStatus ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes);

// Replaces (or creates) `path` with `bytes`: a temporary file in the same folder
// is written, flushed to disk and renamed over the target. A symbolic link is
// followed, so the file it names is replaced. The target keeps its permission
// bits; a new file gets the usual ones. False on any failure, and then the old
// file is untouched, no temporary file is left behind and `error` (when given)
// holds the errno of the step that failed.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error = nullptr);

// Writes all of `bytes` to `fd`, going on after interrupted or partial writes.
// False on a failure (errno tells which).
bool WriteFully(int fd, std::string_view bytes);

}  // namespace du21r
