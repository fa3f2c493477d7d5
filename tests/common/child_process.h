// The project's programs started as child processes by tests and benchmarks:
// each run from a scratch copy of the program folder, started with standard
// input from /dev/null and the output read through pipes, and du21r-devsim
// kept running until it is stopped. Header-only and free of
// GoogleTest, so the benchmarks can use it without the test support library.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace du21r::test {

// The folder this process runs the built programs from: a scratch copy of the
// program folder (the shipped data files, and each program once it is asked
// for), made on first use and removed when the process ends. The programs
// keep their logs, backups and preferences in their own folder, so nothing a
// test runs lands beside the built programs, and tests running in parallel
// never share those files.
inline const std::string& ProgramCopyFolder() {
    // Never destroyed, so the exit handler can still read the name.
    static const std::string* folder = [] {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "du21r-programs-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        std::error_code ec;
        for (const char* data : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"})
            fs::copy_file(fs::path(DU21R_PROGRAM_DIR) / data, fs::path(tmpl) / data, ec);
        auto* name = new std::string(tmpl);
        static const pid_t ownerPid = ::getpid();
        std::atexit([] {
            // A forked child that exits normally must not take the folder away.
            if (::getpid() != ownerPid) return;
            std::error_code e;
            std::filesystem::remove_all(ProgramCopyFolder(), e);
        });
        return name;
    }();
    return *folder;
}

// The built program `name`, run from this process's copy of the program folder.
inline std::string BuiltProgram(const std::string& name) {
    static std::mutex lock;
    static std::set<std::string> copied;
    const std::string path = ProgramCopyFolder() + "/" + name;
    std::lock_guard<std::mutex> guard(lock);
    if (copied.insert(name).second) {
        std::error_code ec;
        std::filesystem::copy_file(std::string(DU21R_PROGRAM_DIR) + "/" + name, path,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) std::fprintf(stderr, "cannot copy %s: %s\n", name.c_str(), ec.message().c_str());
    }
    return path;
}

// Starts `program` with `args`, standard input from /dev/null. Its standard
// output comes through a pipe whose read end is put in `outFd`; so does its
// standard error when `errFd` is given, else the child keeps the caller's.
// The process id, or -1 when the start failed.
inline pid_t StartChild(const std::string& program, const std::vector<std::string>& args, int* outFd,
                        int* errFd = nullptr) {
    int out[2];
    if (pipe(out) != 0) return -1;
    int err[2] = {-1, -1};
    if (errFd && pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (errFd) {
            dup2(err[1], STDERR_FILENO);
            close(err[0]);
            close(err[1]);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, STDIN_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    if (errFd) close(err[1]);
    if (pid < 0) {
        close(out[0]);
        if (errFd) close(err[0]);
        return -1;
    }
    *outFd = out[0];
    if (errFd) *errFd = err[0];
    return pid;
}

// Waits for the child to end: its exit code, or -1 when it did not exit normally.
inline int WaitChild(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// du21r-devsim as a child process. It is ready once it has printed the line
// beginning with `readyPrefix` ("pty: " names the pseudo-terminal it serves,
// "link: " the symlink given with --link); Path() is the rest of that line.
class DevsimProcess {
public:
    explicit DevsimProcess(const std::vector<std::string>& args, const std::string& readyPrefix = "pty: ") {
        int out = -1;
        pid_ = StartChild(BuiltProgram("du21r-devsim"), args, &out);
        if (pid_ < 0) return;
        output_ = fdopen(out, "r");
        char line[512];
        while (output_ && std::fgets(line, sizeof line, output_)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            if (l.rfind(readyPrefix, 0) == 0) {
                path_ = l.substr(readyPrefix.size());
                ready_ = true;
                break;
            }
        }
    }
    ~DevsimProcess() {
        Stop();
        if (output_) std::fclose(output_);
    }
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Path() const { return path_; }
    // Sends `sig` to the simulator while it runs.
    void Signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    // Ends the simulator (it saves its memories first with --save) and waits for it.
    int Stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        status_ = WaitChild(pid_);
        pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string path_;
    bool ready_ = false;
    int status_ = -1;
};

}  // namespace du21r::test
