// Transfers against du21r-devsim paced at 9600 baud, through the real serial
// layer and the poll waiter: a full write (every block differs, so each is
// compared, written and verified) and a full read, each reported as the ratio
// of the time measured to the time its bytes need on the wire (bytes x 10 bits
// / 9600 bit/s, both directions of the half-duplex exchange counted from the
// version request on); and the CPU time per wall-clock second spent waiting
// on a device that stays silent.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/reference_data.h"
#include "link/device_sim.h"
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

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A scratch program folder holding the shipped reference data.
struct Folder {
    Folder() {
        std::string templ = (std::filesystem::temp_directory_path() / "du21r-bench-XXXXXX").string();
        path = mkdtemp(templ.data());
        std::ofstream(path + "/DEFAULT.CFG", std::ios::binary) << ReadAll(std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG");
        SetProgramFolder(path);
        LoadCodeTables();
        CurrentType = kTypeA;
        LoadCenterLists();
    }
    ~Folder() {
        SetProgramFolder("");
        std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
    std::string path;
};

class Devsim {
public:
    explicit Devsim(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::string program = std::string(DU21R_PROGRAM_DIR) + "/du21r-devsim";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        file_ = fdopen(out[0], "r");
        char line[512];
        while (file_ && std::fgets(line, sizeof line, file_)) {
            std::string l(line);
            if (l.rfind("pty: ", 0) == 0) {
                path_ = l.substr(5, l.size() - 6);
                break;
            }
        }
    }
    ~Devsim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (file_) std::fclose(file_);
    }
    const std::string& Path() const { return path_; }

private:
    pid_t pid_ = -1;
    FILE* file_ = nullptr;
    std::string path_;
};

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

void BM_FullWrite(benchmark::State& state) {
    Folder folder;
    ConsolePrompt prompt;
    // A device whose memories hold a pattern no image block equals.
    std::vector<uint8_t> pattern(4096, 0x5A);
    std::string error;
    SaveMemoryDump(folder.path + "/int.bin", std::span<const uint8_t>(pattern.data(), 256), error);
    SaveMemoryDump(folder.path + "/ext.bin", pattern, error);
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
    std::vector<uint8_t> pattern(4096, 0x5A);
    std::string error;
    SaveMemoryDump(folder.path + "/int.bin", std::span<const uint8_t>(pattern.data(), 256), error);
    SaveMemoryDump(folder.path + "/ext.bin", pattern, error);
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

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The poll waiter, stopping the transfer after a stretch of silence.
class TimedWaiter : public Waiter {
public:
    TimedWaiter() {
        inner_.SetTickHandler([this] { DeliverTick(); });
        inner_.SetLineEventHandler([this] { DeliverLineEvent(); });
    }
    void StartTick() override { inner_.StartTick(); }
    void StopTick() override { inner_.StopTick(); }
    bool TickRunning() const override { return inner_.TickRunning(); }
    void ProcessEvents() override { inner_.ProcessEvents(); }
    void WaitForData(std::span<const int16_t> ports, int32_t count) override {
        if (!measuring) {
            measuring = true;
            startWall = Clock::now();
            startCpu = CpuSeconds();
        }
        if (Clock::now() - startWall >= std::chrono::seconds(3)) *cancel = true;
        inner_.WaitForData(ports, count);
    }
    bool* cancel = nullptr;
    bool measuring = false;
    Clock::time_point startWall;
    double startCpu = 0;

private:
    PollWaiter inner_;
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
