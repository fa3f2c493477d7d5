// The byte stream a device sends to the port monitor, arbitrary and cut into
// arbitrary reads, through the in-process simulated port: every line must be
// complete (no CR in it), no pending line may outgrow its limit, and the text
// box stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "link/mdl_comm.h"
#include "link/port_monitor.h"
#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "support/app_paths.h"

using namespace du21r;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetProgramFolder(fuzz::ScratchFolder());  // the system log goes there
        return true;
    }();
    (void)ready;

    // Straight through the assembler, in pieces whose sizes the input picks.
    MonitorLineAssembler assembler;
    std::u16string box;
    size_t pos = 0;
    while (pos < size) {
        const size_t piece = std::min<size_t>(1 + data[pos] % 64, size - pos);
        ++pos;
        const size_t n = std::min(piece, size - pos);
        for (const auto& line : assembler.Feed(std::span<const uint8_t>(data + pos, n))) {
            if (line.find(u'\r') != std::u16string::npos) std::abort();
            AppendMonitorLog(box, line);
            if (box.size() > kMonitorLogLimit) std::abort();
        }
        pos += n;
        if (assembler.PendingCode().size() >= kMonitorPendingLimit) std::abort();
    }

    // The same bytes from a device on a simulated port, read by the monitor.
    DeviceSim device;
    device.MutableConfig().modelCode.clear();
    SimSerialBackend backend;
    backend.Attach(2, &device);
    SetSerialBackend(&backend);
    {
        PortMonitor monitor;
        int64_t now = 0;
        monitor.SetClock([&] { return now; });
        if (monitor.OpenAll() != 1) std::abort();
        device.SendEvent("!A7");
        monitor.Tick();
        for (size_t at = 0; at < size; at += 97) {
            device.SendEvent(std::string(reinterpret_cast<const char*>(data) + at, std::min<size_t>(97, size - at)));
            for (const auto& line : monitor.Tick())
                if (line.find(u'\r') != std::u16string::npos) std::abort();
            now += 7;
        }
        if (monitor.LogText().size() > kMonitorLogLimit) std::abort();
        monitor.CloseAll();
    }
    SetSerialBackend(nullptr);
    std::remove(ProgramFilePath("SYSTEM.LOG").c_str());
    return 0;
}
