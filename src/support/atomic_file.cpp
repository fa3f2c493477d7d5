#include "support/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>
#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

namespace du21r {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close (the last chance for a delayed
    // write error) succeeded.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// The file a save really replaces: the target of a symbolic link, else the path.
std::string ResolveTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (::realpath(path.c_str(), buf)) return buf;
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WriteFully(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

FileReadStatus ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    std::string out;
    const FileReadStatus status = ReadFileInPieces(
        path, maxBytes, [&out](size_t size) { out.reserve(size); },
        [&out](std::string_view piece) { out.append(piece); });
    if (status == FileReadStatus::Ok) bytes = std::move(out);
    return status;
}

FileReadStatus ReadFileInPieces(const std::string& path, size_t maxBytes, const std::function<void(size_t size)>& size,
                                const std::function<void(std::string_view piece)>& piece) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::NotFound : FileReadStatus::CannotOpen;
    if (!S_ISREG(st.st_mode)) return FileReadStatus::NotAFile;
    // O_NONBLOCK: should the name have been swapped for a pipe since the check,
    // opening it must not wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return FileReadStatus::CannotOpen;
    if (::fstat(fd.get(), &st) != 0) return FileReadStatus::CannotOpen;
    if (!S_ISREG(st.st_mode)) return FileReadStatus::NotAFile;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return FileReadStatus::TooLarge;
    size(static_cast<size_t>(st.st_size));
    size_t total = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileReadStatus::CannotOpen;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
        if (total > maxBytes) return FileReadStatus::TooLarge;
        piece(std::string_view(buf, static_cast<size_t>(n)));
    }
    return FileReadStatus::Ok;
}

PathKind KindOfPath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    if (S_ISLNK(st.st_mode)) return PathKind::Symlink;
    return PathKind::Other;
}

namespace {

constexpr char kTempMark[] = ".du21r-";
constexpr char kOldTempMark[] = ".tmp-";

bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made a temporary file of a save, from its name
// ("." NAME ".du21r-" PID "-" six letters or digits, or the older
// "." NAME ".tmp-" PID "-" COUNT); 0 when the name is none of them.
pid_t TempOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    auto parse = [&](const char* mark, bool randomTail) -> pid_t {
        const size_t at = name.rfind(mark);
        if (at == std::string::npos || at == 0) return 0;
        const std::string_view rest = std::string_view(name).substr(at + std::strlen(mark));
        const size_t dash = rest.find('-');
        if (dash == std::string_view::npos) return 0;
        const std::string_view pid = rest.substr(0, dash);
        const std::string_view tail = rest.substr(dash + 1);
        if (!AllDigits(pid)) return 0;
        if (randomTail) {
            if (tail.size() != 6 ||
                !std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
                return 0;
        } else if (!AllDigits(tail)) {
            return 0;
        }
        const long long n = std::stoll(std::string(pid));
        return n > 0 && n <= INT32_MAX ? static_cast<pid_t>(n) : 0;
    };
    if (pid_t p = parse(kTempMark, true)) return p;
    return parse(kOldTempMark, false);
}

bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

mode_t CurrentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

bool IsSaveTempName(const std::string& name) { return TempOwner(name) != 0; }

int RemoveStaleTempFiles(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    int removed = 0;
    const pid_t self = ::getpid();
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const pid_t owner = TempOwner(name);
        if (owner == 0 || owner == self || ProcessAlive(owner)) continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // Only files: a folder or a device of that name is nobody's temporary file.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error,
                           const ReplaceOptions& options) {
    auto fail = [error](int err) {
        if (error) *error = err;
        return false;
    };
    if (path.empty()) return fail(ENOENT);

    std::string target = path;
    struct stat old;
    bool hadOld = ::lstat(path.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        if (options.regularFileOnly) return fail(S_ISDIR(old.st_mode) ? EISDIR : EEXIST);
        if (S_ISLNK(old.st_mode)) {
            target = ResolveTarget(path);
            hadOld = ::stat(target.c_str(), &old) == 0;
        }
        if (hadOld && S_ISDIR(old.st_mode)) return fail(EISDIR);
        if (hadOld && !S_ISREG(old.st_mode)) return fail(EEXIST);
    }
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    if (name.empty()) return fail(EISDIR);

    RemoveStaleTempFiles(folder);

    // mkostemp creates the file exclusively with a name nobody can predict, so
    // no link planted in the folder can redirect the write. The name stays
    // within the folder's name length limit.
    std::string temp = folder + "/." + name.substr(0, 200) + kTempMark + std::to_string(::getpid()) + "-XXXXXX";
    const int raw = ::mkostemp(temp.data(), O_CLOEXEC);
    if (raw < 0) return fail(errno);
    Fd fd(raw);

    int err = 0;
    if (!WriteFully(fd.get(), bytes)) err = errno;
    // Owner first: changing it may clear mode bits that are set next. Both are
    // a courtesy that a folder or an ordinary user may be refused.
    if (err == 0 && hadOld && options.keepOwner && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd.get(), old.st_uid, old.st_gid);
    if (err == 0) {
        mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode) & 07777
                      : hadOld          ? old.st_mode & 07777
                                        : 0666 & ~CurrentUmask();
        if (::fchmod(fd.get(), mode) != 0 && options.mode >= 0) err = errno;
    }
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (!fd.Close() && err == 0) err = errno;
    if (err == 0) {
        if (!hadOld) {
            // A name that was free must not turn into something else meanwhile.
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
                if (errno == EINVAL || errno == ENOSYS) {
                    if (::rename(temp.c_str(), target.c_str()) != 0) err = errno;
                } else {
                    err = errno;
                }
            }
        } else if (options.regularFileOnly && KindOfPath(target) != PathKind::Regular) {
            err = EEXIST;
        } else if (::rename(temp.c_str(), target.c_str()) != 0) {
            err = errno;
        }
    }
    if (err != 0) {
        ::unlink(temp.c_str());
        return fail(err);
    }
    // Make the new directory entry itself durable.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

}  // namespace du21r
