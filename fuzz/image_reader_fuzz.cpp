// Random device images for both image readers: whatever the bytes, the readers
// must not crash, must stay inside the buffer they are given, and must answer
// either "read" or "damaged". The input is handed over in a buffer of exactly
// its own size (so any read beyond it trips AddressSanitizer) and also the way
// a transfer hands it over, at the front of zero-filled 257- and 4097-byte buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_scratch.h"

#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"
#include "support/syslog.h"

namespace {

// The readers log damage to SYSTEM.LOG in the program folder: keep that in a
// scratch folder, loaded with the shipped code tables so messages decode.
void Prepare() {
    du21r::SetProgramFolder(du21r::fuzz::ScratchFolder());
    const std::string data = std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG";
    if (std::filesystem::exists(data)) du21r::LoadCodeTables(data);
    du21r::CurrentType = du21r::kTypeA;
}

void Check(int result) {
    if (result != du21r::kImageReadOk && result != du21r::kImageDamaged) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;

    const std::vector<uint8_t> exact(data, data + size);
    du21r::DeviceSettings settings;
    du21r::ResetSettings(settings);
    Check(du21r::ReadInsideEEPROMData(exact, settings));
    Check(du21r::ReadOutsideEEPROMData(exact, settings));

    std::vector<uint8_t> inside(du21r::kInsideBufferSize, 0);
    std::vector<uint8_t> outside(du21r::kOutsideBufferSize, 0);
    for (size_t i = 0; i < size && i < inside.size(); ++i) inside[i] = data[i];
    for (size_t i = 0; i < size && i < outside.size(); ++i) outside[i] = data[i];
    du21r::ResetSettings(settings);
    Check(du21r::ReadInsideEEPROMData(inside, settings));
    Check(du21r::ReadOutsideEEPROMData(outside, settings));

    // Damage lines would otherwise pile up over millions of runs.
    std::remove(du21r::GetSysLogPath().c_str());
    return 0;
}
