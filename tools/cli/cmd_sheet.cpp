// du21r-cli sheet: the printable settings sheet of a settings file as a PDF
// (A4, Japanese font embedded), drawn by Qt on the offscreen platform.
#include <QGuiApplication>

#include <cstdio>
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

int Sheet(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    bool showPassword = false;
    for (const auto& a : args) {
        if (a == "--show-password") {
            showPassword = true;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "du21r-cli: unknown option %s\n", a.c_str());
            return 2;
        } else {
            operands.push_back(a);
        }
    }
    if (operands.size() != 2) {
        std::fprintf(stderr, "usage: du21r-cli sheet FILE.INI OUT.pdf [--show-password]\n");
        return 2;
    }
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    struct PromptReset {
        ~PromptReset() { SetCurrentPrompt(nullptr); }
    } reset;
    if (!ReadSettingsForCommand(operands[0], "not a Sentovarin 21V settings file")) return 2;
    CurrentType = Settings.ModelCode;
    // The centre names come from the reference data's lists.
    if (!LoadReferenceFile([](const std::string& reference) {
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

const Registrar kSheet("sheet", "sheet FILE.INI OUT.pdf [--show-password]",
                       "write the printable settings sheet of a settings file as a PDF (A4); the password is "
                       "masked unless --show-password",
                       Sheet);

}  // namespace
}  // namespace du21r::cli
