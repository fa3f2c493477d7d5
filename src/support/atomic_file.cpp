#include "support/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>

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
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileReadStatus::CannotOpen;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) return FileReadStatus::TooLarge;
        out.append(buf, static_cast<size_t>(n));
    }
    bytes = std::move(out);
    return FileReadStatus::Ok;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error) {
    auto fail = [error](int err) {
        if (error) *error = err;
        return false;
    };
    if (path.empty()) return fail(ENOENT);
    const std::string target = ResolveTarget(path);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    if (name.empty()) return fail(EISDIR);

    struct stat old;
    bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) return fail(EISDIR);

    // A unique name beside the target; O_EXCL makes a clash retry rather than
    // write into someone else's file.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) return fail(errno);
    }
    if (raw < 0) return fail(EEXIST);
    Fd fd(raw);

    int err = 0;
    if (!WriteFully(fd.get(), bytes)) err = errno;
    // Keeping the old permission bits is a courtesy; a folder that refuses it
    // still gets the new contents.
    if (err == 0 && hadOld) (void)::fchmod(fd.get(), old.st_mode & 07777);
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (!fd.Close() && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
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
