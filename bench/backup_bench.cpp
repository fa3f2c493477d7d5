// What keeping the device's previous settings adds to a write: the same write
// (short settings over a device that holds long ones) against du21r-devsim
// paced at 9600 baud, once without a backup and once with, through the real
// serial layer. Reported: the added time, the wire time of the extra block
// reads the backup needs (the internal blocks a write does not compare and the
// old message blocks beyond the new image: command and CR out, 32 bytes back,
// 10 bits a byte at 9600 bit/s), and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/child_process.h"
#include "common/silent_transfer_host.h"
#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/memory_dump.h"
#include "link/device_backup.h"
#include "link/poll_waiter.h"
#include "link/port_paths.h"
#include "link/transfer_log.h"
#include "link/transfer_protocol.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

using Clock = std::chrono::steady_clock;

using QuietHost = test::SilentTransferHost;

// Counts the block reads of a transfer and the bytes they take on the wire.
class ReadCounter : public TransferLogObserver {
public:
    void OnStatusLine(const std::u16string& line) override {
        if (line.rfind(u"送信：RI", 0) == 0) {
            ++reads;
            wireBytes += 5 + 32;
        } else if (line.rfind(u"送信：RO", 0) == 0) {
            ++reads;
            wireBytes += 7 + 32;
        }
    }
    int reads = 0;
    double wireBytes = 0;
};

DeviceSettings Long() {
    DeviceSettings s;
    ResetSettings(s);
    s.TelType[1] = kTelMail;
    s.TelNum[1] = u"09012345678";
    s.AllowKuten = true;
    s.IdCode = u"ﾋﾞﾙ1";
    for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k] = std::u16string(60, u'漢');
    return s;
}

DeviceSettings Short() {
    DeviceSettings s = Long();
    s.TelNum[1] = u"09087654321";
    for (int k = 2; k <= kMessages; ++k) s.ContactMessage[k].clear();
    return s;
}

struct Run {
    double seconds = 0;
    int reads = 0;
    double readWireBytes = 0;
    int16_t result = -1;
};

Run Write(const bench::ScratchFolder& folder, bool keepBackup) {
    test::DevsimProcess device({"--internal", folder.path + "/int.bin", "--external", folder.path + "/ext.bin"});
    SetCommPathOverride(1, device.Path());
    Settings = Short();
    TransferState state;
    state.configuredPort = 1;
    PollWaiter waiter;
    QuietHost host;
    ReadCounter counter;
    AddTransferLogObserver(&counter);
    TransferSession session(state, waiter, host);
    DeviceBackupKeeper keeper(session, state, [](const std::string&) { return false; });
    if (keepBackup) session.SetWriteHooks(&keeper);
    const Clock::time_point start = Clock::now();
    Run run;
    run.result = session.ConnectAndTransfer();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    session.ClosePort();
    RemoveTransferLogObserver(&counter);
    run.reads = counter.reads;
    run.readWireBytes = counter.wireBytes;
    return run;
}

void BM_WriteWithBackupOverWithout(benchmark::State& state) {
    bench::ScratchFolder folder;
    ConsolePrompt prompt;
    // The device holds the long settings; the write sends the short ones.
    std::vector<uint8_t> inside(257, 0xFF), outside(4096, 0xFF);
    Settings = Long();
    (void)MakeInsideEEPROMData(inside);
    const int length = MakeOutsideEEPROMData(outside);
    std::string error;
    SaveMemoryDump(folder.path + "/int.bin", std::span<const uint8_t>(inside.data(), 256), error);
    SaveMemoryDump(folder.path + "/ext.bin", outside, error);
    for (auto _ : state) {
        const Run without = Write(folder, false);
        const Run with = Write(folder, true);
        const double added = with.seconds - without.seconds;
        const double extraWire = (with.readWireBytes - without.readWireBytes) * 10.0 / 9600.0;
        state.SetIterationTime(with.seconds);
        state.counters["result"] = with.result == 0 && without.result == 0 ? 0 : -1;
        state.counters["old_length"] = length;
        state.counters["without_s"] = without.seconds;
        state.counters["with_s"] = with.seconds;
        state.counters["extra_reads"] = with.reads - without.reads;
        state.counters["extra_wire_s"] = extraWire;
        state.counters["added_s"] = added;
        state.counters["added_over_wire"] = extraWire > 0 ? added / extraWire : 0;
    }
}

BENCHMARK(BM_WriteWithBackupOverWithout)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace du21r

BENCHMARK_MAIN();
