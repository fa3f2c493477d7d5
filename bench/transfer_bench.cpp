// Transfers against du21r-devsim paced at 9600 baud, through the real serial
// layer and the poll waiter: a full write (every block differs, so each is
// compared, written and verified) and a full read, each reported as the ratio
// of the time measured to the time its bytes need on the wire (bytes x 10 bits
// / 9600 bit/s, both directions of the half-duplex exchange counted from the
// version request on); and the CPU time per wall-clock second spent waiting
// on a device that stays silent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "encoding/memory_dump.h"
#include "bench_support.h"
#include "common/child_process.h"
#include "common/hook_waiter.h"
#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/reference_data.h"
#include "sim/device_sim.h"
#include "link/mdl_comm.h"
#include "link/poll_waiter.h"
#include "link/port_paths.h"
#include "link/transfer_log.h"
#include "link/transfer_protocol.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

using Clock = std::chrono::steady_clock;

using bench::CpuSeconds;
using Folder = bench::ScratchFolder;
using Devsim = test::DevsimProcess;

class QuietHost : public TransferHost {
public:
    void ShowBottomMessage(const std::u16string&, int32_t) override {}
    void ShowProgressArea() override {}
    void SetProgress(int) override {}
};

// Counts the bytes of the exchange from the status lines, and when it began.
class WireCounter : public TransferLogObserver {
public:
    void OnStatusLine(const std::u16string& line) override {
        if (line == u"送信：V") {
            started = true;
            start = Clock::now();
        }
        if (!started) return;
        size_t colon = line.find(u'：');
        if (colon == std::u16string::npos) return;
        std::u16string title = line.substr(0, colon);
        std::u16string body = line.substr(colon + 1);
        if (title != u"送信" && title != u"受信") return;
        size_t n = body.size() == 64 ? 32                          // a block, as hex digits
                   : (title == u"受信" && body == u"OK") ? 3       // an acknowledgement
                                                         : body.size() + 1;  // a command or the version line, with CR
        bytes += n;
        // One exchange: what the PC sent, then the device's answer.
        Clock::time_point now = Clock::now();
        if (title == u"送信") {
            if (!inExchange) exchangeStart = now, exchangeBytes = 0;
            inExchange = true;
            exchangeBytes += n;
        } else if (inExchange) {
            exchangeBytes += n;
            double wire = static_cast<double>(exchangeBytes) * 10.0 / 9600.0;
            overheads.push_back(std::chrono::duration<double>(now - exchangeStart).count() - wire);
            inExchange = false;
        }
    }
    double MedianOverhead() {
        if (overheads.empty()) return 0;
        std::sort(overheads.begin(), overheads.end());
        return overheads[overheads.size() / 2];
    }
    bool started = false;
    Clock::time_point start;
    size_t bytes = 0;
    bool inExchange = false;
    Clock::time_point exchangeStart;
    size_t exchangeBytes = 0;
    std::vector<double> overheads;
};

DeviceSettings LargeSettings() {
    DeviceSettings s;
    ResetSettings(s);
    s.TelType[1] = kTelMail;
    s.TelNum[1] = u"09012345678";
    s.Password = u"2468";
    s.AllowKuten = true;
    s.IdCode = u"ﾋﾞﾙ1";
    for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = std::u16string(130, u'漢');
    return s;
}

struct Exchanges {
    size_t count = 0;
    double medianOverhead = 0;
};

double Transfer(bool readMode, const std::vector<std::string>& deviceArgs, size_t& wireBytes, int16_t& result,
                Exchanges* exchanges = nullptr) {
    Devsim device(deviceArgs);
    SetCommPathOverride(1, device.Path());
    TransferState state;
    state.configuredPort = 1;
    state.M_IsReadMode = readMode;
    PollWaiter waiter;
    QuietHost host;
    WireCounter counter;
    AddTransferLogObserver(&counter);
    TransferSession session(state, waiter, host);
    result = session.ConnectAndTransfer();
    Clock::time_point end = Clock::now();
    session.ClosePort();
    RemoveTransferLogObserver(&counter);
    wireBytes = counter.bytes;
    if (exchanges) {
        exchanges->count = counter.overheads.size();
        exchanges->medianOverhead = counter.MedianOverhead();
    }
    return std::chrono::duration<double>(end - counter.start).count();
}

