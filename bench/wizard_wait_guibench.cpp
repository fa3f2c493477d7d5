// The transfer wizard as the application runs it (its Qt waiter, the 100 ms
// tick, the offscreen platform) against du21r-devsim: the CPU time per
// wall-clock second while the wizard waits on a device that stays silent, and
// a full write to a device paced at 9600 baud, reported as the CPU time spent
// per second of the write.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/child_process.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "encoding/reference_data.h"
#include "ui/link/frmSendData21.h"
#include "link/port_paths.h"
#include "ui/link/transfer_entry_qt.h"
#include "link/transfer_log.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

using Clock = std::chrono::steady_clock;

using bench::CpuSeconds;

// A scratch program folder with the shipped data, port 1 chosen by hand.
struct Folder : bench::ScratchFolder {
    Folder() : ScratchFolder({"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
        SetComAuto(false);
        SetComPort(1);
    }
    ~Folder() { ClearCommPathOverrides(); }
};

// du21r-devsim behind a link in the folder, pinned to port 1.
struct Devsim {
    Devsim(const std::string& link, std::vector<std::string> args) : process(WithLink(link, args), "link: ") {
        SetCommPathOverride(1, link);
    }
    static std::vector<std::string> WithLink(const std::string& link, std::vector<std::string> args) {
        args.insert(args.begin(), {"--link", link});
        return args;
    }
    test::DevsimProcess process;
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
