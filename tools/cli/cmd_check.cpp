// du21r-cli check: the checks the application runs before sending settings to a
// device, applied to a settings file; prints one line per error.
#include <cstdio>
#include <string>
#include <vector>

#include "cli_registry.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "editor/validation.h"
#include "encoding/cp932.h"
#include "encoding/reference_data.h"
#include "support/du_error.h"
#include "support/user_prompt.h"

namespace du21r::cli {
namespace {

int Check(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: du21r-cli check FILE.INI\n");
        return 2;
    }
    const std::string& path = args[0];
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    // The reader takes files of either type once a type is chosen; the file's
    // own ModelCode then decides.
    CurrentType = kTypeA;
    SettingsReadResult read;
    bool ok = ReadSettingsFile(path, &read);
    SetCurrentPrompt(nullptr);
    if (!ok) {
        switch (read.failure) {
            case SettingsReadFailure::NotFound:
                std::fprintf(stderr, "du21r-cli: %s: no such settings file\n", path.c_str());
                break;
            case SettingsReadFailure::NotSettings:
            case SettingsReadFailure::NoTypeChosen:
                std::fprintf(stderr, "du21r-cli: %s: refused\n", path.c_str());
                break;
            case SettingsReadFailure::Unreadable:
            case SettingsReadFailure::None:
                std::fprintf(stderr, "du21r-cli: %s: cannot be read: %s\n", path.c_str(),
                             ToUtf8(read.detail).c_str());
                break;
        }
        return 2;
    }
    CurrentType = Settings.ModelCode;

    // Without the code tables every message would count as unconvertible.
    const std::string reference = ReferenceDataFilePath();
    if (!FileExists(reference)) {
        std::fprintf(stderr, "du21r-cli: %s: reference data file missing\n", reference.c_str());
        return 2;
    }
    try {
        LoadCodeTables(reference);
        LoadNgNumbers(reference);
    } catch (const DuError& e) {
        std::fprintf(stderr, "du21r-cli: %s: cannot be read: %s\n", reference.c_str(), e.what());
        return 2;
    }

    const ValidationResult result = ValidateSettings(Settings);
    std::string out;
    for (const auto& e : result.errors) out += ToUtf8(e.text) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return 2;
    return result.HasErrors() ? 1 : 0;
}

const Registrar checkCommand(
    "check", "check FILE.INI",
    "list what stops a settings file from being sent to a device (one line per error); "
    "exit 0 none, 1 some, 2 unreadable",
    Check);

}  // namespace
}  // namespace du21r::cli
