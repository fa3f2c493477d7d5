// Whole-file reading and atomic replacement for the files DU21R keeps (the
// settings files, the system log, memory dumps). A file is replaced by writing
// a new one beside it, flushing it to disk and renaming it into place, so a
// failed save never loses the previous file.
#pragma once

#include <cstddef>
#include <functional>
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

// The same reading piece by piece, for a reader that need not hold the whole
// file's bytes: `size` is told the file's length before the first piece,
// `piece` receives the bytes in order. On a refusal after some pieces (the
// file grew past the limit, a read failed) those pieces count for nothing.
FileReadStatus ReadFileInPieces(const std::string& path, size_t maxBytes, const std::function<void(size_t size)>& size,
                                const std::function<void(std::string_view piece)>& piece);

// What a path names, without following a symbolic link.
enum class PathKind {
    Missing,
    Regular,
    Directory,
    Symlink,
    Other,  // a device node, pipe or socket
};
PathKind KindOfPath(const std::string& path);

struct ReplaceOptions {
    // Only a regular file or a new name is written: a symbolic link, device
    // node, pipe or folder at the path is refused (EEXIST), never replaced or
    // followed. For outputs named on a command line, which may point anywhere.
    bool regularFileOnly = false;
    // Permission bits of the new file; -1 keeps those of the file replaced
    // (a new file gets the usual ones, 0666 less the umask).
    int mode = -1;
    // Gives the new file the owner and group of the file replaced, where the
    // process may set them.
    bool keepOwner = true;
};

// Replaces (or creates) `path` with `bytes`: a temporary file is created
// exclusively (O_EXCL, a name nobody can guess) in the target's folder,
// written, flushed to disk and renamed over the target. Unless
// `regularFileOnly`, a symbolic link is followed, so the file it names is
// replaced. False on any failure, and then the old file is untouched, no
// temporary file is left behind and `error` (when given) holds the errno of
// the step that failed. Temporary files that a killed save left in the folder
// are removed first.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error = nullptr,
                           const ReplaceOptions& options = {});

// Removes the temporary files of saves into `folder` whose process is gone.
// Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder);

// True when the temporary-file name `name` (no folder) is one a save makes.
bool IsSaveTempName(const std::string& name);

// Writes all of `bytes` to `fd`, going on after interrupted or partial writes.
// False on a failure (errno tells which).
bool WriteFully(int fd, std::string_view bytes);

}  // namespace du21r
