// Registration of du21r-cli commands. Each command file defines a static
// Registrar with the command's name, a one-line summary, its exit codes and a
// setup function. The setup function declares the command's options and
// operands on its CLI11 subcommand and returns what runs the command with the
// values parsed into them, so a command line can be parsed (and checked)
// without running anything.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace du21r::cli {

// Runs a parsed command; the result is the program's exit code.
using Runner = std::function<int()>;
using Setup = Runner (*)(CLI::App& command);

// A command that takes its arguments unparsed (options of its own reading).
using Handler = int (*)(const std::vector<std::string>& args);

struct Command {
    std::string summary;
    std::string exitCodes;  // the "Exit codes:" lines of its --help
    Setup setup = nullptr;
    // Commands registered with a Handler: usage line and handler.
    std::string usage;
    Handler handler = nullptr;
};

std::map<std::string, Command>& Registry();

struct Registrar {
    Registrar(const std::string& name, const std::string& summary, const std::string& exitCodes, Setup setup);
    // A command that reads its own arguments: CLI11 passes them on as given.
    Registrar(const std::string& name, const std::string& usage, const std::string& summary, Handler handler);
};

// Exit-code lines shared by the commands that only succeed or fail.
inline constexpr char kExitDoneOrFailed[] = "  0  done\n  2  wrong command line, or the command failed (the reason is on standard error)\n";

}  // namespace du21r::cli
