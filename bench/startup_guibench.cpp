// Start-up of the desktop application, from process start until the type
// selection window is shown, against a process that shows an empty Qt window
// started the same way (same program, same libraries, same Qt set-up). Each
// iteration starts both as child processes and reports their wall times and
// the ratio (target: at most 1.5).
//
// The children are this program itself, started with "--child MODE FOLDER".
// They draw offscreen unless QT_QPA_PLATFORM names another platform.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/core/frmSelSVType.h"
#include "core/startup.h"
#include "ui/core/startup_qt.h"
#include "support/app_paths.h"
#include "ui/support/japanese_ui_qt.h"
#include "ui/support/qt_prompt_qt.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Waits until `window` is exposed and has been painted once.
void WaitShown(QWidget* window) {
    while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

int RunChild(int argc, char** argv, const std::string& mode, const std::string& folder) {
    QApplication app(argc, argv);
    du21r::PrepareJapaneseUi(app);
    du21r::QtPrompt prompt;
    du21r::SetCurrentPrompt(&prompt);
    int rc = 0;
    if (mode == "empty") {
        QWidget window;
        window.show();
        WaitShown(&window);
    } else {
        du21r::SetProgramFolder(folder);
        du21r::QtStartupHost host;
        if (du21r::RunStartup(host) != du21r::StartupResult::Running) {
            rc = 1;
        } else {
            QWidget* selection = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<du21r::frmSelSVType*>(w) != nullptr) selection = w;
            }
            if (selection == nullptr) {
                rc = 1;
            } else {
                WaitShown(selection);
            }
        }
        du21r::UnloadAllWindows();
    }
    du21r::SetCurrentPrompt(nullptr);
    return rc;
}

std::string SelfPath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

struct ChildTimes {
    double wall = -1;  // seconds from starting the child until it has ended; negative on failure
    double cpu = -1;   // user + system seconds the child used
};

ChildTimes TimeChild(const std::string& mode, const std::string& folder) {
    const std::string self = SelfPath();
    std::vector<std::string> args{self, "--child", mode, folder};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        args.push_back("-platform");
        args.push_back("offscreen");
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildTimes times;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return times;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return times;
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    times.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return times;
}

// A program folder holding the shipped data files, as an installation has it.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "du21r-startup-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
            fs::copy_file(fs::path(DU21R_PROGRAM_DIR) / name, path / name);
        }
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians rather than means: a machine busy with other work now and then
// slows one child down, which says nothing about either start-up. CPU time is
// reported beside wall time because it depends far less on that other work.
void BM_StartupToTypeSelection(benchmark::State& state) {
    ScratchFolder folder;
    std::vector<double> emptyWall, startupWall, emptyCpu, startupCpu;
    for (auto _ : state) {
        const ChildTimes e = TimeChild("empty", folder.path.string());
        const ChildTimes s = TimeChild("startup", folder.path.string());
        if (e.wall < 0 || s.wall < 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        emptyWall.push_back(e.wall);
        startupWall.push_back(s.wall);
        emptyCpu.push_back(e.cpu);
        startupCpu.push_back(s.cpu);
        state.SetIterationTime(s.wall);
    }
    state.counters["empty_window_ms"] = Median(emptyWall) * 1000;
    state.counters["type_selection_ms"] = Median(startupWall) * 1000;
    state.counters["ratio"] = Median(startupWall) / Median(emptyWall);
    state.counters["cpu_ratio"] = Median(startupCpu) / Median(emptyCpu);
}
BENCHMARK(BM_StartupToTypeSelection)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv, argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
