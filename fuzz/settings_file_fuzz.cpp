// Fuzzes the settings file reader with arbitrary file contents. A file it
// accepts must survive a write and a second read field for field.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "core/device_settings.h"
#include "core/settings_file.h"
#include "fuzz_scratch.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"

using namespace du21r;

namespace {

// Answers every box with its first button, silently.
class SilentPrompt : public UserPrompt {
  public:
    PromptAnswer Ask(PromptIcon, PromptButtons buttons, const std::u16string&,
                     const std::u16string&) override {
        return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel ? PromptAnswer::Yes
                                                                                        : PromptAnswer::OK;
    }
    std::optional<std::string> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentPrompt prompt;
    static const bool ready = [] {
        SetCurrentPrompt(&prompt);
        SetProgramFolder(fuzz::ScratchFolder());  // the system log goes there too
        return true;
    }();
    (void)ready;

    const std::string input = fuzz::ScratchFile("input.ini");
    fuzz::WriteBytes(input, data, size);
    CurrentType = (size % 2 == 0) ? kTypeA : kTypeD;
    Settings = DeviceSettings{};
    Settings.Password = u"unchanged";

    const bool read = ReadSettingsFile(input);
    ::unlink(ProgramFilePath("SYSTEM.LOG").c_str());
    if (!read) {
        if (Settings.Password != u"unchanged") std::abort();  // a failed read changes nothing
        return 0;
    }
    if (Settings.ModelCode != kTypeA && Settings.ModelCode != kTypeD) std::abort();

    const DeviceSettings first = Settings;
    std::string output = fuzz::ScratchFile("output.ini");
    ::unlink(output.c_str());
    if (!WriteSettingsFile(output, false)) std::abort();
    Settings = DeviceSettings{};
    if (!ReadSettingsFile(output) || !(Settings == first)) std::abort();
    return 0;
}
