// Memory dumps as the command line's load-image and the simulator read them:
// two files of arbitrary length and content loaded into the device's memories
// and handed to the image readers. A dump longer than its memory is refused
// and leaves the memory as it was; a shorter one fills its start only; the
// readers answer "read" or "damaged" and never reach outside the memories.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "encoding/memory_dump.h"
#include "encoding/reference_data.h"
#include "fuzz_scratch.h"
#include "support/app_paths.h"
#include "support/syslog.h"

using namespace du21r;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetProgramFolder(fuzz::ScratchFolder());
        const std::string reference = std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG";
        if (std::filesystem::exists(reference)) LoadCodeTables(reference);
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    // The first two bytes say where the internal dump ends (it may run past
    // the internal memory's 256 bytes, to be refused).
    const size_t split = std::min<size_t>(size - 2, (static_cast<size_t>(data[0]) << 8 | data[1]) % 320);
    const uint8_t* body = data + 2;
    const std::string inPath = fuzz::ScratchFile("internal.bin");
    const std::string exPath = fuzz::ScratchFile("external.bin");
    fuzz::WriteBytes(inPath, body, split);
    fuzz::WriteBytes(exPath, body + split, size - 2 - split);

    std::vector<uint8_t> inside(kInsideBufferSize, 0x5A);
    std::vector<uint8_t> outside(kOutsideBufferSize, 0x5A);
    std::string error;
    const bool inOk = LoadMemoryDump(inPath, std::span<uint8_t>(inside.data(), kInsideMemorySize), error);
    if (inOk != (split <= kInsideMemorySize)) std::abort();
    for (size_t i = inOk ? split : 0; i < inside.size(); ++i)
        if (inside[i] != 0x5A) std::abort();  // untouched beyond what was loaded
    const size_t exLength = size - 2 - split;
    const bool exOk = LoadMemoryDump(exPath, std::span<uint8_t>(outside.data(), kOutsideMemorySize), error);
    if (exOk != (exLength <= kOutsideMemorySize)) std::abort();
    if (!inOk || !exOk) return 0;

    for (int16_t type : {kTypeA, kTypeD}) {
        CurrentType = type;
        DeviceSettings settings;
        ResetSettings(settings);
        const int a = ReadInsideEEPROMData(inside, settings);
        const int b = ReadOutsideEEPROMData(outside, settings);
        if ((a != kImageReadOk && a != kImageDamaged) || (b != kImageReadOk && b != kImageDamaged)) std::abort();
    }
    std::remove(GetSysLogPath().c_str());
    return 0;
}
