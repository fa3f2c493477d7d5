// du21r-cli: the command-line companion. Each command lives in its own file and
// registers itself here; --help lists them.
#include "cli_registry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace du21r::cli {

std::map<std::string, Command>& Registry() {
    static std::map<std::string, Command> commands;
    return commands;
}

Registrar::Registrar(const std::string& name, const std::string& usage, const std::string& summary, Handler handler) {
    Registry()[name] = Command{usage, summary, handler};
}

}  // namespace du21r::cli

namespace {

void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "du21r-cli - command-line companion of DU21R, the configuration tool of the\n"
                 "Sentovarin 21V emergency auto-dialler.\n\nUsage: du21r-cli COMMAND [ARGS]\n\nCommands:\n");
    // Usage lines on their own line, summaries indented below: some usages are long.
    for (const auto& [name, cmd] : du21r::cli::Registry())
        std::fprintf(out, "  %s\n      %s\n", cmd.usage.c_str(), cmd.summary.c_str());
    std::fprintf(out, "\nTexts are read and printed as UTF-8; files are code page 932 as the device tools keep them.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintHelp(stdout);
        return argc < 2 ? 2 : 0;
    }
    auto& reg = du21r::cli::Registry();
    auto it = reg.find(argv[1]);
    if (it == reg.end()) {
        std::fprintf(stderr, "du21r-cli: unknown command '%s'\n\n", argv[1]);
        PrintHelp(stderr);
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    return it->second.handler(args);
}
