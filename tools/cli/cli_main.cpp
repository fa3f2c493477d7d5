// du21r-cli: the command-line companion. Each command lives in its own file and
// registers itself (cli_registry.h); cli_app.cpp parses the command line.
#include <iostream>

#include "cli_app.h"

int main(int argc, char** argv) {
    du21r::cli::CommandLine line = du21r::cli::ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!line.run) return line.exitCode;
    std::cout.flush();
    return line.run();
}
