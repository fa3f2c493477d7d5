// du21r-cli history: the transfer history of this machine as it is kept (CSV).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli_registry.h"
#include "link/transfer_history.h"

namespace du21r::cli {
namespace {

// last is 0 only when --last is absent, because PositiveNumber refuses 0 given on the command
// line. The header line is printed even when no transfer is listed.
int History(size_t last) {
    std::vector<std::string> lines;
    std::string error;
    if (!ReadTransferHistory(lines, last, &error)) {
        std::fprintf(stderr, "du21r-cli: %s\n", error.c_str());
        return 2;
    }
    std::string out = TransferHistoryHeader() + "\n";
    for (const auto& l : lines) out += l + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

const Registrar kHistory("history", "print the transfer history of this machine (CSV with its header line, UTF-8)",
                         kExitDoneOrFailed, [](CLI::App& command) -> Runner {
                             // Shared with the runner, so the value parsed into it after setup is
                             // what History receives.
                             auto last = std::make_shared<size_t>(0);
                             command.add_option("--last", *last, "only the newest N transfers")
                                 ->check(CLI::PositiveNumber.description(""))
                                 ->type_name("N");
                             return [last] { return History(*last); };
                         });

}  // namespace
}  // namespace du21r::cli
