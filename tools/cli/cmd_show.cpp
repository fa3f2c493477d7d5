// du21r-cli show / diff: a settings file read exactly as the application reads
// it, printed in settings-file form, or two of them compared field by field.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "cli_registry.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "support/user_prompt.h"

namespace du21r::cli {
namespace {

// Reads `path` into `out`. On failure explains it on standard error (a refused
// file has already had the application's message printed by the prompt).
bool Load(const std::string& path, DeviceSettings& out) {
    if (!ReadSettingsForCommand(path)) return false;
    out = Settings;
    return true;
}

int Show(const std::vector<std::string>& args) {
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    DeviceSettings s;
    bool ok = Load(args[0], s);
    SetCurrentPrompt(nullptr);
    if (!ok) return 2;
    std::string out = "[" + ToUtf8(kSettingsSection) + "]\n";
    // Values are printed with visible escapes: a file cannot reach the terminal's controls.
    for (const auto& [key, value] : SettingsFileEntries(s)) out += ToUtf8(key) + "=" + VisibleText(value) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int Diff(const std::vector<std::string>& args) {
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    DeviceSettings a;
    DeviceSettings b;
    bool ok = Load(args[0], a) && Load(args[1], b);
    SetCurrentPrompt(nullptr);
    if (!ok) return 2;
    const auto ea = SettingsFileEntries(a);
    const auto eb = SettingsFileEntries(b);
    std::string out;
    for (size_t k = 0; k < ea.size() && k < eb.size(); ++k) {
        if (ea[k].second == eb[k].second) continue;
        out += ToUtf8(ea[k].first) + "\t" + VisibleText(ea[k].second) + "\t" + VisibleText(eb[k].second) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return 2;
    return out.empty() ? 0 : 1;
}

// The settings files a command reads, as its operands.
Runner WithFiles(CLI::App& command, const std::vector<const char*>& names, int (*run)(const std::vector<std::string>&)) {
    auto files = std::make_shared<std::vector<std::string>>(names.size());
    for (size_t i = 0; i < names.size(); ++i) command.add_option(names[i], (*files)[i], "a settings file")->required();
    return [files, run] { return run(*files); };
}

const Registrar showCommand(
    "show", "print a settings file as the application reads it (key=value, UTF-8)", kExitDoneOrFailed,
    [](CLI::App& command) { return WithFiles(command, {"FILE"}, Show); });
const Registrar diffCommand(
    "diff", "list the settings that differ: key, value in A, value in B (tab-separated)",
    "  0  the files hold the same settings\n  1  they differ (the differences are listed)\n"
    "  2  wrong command line, or a file cannot be read\n",
    [](CLI::App& command) { return WithFiles(command, {"A", "B"}, Diff); });

}  // namespace
}  // namespace du21r::cli
