// du21r-cli history: the transfer history of this machine as it is kept (CSV).
#include <cstdio>
#include <string>
#include <vector>

#include "cli_registry.h"
#include "link/transfer_history.h"

namespace du21r::cli {
namespace {

int History(const std::vector<std::string>& args) {
    size_t last = 0;
    if (args.size() == 2 && args[0] == "--last") {
        try {
            last = static_cast<size_t>(std::stoul(args[1]));
        } catch (const std::exception&) {
            last = 0;
        }
        if (last == 0) {
            std::fprintf(stderr, "du21r-cli: --last takes a number above 0\n");
            return 2;
        }
    } else if (!args.empty()) {
        std::fprintf(stderr, "usage: du21r-cli history [--last N]\n");
        return 2;
    }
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

const Registrar kHistory("history", "history [--last N]",
                         "print the transfer history of this machine (CSV with its header line, UTF-8)", History);

}  // namespace
}  // namespace du21r::cli