// Besides the plain ratio: the median time each exchange takes beyond its
// bytes, and the ratio a run would have if every exchange took that long, a
// figure that a busy machine's occasional long stalls do not move.
void ReportRatio(benchmark::State& state, double seconds, size_t bytes, int16_t result, const Exchanges& ex) {
    double wire = static_cast<double>(bytes) * 10.0 / 9600.0;
    state.counters["exchanges"] = static_cast<double>(ex.count);
    state.counters["median_overhead_ms"] = ex.medianOverhead * 1000.0;
    state.counters["ratio_at_median"] = (wire + static_cast<double>(ex.count) * ex.medianOverhead) / wire;
    state.SetIterationTime(seconds);
    state.counters["result"] = result;
    state.counters["wire_bytes"] = static_cast<double>(bytes);
    state.counters["wire_s"] = wire;
    state.counters["measured_s"] = seconds;
    state.counters["ratio"] = seconds / wire;
}

// A device whose memories hold a pattern no image block equals.
void SavePatternMemories(const Folder& folder) {
    std::vector<uint8_t> pattern(4096, 0x5A);
    std::string error;
    SaveMemoryDump(folder.path + "/int.bin", std::span<const uint8_t>(pattern.data(), 256), error);
    SaveMemoryDump(folder.path + "/ext.bin", pattern, error);
}

void BM_FullWrite(benchmark::State& state) {
    Folder folder;
    ConsolePrompt prompt;
    SavePatternMemories(folder);
    for (auto _ : state) {
        Settings = LargeSettings();
        size_t bytes = 0;
        int16_t result = 0;
        Exchanges ex;
        double s = Transfer(false, {"--internal", folder.path + "/int.bin", "--external", folder.path + "/ext.bin"},
                            bytes, result, &ex);
        ReportRatio(state, s, bytes, result, ex);
    }
}

// The same write against a device that answers at once: what the exchange
// itself costs per block, apart from the line.
void BM_FullWriteUnpaced(benchmark::State& state) {
    Folder folder;
    ConsolePrompt prompt;
    SavePatternMemories(folder);
    for (auto _ : state) {
        Settings = LargeSettings();
        size_t bytes = 0;
        int16_t result = 0;
        double s = Transfer(false,
                            {"--no-pace", "--internal", folder.path + "/int.bin", "--external", folder.path + "/ext.bin"},
                            bytes, result);
        state.SetIterationTime(s);
        state.counters["result"] = result;
        state.counters["wire_bytes"] = static_cast<double>(bytes);
        state.counters["ms_per_block"] = s * 1000.0 / (static_cast<double>(bytes) / 123.0);
    }
}

void BM_FullRead(benchmark::State& state) {
    Folder folder;
    // The device holds the large settings, and reports its EEPROM as full.
    std::vector<uint8_t> inside(257, 0), outside(4096, 0);
    Settings = LargeSettings();
    (void)MakeInsideEEPROMData(inside);
    MakeOutsideEEPROMData(outside);
    std::string error;
    SaveMemoryDump(folder.path + "/int.bin", std::span<const uint8_t>(inside.data(), 256), error);
    SaveMemoryDump(folder.path + "/ext.bin", outside, error);
    for (auto _ : state) {
        size_t bytes = 0;
        int16_t result = 0;
        Exchanges ex;
        double s = Transfer(true,
                            {"--internal", folder.path + "/int.bin", "--external", folder.path + "/ext.bin",
                             "--external-length", "4096"},
                            bytes, result, &ex);
        ReportRatio(state, s, bytes, result, ex);
    }
}

// The poll waiter, stopping the transfer after a stretch of silence.
class TimedWaiter : public test::HookWaiter {
public:
    TimedWaiter() {
        hook = [this] {
            if (!measuring) {
                measuring = true;
                startWall = Clock::now();
                startCpu = CpuSeconds();
            }
            if (Clock::now() - startWall >= std::chrono::seconds(3)) *cancel = true;
        };
    }
    bool* cancel = nullptr;
    bool measuring = false;
    Clock::time_point startWall;
    double startCpu = 0;
};

void BM_SilentWaitCpu(benchmark::State& state) {
    Folder folder;
    ConsolePrompt prompt;
    for (auto _ : state) {
        Devsim device({"--no-model-code"});
        SetCommPathOverride(1, device.Path());
        TransferState ts;
        ts.configuredPort = 1;
        TimedWaiter waiter;
        waiter.cancel = &ts.cancel;
        QuietHost host;
        TransferSession session(ts, waiter, host);
        session.ConnectAndTransfer();
        double wall = std::chrono::duration<double>(Clock::now() - waiter.startWall).count();
        double cpu = CpuSeconds() - waiter.startCpu;
        session.ClosePort();
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_per_wall"] = cpu / wall;
    }
}

BENCHMARK(BM_FullWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FullWriteUnpaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FullRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SilentWaitCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
