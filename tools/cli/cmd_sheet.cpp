/*
 * Runs the sheet command through whatever function Writer() holds, and by default that function
 * replaces this process with du21r-sheet from the running program's folder. The command name, both
 * file operands and the password flag are passed on unchanged. SetSheetWriter swaps the held
 * function, so a program that links the drawing code can install its own writer before parsing.
 * SheetProgramPath reports the helper only when it exists and is executable.
 */
#include "cmd_sheet.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cli_registry.h"
#include "support/app_paths.h"

namespace du21r::cli {
namespace {

constexpr char kSheetProgram[] = "du21r-sheet";

// Runs du21r-sheet in place of this process, so its output and exit code are
// the command's own.
int RunSheetProgram(const SheetArgs& a) {
    const std::string program = SheetProgramPath();
    if (program.empty()) {
        std::fprintf(stderr,
                     "du21r-cli: %s, which writes the settings sheet, is not beside du21r-cli; install "
                     "DU21R again\n",
                     kSheetProgram);
        return 2;
    }
    std::vector<std::string> args = {program, "sheet", a.in, a.out};
    if (a.showPassword) args.emplace_back("--show-password");
    std::vector<char*> argv;
    // data() gives the char* that execv needs. The pointers point into args, which stays alive
    // until execv replaces the process.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Output still buffered in stdio would be lost once the process image is replaced.
    std::fflush(stdout);
    ::execv(program.c_str(), argv.data());
    // Reached only when execv returns, which happens only on failure.
    std::fprintf(stderr, "du21r-cli: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 2;
}

SheetWriter& Writer() {
    // A function-local static is initialised on first use, so a writer set during static
    // initialisation of another file cannot be overwritten by a later initialisation.
    static SheetWriter writer = &RunSheetProgram;
    return writer;
}

const Registrar kSheet(
    "sheet", "write the printable settings sheet of a settings file as an A4 PDF", kExitDoneOrFailed,
    [](CLI::App& command) -> Runner {
        auto a = std::make_shared<SheetArgs>();
        command.add_option("FILE.INI", a->in, "the settings file")->required();
        command.add_option("OUT.pdf", a->out, "the PDF to write (replaced when it exists)")->required();
        command.add_flag("--show-password", a->showPassword, "print the password (it is masked otherwise)");
        return [a] { return Writer()(*a); };
    });

}  // namespace

void SetSheetWriter(SheetWriter writer) { Writer() = writer; }

std::string SheetProgramPath() {
    const std::string path = JoinPath(ExecutableFolder(), kSheetProgram);
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

}  // namespace du21r::cli
