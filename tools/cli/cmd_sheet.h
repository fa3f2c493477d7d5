// du21r-cli sheet: the printable settings sheet of a settings file as a PDF.
// Drawing it needs Qt's GUI module, whose loading would slow the start of
// every other command, so du21r-cli hands the command to du21r-sheet (the
// same commands with the sheet writer, installed beside it), which sets the
// writer before it parses.
#pragma once

#include <string>

namespace du21r::cli {

struct SheetArgs {
    std::string in;
    std::string out;
    bool showPassword = false;
};

// What runs a parsed sheet command; by default du21r-sheet is run with it.
using SheetWriter = int (*)(const SheetArgs& args);
void SetSheetWriter(SheetWriter writer);

// du21r-sheet beside the running program; "" when it is not there.
std::string SheetProgramPath();

}  // namespace du21r::cli
