// Fuzzes du21r-cli's command-line parsing with arbitrary argument lists (the
// input split at NUL bytes): every command's options and operands are parsed
// and checked, nothing is run. Parsing either yields a command to run or ends
// with exit code 0 (help, version) or 2 (a wrong command line) and a text.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"du21r-cli"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty() || size == 0) args.push_back(current);

    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const du21r::cli::CommandLine line =
        du21r::cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (line.run) {
        if (line.exitCode != 0 || !err.str().empty()) std::abort();
    } else if (line.exitCode == 2) {
        // A refusal always says something.
        if (err.str().empty() && out.str().empty()) std::abort();
    } else if (line.exitCode != 0 || out.str().empty()) {
        std::abort();
    }
    return 0;
}
