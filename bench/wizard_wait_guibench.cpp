// The transfer wizard as the application runs it (its Qt waiter, the 100 ms
// tick, the offscreen platform) against du21r-devsim: the CPU time per
// wall-clock second while the wizard waits on a device that stays silent, and
// a full write to a device paced at 9600 baud, reported as the CPU time spent
// per second of the write.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/device_settings.h"
#include "core/preferences.h"
#include "encoding/reference_data.h"
#include "link/frmSendData21.h"
#include "link/port_paths.h"
#include "link/transfer_entry_qt.h"
#include "link/transfer_log.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A scratch program folder with the shipped data, port 1 chosen by hand.
struct Folder {
    Folder() {
        std::string templ = (std::filesystem::temp_directory_path() / "du21r-bench-XXXXXX").string();
        path = mkdtemp(templ.data());
        for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"})
            std::ofstream(path + "/" + name, std::ios::binary) << ReadAll(std::string(DU21R_PROGRAM_DIR) + "/" + name);
        SetProgramFolder(path);
        LoadCodeTables();
        CurrentType = kTypeA;
        LoadCenterLists();
        SetComAuto(false);
        SetComPort(1);
    }
    ~Folder() {
        ClearCommPathOverrides();
        SetProgramFolder("");
        std::filesystem::remove_all(path);
    }
    std::string path;
};

// du21r-devsim behind a link in the folder, pinned to port 1.
struct Devsim {
    Devsim(const std::string& link, std::vector<std::string> args) {
        args.insert(args.begin(), {"--link", link});
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string program = std::string(DU21R_PROGRAM_DIR) + "/du21r-devsim";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        output = fdopen(out[0], "r");
        char line[512];
        while (output && std::fgets(line, sizeof line, output))
            if (std::string(line).rfind("link: ", 0) == 0) break;
        SetCommPathOverride(1, link);
    }
    ~Devsim() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output) std::fclose(output);
    }
    pid_t pid = -1;
    FILE* output = nullptr;
};

// Settings with a message image of some length, so the write has blocks to do.
void FillSettings() {
    ResetSettings(Settings);
    Settings.TelType[1] = kTelMail;
    Settings.TelNum[1] = u"09012345678";
    Settings.CenterNumber[1] = u"0570000101D2D9#D1D8#D1D7";
    Settings.IdCode = u"ﾋﾞﾙ1";
    for (int n = 1; n <= 11; ++n) Settings.ContactMessage[n] = u"ｶｻｲ ｹｲﾎｳ " + std::u16string(1, u'0' + n % 10);
}

QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

void BM_WizardSilentWaitCpu(benchmark::State& state) {
    Folder folder;
    Devsim sim(folder.path + "/sentovarin", {"--no-model-code"});
    for (auto _ : state) {
        QPointer<frmSendData21> w = StartTransfer(nullptr, false, {}, [] { return false; });
        double cpu = 0, wall = 0;
        // Measure two seconds of waiting for the model code, then cancel.
        QTimer::singleShot(300, [&] {
            const double cpu0 = CpuSeconds();
            const auto t0 = Clock::now();
            QTimer::singleShot(2000, [&, cpu0, t0] {
                cpu = CpuSeconds() - cpu0;
                wall = std::chrono::duration<double>(Clock::now() - t0).count();
                if (w) Button(w, "cmdCancel")->click();
            });
        });
        Button(w, "cmdNext")->click();
        while (w) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(wall);
        state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
    }
}

void BM_WizardPacedWriteCpu(benchmark::State& state) {
    Folder folder;
    Devsim sim(folder.path + "/sentovarin", {});
    FillSettings();
    for (auto _ : state) {
        QPointer<frmSendData21> w = StartTransfer(nullptr, false, {}, [] { return false; });
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        Button(w, "cmdNext")->click();  // returns when the write has ended
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        const bool done = w->Wizard().Result() == 0;
        w->close();
        while (w) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(wall);
        state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
        state.counters["written"] = done ? 1 : 0;
    }
}

BENCHMARK(BM_WizardSilentWaitCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WizardPacedWriteCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace du21r

int main(int argc, char** argv) {
    // A benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    du21r::ConsolePrompt prompt;
    du21r::SetCurrentPrompt(&prompt);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    du21r::SetCurrentPrompt(nullptr);
    return 0;
}
