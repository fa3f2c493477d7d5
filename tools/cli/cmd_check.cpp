// du21r-cli check: the checks the application runs before sending settings to a
// device, applied to a settings file; prints one line per error.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "cli_registry.h"
#include "core/device_settings.h"
#include "editor/validation.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "support/user_prompt.h"

namespace du21r::cli {
namespace {

int Check(const std::string& path) {
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    bool ok = ReadSettingsForCommand(path);
    SetCurrentPrompt(nullptr);
    if (!ok) return 2;
    CurrentType = Settings.ModelCode;

    // Without the code tables every message would count as unconvertible.
    if (!LoadReferenceFile([](const Cls_Ini& reference) {
            LoadCodeTables(reference);
            LoadNgNumbers(reference);
        }))
        return 2;

    const ValidationResult result = ValidateSettings(Settings);
    std::string out;
    for (const auto& e : result.errors) out += ToUtf8(e.text) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return 2;
    return result.HasErrors() ? 1 : 0;
}

Runner SetUp(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command.add_option("FILE.INI", *path, "the settings file")->required();
    return [path] { return Check(*path); };
}

const Registrar checkCommand(
    "check", "list what stops a settings file from being sent to a device (one line per error)",
    "  0  no errors\n  1  errors were listed\n  2  wrong command line, the file cannot be read, or DEFAULT.CFG is\n"
    "     unusable (unreadable, no message code table, no numbers that may not be registered)\n", SetUp);

}  // namespace
}  // namespace du21r::cli
