// du21r-sheet: du21r-cli's commands with the one that needs Qt's GUI module,
// the printable settings sheet of a settings file as a PDF (A4, Japanese font
// embedded), drawn by Qt on the offscreen platform. du21r-cli runs it for
// `du21r-cli sheet`, so no other command loads Qt.
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_common.h"
#include "cli/cmd_sheet.h"
#include "core/device_settings.h"
#include "editor/settings_sheet.h"
#include "encoding/reference_data.h"
#include "support/local_clock.h"
#include "support/user_prompt.h"
#include "ui/sheet/settings_sheet_qt.h"

namespace du21r::cli {
namespace {

int WriteSheetPdf(const SheetArgs& a) {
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

}  // namespace
}  // namespace du21r::cli

int main(int argc, char** argv) {
    du21r::cli::SetSheetWriter(&du21r::cli::WriteSheetPdf);
    du21r::cli::CommandLine line = du21r::cli::ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!line.run) return line.exitCode;
    std::cout.flush();
    return line.run();
}
