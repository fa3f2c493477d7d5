// The command line of du21r-cli: the commands of the registry as CLI11
// subcommands. Parsing runs nothing; it gives back what to run, or the exit
// code when the command line already ends the program (--help, --version, a
// wrong option).
#pragma once

#include <ostream>

#include "cli_registry.h"

namespace du21r::cli {

struct CommandLine {
    Runner run;        // empty when the program ends with exitCode
    int exitCode = 0;  // 0 after --help or --version, 2 for a wrong command line
};

// Parses `argc`/`argv` as du21r-cli's own (argv[0] the program name). Help and
// version texts go to `out`, complaints about the command line to `err`.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace du21r::cli
