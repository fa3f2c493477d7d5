// Transfers against du21r-devsim paced at 9600 baud, through the real serial
// layer and the poll waiter: a full write (every block differs, so each is
// compared, written and verified) and a full read, each reported as the ratio
// of the time measured to the time its bytes need on the wire (bytes x 10 bits
// / 9600 bit/s, both directions of the half-duplex exchange counted from the
// version request on); and the CPU time per wall-clock second spent waiting
// on a device that stays silent.
//
// Besides, the whole command as a user runs it: du21r-cli read, an unchanged
// write and a full write of a valid configuration, timed from the start of the
// process to its exit, each as the plain ratio of that time to the time the
// bytes of the exchange (model code included, counted from the transfer log
// the command leaves) need on the wire.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "encoding/memory_dump.h"
#include "bench_support.h"
#include "common/child_process.h"
#include "common/hook_waiter.h"
#include "common/silent_transfer_host.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "editor/validation.h"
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
#include "text/cp932.h"

namespace du21r {
namespace {

using Clock = std::chrono::steady_clock;

using bench::CpuSeconds;
using Folder = bench::ScratchFolder;
using Devsim = test::DevsimProcess;

using QuietHost = test::SilentTransferHost;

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

// ---- the whole command ----------------------------------------------------

// Bytes on the wire of one status line of the transfer log, 0 for a line that
// stands for none.
size_t WireBytesOf(const std::u16string& line) {
    const size_t colon = line.find(u'：');
    if (colon == std::u16string::npos) return 0;
    const std::u16string title = line.substr(0, colon);
    const std::u16string body = line.substr(colon + 1);
    if (title != u"送信" && title != u"受信") return 0;
    if (body == u"機種ｺｰﾄﾞ待ち") return 0;                // a wait, not bytes
    if (body.size() == 64) return 32;                        // a block, as hex digits
    if (title == u"受信" && body == u"OK") return 3;         // an acknowledgement
    return body.size() + 1;  // a command or the version line with its CR; the model code's 3 shown + 1
}

struct CommandRun {
    double seconds = -1;
    size_t wireBytes = 0;
    int blockWrites = 0;
    int exitCode = -1;
    std::string errors;  // what it printed on standard error
};

// Runs the copy of du21r-cli in `folder` with `args` to its end.
CommandRun RunCommand(const Folder& folder, const std::vector<std::string>& args) {
    const std::string log = folder.path + "/転送LOG.TXT";
    std::remove(log.c_str());
    CommandRun run;
    int out = -1, err = -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = test::StartChild(folder.path + "/du21r-cli", args, &out, &err);
    if (pid < 0) return run;
    close(out);
    char buf[4096];
    for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) run.errors.append(buf, static_cast<size_t>(n));
    run.exitCode = test::WaitChild(pid);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(err);
    std::u16string text;
    if (!DecodeCp932(bench::ReadAll(log), text)) return run;
    size_t begin = 0;
    for (size_t end; (end = text.find(u"\r\n", begin)) != std::u16string::npos; begin = end + 2) {
        const std::u16string line = text.substr(begin, end - begin);
        run.wireBytes += WireBytesOf(line);
        if (line.rfind(u"送信：W", 0) == 0) ++run.blockWrites;
    }
    return run;
}

// A valid configuration with as much text as the limits let every message
// hold: a mobile-mail destination, all contact messages, telecontrol.
std::optional<DeviceSettings> ValidLargeSettings() {
    for (int length = 120; length > 0; --length) {
        DeviceSettings s;
        ResetSettings(s);
        s.TelType[1] = kTelVoice;
        s.TelNum[1] = u"0312345678";
        s.TelType[2] = kTelMail;
        s.TelNum[2] = u"09012345678";
        s.CenterNumber[2] = u"0570000101D2D9#D1D8#D1D7";
        s.AllowIncoming = true;
        s.Password = u"2468";
        s.IdCode = u"ﾋﾞﾙ1";
        for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = std::u16string(static_cast<size_t>(length), u'ｱ');
        if (!ValidateSettings(s).HasErrors()) return s;
    }
    return std::nullopt;
}

// The scratch program folder with a copy of the companion, the settings file
// "in.ini" of `settings`, and the device's memories: the images of `settings`
// when `deviceHolds`, else a pattern no block equals.
void PrepareCommand(const Folder& folder, const DeviceSettings& settings, bool deviceHolds) {
    const std::string cli = folder.path + "/du21r-cli";
    std::FILE* f = std::fopen(cli.c_str(), "wb");
    const std::string program = bench::ReadAll(test::BuiltProgram("du21r-cli"));
    if (f) {
        std::fwrite(program.data(), 1, program.size(), f);
        std::fclose(f);
    }
    chmod(cli.c_str(), 0755);
    Settings = settings;
    std::string in = folder.path + "/in.ini";
    WriteSettingsFile(in, true);
    if (!deviceHolds) {
        SavePatternMemories(folder);
        return;
    }
    std::vector<uint8_t> inside(257, 0), outside(4096, 0);
    (void)MakeInsideEEPROMData(inside);
    MakeOutsideEEPROMData(outside);
    std::string error;
    SaveMemoryDump(folder.path + "/int.bin", std::span<const uint8_t>(inside.data(), 256), error);
    SaveMemoryDump(folder.path + "/ext.bin", outside, error);
}

enum class Command { Read, UnchangedWrite, FullWrite };

void BM_WholeCommand(benchmark::State& state, Command command) {
    Folder folder;
    ConsolePrompt prompt;
    const std::optional<DeviceSettings> settings = ValidLargeSettings();
    if (!settings) {
        state.SkipWithError("no valid configuration");
        return;
    }
    PrepareCommand(folder, *settings, command != Command::FullWrite);
    std::vector<double> ratios;
    CommandRun last;
    for (auto _ : state) {
        std::vector<std::string> deviceArgs{"--internal", folder.path + "/int.bin", "--external", folder.path + "/ext.bin"};
        if (command == Command::Read) deviceArgs.insert(deviceArgs.end(), {"--external-length", "4096"});
        Devsim device(deviceArgs);
        std::vector<std::string> args;
        if (command == Command::Read)
            args = {"read", "--port", device.Path(), "--type", "A", folder.path + "/out.ini", "--force"};
        else
            args = {"write", "--port", device.Path(), folder.path + "/in.ini"};
        last = RunCommand(folder, args);
        if (last.exitCode != 0 || last.wireBytes == 0) {
            const std::string why = "the command failed: " + last.errors.substr(0, 300);
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(last.seconds);
        ratios.push_back(last.seconds / (static_cast<double>(last.wireBytes) * 10.0 / 9600.0));
    }
    std::sort(ratios.begin(), ratios.end());
    const double wire = static_cast<double>(last.wireBytes) * 10.0 / 9600.0;
    state.counters["runs"] = static_cast<double>(ratios.size());
    state.counters["wire_bytes"] = static_cast<double>(last.wireBytes);
    state.counters["wire_s"] = wire;
    state.counters["block_writes"] = last.blockWrites;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

BENCHMARK(BM_FullWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FullWriteUnpaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FullRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SilentWaitCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WholeCommand, read, Command::Read)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WholeCommand, unchanged_write, Command::UnchangedWrite)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WholeCommand, full_write, Command::FullWrite)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
