// Reference data loader over arbitrary file content: every loader must load
// by its rules without a crash, and the tables it builds must still give dial
// strings of dial characters only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/device_settings.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "fuzz_scratch.h"
#include "support/app_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file in this process's own scratch folder: no name in /tmp anyone could plant.
    static const std::string path = du21r::fuzz::ScratchFile("DEFAULT.CFG");
    // Lines the loaders leave out go to the system log: into the scratch
    // folder, never beside the fuzzer.
    static const bool logFolder = [] {
        du21r::SetProgramFolder(du21r::fuzz::ScratchFolder());
        return true;
    }();
    (void)logFolder;
    du21r::fuzz::WriteBytes(path, data, size);
    du21r::LoadCodeTables(path);
    du21r::LoadCenterLists(path, du21r::kTypeA);
    du21r::LoadCenterLists(path, du21r::kTypeD);
    du21r::LoadNumberLists(path);
    du21r::LoadNgNumbers(path);
    const std::vector<std::u16string> names = du21r::LoadMojiLimits(path);
    if (names.size() != static_cast<size_t>(du21r::MojiLimitHelpList.Count())) __builtin_trap();
    if (du21r::CenterCmdList.Count() < 1 || du21r::CenterHelpList.Count() != du21r::CenterCmdList.Count())
        __builtin_trap();

    // Whatever the tables hold, an encoded message is made of dial characters.
    std::u16string text;
    for (int32_t i = 0; i < du21r::FreeMsgCodeList.Count(); ++i) text += du21r::FreeMsgCodeList.Strings(i);
    for (int32_t i = 0; i < du21r::ExtMsgCodeList.Count(); ++i) text += du21r::ExtMsgCodeList.Strings(i);
    text += u"ｱA亜";
    const std::u16string codes = du21r::EncodeMessage(text, true, true, true);
    for (char16_t c : codes)
        if (!((c >= u'0' && c <= u'9') || c == u'*' || c == u'#')) __builtin_trap();
    (void)du21r::DecodeMessage(codes);
    std::remove(path.c_str());
    std::remove((du21r::fuzz::ScratchFolder() + "/SYSTEM.LOG").c_str());
    return 0;
}
