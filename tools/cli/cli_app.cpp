/*
 * Builds du21r-cli's CLI11 parser from the registry of commands and turns a command line into
 * either a Runner or an exit code. Registrar objects fill the registry, so it must be complete
 * before ParseCommandLine runs. BuildApp adds one subcommand per entry. A command with a setup
 * declares its options and returns a Runner; a handler command gets its raw arguments instead.
 * ParseCommandLine rewrites "help", rejects unknown command names itself and then parses. It maps
 * CLI11's help, version and error exceptions to output and exit codes, and finally takes the
 * Runner of the subcommand that was parsed.
 */
#include "cli_app.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "support/version.h"

namespace du21r::cli {

std::map<std::string, Command>& Registry() {
    // A function-local static is constructed on first use, so registrars running during static
    // initialisation in other files always find it ready.
    static std::map<std::string, Command> commands;
    return commands;
}

Registrar::Registrar(const std::string& name, const std::string& summary, const std::string& exitCodes,
                     Setup setup) {
    // operator[] creates the entry or reuses it, so a second registration of a name overwrites the
    // fields it sets. This constructor sets setup and exitCodes; the other sets usage and handler.
    Command& c = Registry()[name];
    c.summary = summary;
    c.exitCodes = exitCodes;
    c.setup = setup;
}

Registrar::Registrar(const std::string& name, const std::string& usage, const std::string& summary,
                     Handler handler) {
    Command& c = Registry()[name];
    c.summary = summary;
    c.usage = usage;
    c.handler = handler;
}

namespace {

constexpr char kProgram[] = "du21r-cli";

// A subcommand with what runs it once parsed.
struct Bound {
    // Owned by the parent CLI::App; valid only while the app from BuildApp lives.
    CLI::App* app;
    Runner run;                 // commands with a setup
    Handler handler = nullptr;  // commands that read their own arguments
};

// Fills `bound` with one entry per registered command, in the registry's name order. The pointers
// in `bound` point into the returned app.
std::unique_ptr<CLI::App> BuildApp(std::vector<Bound>& bound) {
    auto app = std::make_unique<CLI::App>(
        "du21r-cli - command-line companion of DU21R, the configuration tool of the\n"
        "Sentovarin 21V emergency auto-dialler.",
        kProgram);
    app->set_version_flag("--version", std::string(kProgram) + " " + kVersionString);
    // Exactly one subcommand is required; a command line without one fails parsing.
    app->require_subcommand(1);
    app->footer(
        "Run 'du21r-cli COMMAND --help' for a command's options and exit codes.\n"
        "Texts are read and printed as UTF-8; files are code page 932 as the device tools keep them.\n"
        "\n"
        "Exit codes: 0 done; 1 as the command's --help says; 2 a wrong command line or a failure.");
    for (const auto& [name, command] : Registry()) {
        CLI::App* sub = app->add_subcommand(name, command.summary);
        if (command.setup) {
            sub->footer("Exit codes:\n" + command.exitCodes);
            // Setup runs now, before parsing, so it can attach options to `sub`. The Runner it
            // returns acts on what parsing later fills in.
            bound.push_back(Bound{sub, command.setup(*sub)});
            // Operands are named by what they are; no type after the name.
            for (CLI::Option* o : sub->get_options([](const CLI::Option* o) { return o->get_positional(); }))
                o->type_name("");
            continue;
        }
        // A command that reads its own arguments gets them as they were given.
        sub->footer("Usage: du21r-cli " + command.usage);
        // Together, allow_extras and prefix_command leave everything after the command name
        // unparsed for remaining().
        sub->allow_extras();
        sub->prefix_command();
        bound.push_back(Bound{sub, nullptr, command.handler});
    }
    return app;
}

// The subcommand the command line reached, for naming it in a complaint.
std::string CommandName(const CLI::App& app) {
    // Names the first subcommand that was parsed; with none, it names only the program.
    for (const CLI::App* sub : app.get_subcommands()) return std::string(kProgram) + " " + sub->get_name();
    return kProgram;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::vector<Bound> bound;
    std::unique_ptr<CLI::App> app = BuildApp(bound);
    CommandLine result;

    // "du21r-cli help [COMMAND]" is --help in other words.
    std::vector<const char*> args(argv, argv + argc);
    // "help" becomes --help. E.g. {"du21r-cli", "help", "send", "x"} loses "help", is cut to
    // {"du21r-cli", "send"} and gets "--help". Plain "help" becomes {"du21r-cli", "--help"}.
    if (args.size() >= 2 && std::string(args[1]) == "help") {
        args.erase(args.begin() + 1);
        if (args.size() > 2) args.resize(2);
        args.push_back("--help");
    }
    // After the rewrite this happens only when no argument was given at all.
    if (args.size() < 2) {
        // No command at all: the overview, as the answer to a wrong command line.
        out << app->help();
        result.exitCode = 2;
        return result;
    }
    // Names that are not options are checked against the registry first, so an unknown command
    // gets this message rather than CLI11's. Options such as --version pass through to the parser.
    if (args[1][0] != '-' && Registry().count(args[1]) == 0) {
        err << kProgram << ": unknown command '" << args[1] << "'\n"
            << "Run '" << kProgram << " --help' for the commands.\n";
        result.exitCode = 2;
        return result;
    }
    try {
        app->parse(static_cast<int>(args.size()), args.data());
    } catch (const CLI::CallForHelp&) {
        const CLI::App* sub = nullptr;
        // Takes the last parsed subcommand, so "COMMAND --help" prints that command's own help.
        for (const CLI::App* s : app->get_subcommands()) sub = s;
        out << (sub ? sub->help(kProgram) : app->help());
        // Help and version return with exitCode 0 and no Runner.
        return result;
    } catch (const CLI::CallForAllHelp&) {
        out << app->help("", CLI::AppFormatMode::All);
        return result;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        err << CommandName(*app) << ": " << e.what() << "\n"
            << "Run '" << CommandName(*app) << " --help' for the usage.\n";
        result.exitCode = 2;
        return result;
    }
    for (Bound& b : bound) {
        if (!b.app->parsed()) continue;
        // A handler gets a copy of the unparsed arguments it was given. A setup command's Runner
        // is moved out of its entry.
        if (b.handler)
            result.run = [handler = b.handler, args = b.app->remaining()] { return handler(args); };
        else
            result.run = std::move(b.run);
    }
    // With no Runner, e.g. when a setup returned an empty one, the result is exit code 2.
    if (!result.run) result.exitCode = 2;
    return result;
}

}  // namespace du21r::cli
