// Start-up of the desktop application against two separate reference
// programs, each a child process timed from its start until its first frame
// is painted (teardown is not timed):
//   - "startup": this program, doing what DU21R's main() does, until the type
//     selection window has been painted;
//   - "empty": startup_reference, a QMainWindow and nothing else;
//   - "label": startup_reference with one Japanese label in that window;
//   - "large": the start-up again, with 64,000 banned numbers added to the
//     reference data file (start-up loads the code tables from it).
// Each iteration runs the four once, in an order that rotates, and the
// ratios are of the medians (targets: startup/empty at most 1.3, startup/label
// at most 1.1, large/startup at most 3). The children draw offscreen unless QT_QPA_PLATFORM names
// another platform (run under xvfb-run with QT_QPA_PLATFORM=xcb for X11).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/startup.h"
#include "first_paint_qt.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"
#include "text/cp932.h"
#include "ui/core/startup_qt.h"
#include "ui/support/qt_prompt_qt.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using du21r::bench::LoadAverage;
using du21r::bench::Median;

// What DU21R's main() does, with the first painted frame reported on `fd`.
int RunStartupChild(int argc, char** argv, const std::string& folder, int fd) {
    QApplication app(argc, argv);
    du21r::bench::FirstPaintReporter reporter(fd);
    du21r::QtPrompt prompt;
    du21r::SetCurrentPrompt(&prompt);
    du21r::PrepareApplication(app);
    du21r::SetProgramFolder(folder);
    du21r::QtStartupHost host;
    if (du21r::RunStartup(host) == du21r::StartupResult::Failed) return 1;
    return QApplication::exec();
}

std::string SelfPath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Seconds from starting the child until it reported its first painted frame;
// negative when it failed.
double TimeChild(std::vector<std::string> args) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    // The child's end stays open across exec under a number of its own.
    const int childFd = ::dup(pipeFds[1]);
    for (std::string& a : args)
        if (a == "FD") a = std::to_string(childFd);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        args.push_back("-platform");
        args.push_back("offscreen");
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    double seconds = -1;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    ::close(childFd);
    ::close(pipeFds[1]);
    if (spawned) {
        char byte = 0;
        if (::read(pipeFds[0], &byte, 1) == 1)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1;
    }
    ::close(pipeFds[0]);
    return seconds;
}

// A program folder holding the shipped data files, as an installation has it;
// with `extraBannedNumbers`, that many entries are added to the reference
// data file's banned numbers.
struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(int extraBannedNumbers = 0) {
        std::string pattern = (fs::temp_directory_path() / "du21r-startup-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
            fs::copy_file(fs::path(DU21R_PROGRAM_DIR) / name, path / name);
        }
        if (extraBannedNumbers > 0) du21r::bench::AddBannedNumbers((path / "DEFAULT.CFG").string(), extraBannedNumbers);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Medians rather than means: a machine busy with other work now and then
// slows one child down, which says nothing about either start-up.
void BM_StartupToFirstFrame(benchmark::State& state) {
    ScratchFolder folder;
    ScratchFolder large(64000);
    const std::string self = SelfPath();
    const std::string reference = (fs::path(self).parent_path() / "startup_reference").string();
    const std::array<std::vector<std::string>, 4> commands = {
        std::vector<std::string>{reference, "empty", "FD"},
        std::vector<std::string>{reference, "label", "FD"},
        std::vector<std::string>{self, "--child", folder.path.string(), "FD"},
        std::vector<std::string>{self, "--child", large.path.string(), "FD"},
    };
    std::array<std::vector<double>, 4> times;
    const double loadBefore = LoadAverage();
    size_t round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < 4; ++k) {
            const size_t which = (round + k) % 4;
            const double t = TimeChild(commands[which]);
            if (t < 0) {
                state.SkipWithError("a child process failed");
                return;
            }
            times[which].push_back(t);
        }
        ++round;
        state.SetIterationTime(times[2].back());
    }
    const double empty = Median(times[0]), label = Median(times[1]), startup = Median(times[2]);
    const double withLarge = Median(times[3]);
    state.counters["pairs"] = static_cast<double>(round);
    state.counters["load_avg"] = (loadBefore + LoadAverage()) / 2;
    state.counters["empty_ms"] = empty * 1000;
    state.counters["label_ms"] = label * 1000;
    state.counters["startup_ms"] = startup * 1000;
    state.counters["ratio_empty"] = startup / empty;
    state.counters["ratio_label"] = startup / label;
    state.counters["label_over_empty"] = label / empty;
    state.counters["large_reference_ms"] = withLarge * 1000;
    state.counters["large_reference_ratio"] = withLarge / startup;
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return RunStartupChild(argc, argv, argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
