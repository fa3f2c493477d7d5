// Cost of the main window's refresh per keystroke on the message page with
// eleven messages at the full length of the character limit, against a
// refresh of a page that holds nothing to recompute (the general page with
// telecontrol off).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <ctime>
#include <memory>

#include "core/device_settings.h"
#include "ui/editor/frmSV21.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"
#include "bench_support.h"

namespace du21r {
namespace {

// One window for all runs, built on first use. It writes its log into a
// scratch copy of the program folder, never beside the built programs.
struct HeldWindow {
    bench::ScratchFolder folder{{"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}};
    frmSV21 window;
};

std::unique_ptr<HeldWindow>& Held() {
    static std::unique_ptr<HeldWindow> held;
    return held;
}

frmSV21& Window() {
    if (!Held()) {
        Held() = std::make_unique<HeldWindow>();
        Held()->window.show();
        QApplication::processEvents();
    }
    return Held()->window;
}

// Eleven messages of mixed kana, kanji and letters, each as long as the limit allows.
void FillMessages(frmSV21& w) {
    const std::u16string pattern = u"火災発生ｶｻｲﾊｯｾｲ第一倉庫ABC123あいうえお";
    Settings.TelType[1] = kTelMail;
    for (int n = 1; n <= kMessages; ++n) {
        std::u16string text;
        while (MessageLength(text) < Settings.MaxHalfWidth) text += pattern[text.size() % pattern.size()];
        Settings.ContactMessage[n] = text;
    }
    Settings.IdCode = u"本社ﾋﾞﾙ";
    w.ShowSettings();
}

void SelectTab(frmSV21& w, int tab) {
    w.findChild<QTabBar*>(QStringLiteral("TabStrip1"))->setCurrentIndex(tab - 1);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of one refresh of the general page with telecontrol off.
double EmptyPageRefreshSeconds(frmSV21& w) {
    Settings.AllowIncoming = false;
    SelectTab(w, 2);
    constexpr int kRuns = 20000;
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < kRuns; ++i) w.RefreshScreen();
    return (ThreadCpuSeconds() - start) / kRuns;
}

void BM_RefreshMessagePage(benchmark::State& state) {
    frmSV21& w = Window();
    FillMessages(w);
    const double empty = EmptyPageRefreshSeconds(w);
    SelectTab(w, 3);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtMessage_5"));
    box->setFocus();
    const double start = ThreadCpuSeconds();
    for (auto _ : state) w.RefreshScreen();
    const double each = (ThreadCpuSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["messages"] = kMessages;
    state.counters["chars_each"] = static_cast<double>(Settings.ContactMessage[1].size());
    state.counters["ratio_to_empty_page"] = each / empty;
}
BENCHMARK(BM_RefreshMessagePage)->Unit(benchmark::kMicrosecond);

// A whole keystroke: the box changes, its handler stores the text and
// refreshes, and the window repaints what changed (counts, markers, sample).
void BM_KeystrokeMessagePage(benchmark::State& state) {
    frmSV21& w = Window();
    FillMessages(w);
    SelectTab(w, 3);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtMessage_5"));
    box->setFocus();
    box->end(false);
    bool add = false;
    for (auto _ : state) {
        if (add)
            box->insert(QStringLiteral("ア"));
        else
            box->backspace();
        add = !add;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_KeystrokeMessagePage)->Unit(benchmark::kMicrosecond);

void BM_RefreshEmptyPage(benchmark::State& state) {
    frmSV21& w = Window();
    Settings.AllowIncoming = false;
    SelectTab(w, 2);
    for (auto _ : state) w.RefreshScreen();
}
BENCHMARK(BM_RefreshEmptyPage)->Unit(benchmark::kMicrosecond);

}  // namespace

// The window goes before the application object it belongs to.
void ReleaseWindow() { Held().reset(); }

}  // namespace du21r

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    du21r::ReleaseWindow();
    benchmark::Shutdown();
    return 0;
}
