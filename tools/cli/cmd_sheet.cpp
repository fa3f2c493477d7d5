// du21r-cli sheet: the printable settings sheet of a settings file as a PDF
// (A4, Japanese font embedded), drawn by Qt on the offscreen platform.
#include <CLI/CLI.hpp>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "cli_registry.h"
#include "core/device_settings.h"
#include "editor/settings_sheet.h"
#include "encoding/reference_data.h"
#include "support/local_clock.h"
#include "support/user_prompt.h"
#include "ui/sheet/settings_sheet_qt.h"

namespace du21r::cli {
namespace {

struct SheetArgs {
    std::string in;
    std::string out;
    bool showPassword = false;
};

int Sheet(const SheetArgs& a) {
    const std::vector<std::string> operands = {a.in, a.out};
    const bool showPassword = a.showPassword;
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    struct PromptReset {
        ~PromptReset() { SetCurrentPrompt(nullptr); }
    } reset;
    if (!ReadSettingsForCommand(operands[0], "not a Sentovarin 21V settings file")) return 2;
    CurrentType = Settings.ModelCode;
    // The centre names come from the reference data's lists.
    if (!LoadReferenceFile([](const Cls_Ini& reference) {
            LoadCodeTables(reference);
            LoadCenterLists(reference, CurrentType);
        }))
        return 2;

    SheetOptions options;
    options.filePath = operands[0];
    options.date = NowLocal();
    options.showPassword = showPassword;
    const SettingsSheet sheet = BuildSettingsSheet(Settings, CurrentType, options);

    // No window is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "du21r-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    std::string error;
    if (!WriteSettingsSheetPdf(sheet, operands[1], error)) {
        std::fprintf(stderr, "du21r-cli: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

const Registrar kSheet("sheet", "write the printable settings sheet of a settings file as an A4 PDF", kExitDoneOrFailed,
                       [](CLI::App& command) -> Runner {
                           auto a = std::make_shared<SheetArgs>();
                           command.add_option("FILE.INI", a->in, "the settings file")->required();
                           command.add_option("OUT.pdf", a->out, "the PDF to write (replaced when it exists)")
                               ->required();
                           command.add_flag("--show-password", a->showPassword,
                                            "print the password (it is masked otherwise)");
                           return [a] { return Sheet(*a); };
                       });

}  // namespace
}  // namespace du21r::cli
