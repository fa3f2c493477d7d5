// Runs one of the project's programs to its end, as a script runs it, and
// gives back what it printed and its exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace du21r::test {

struct ProgramRun {
    int exitCode = -1;  // -1: did not start or did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args` (standard input from /dev/null). When
// `interruptWhen` is given it is asked after each piece of output with what
// came so far; once it holds, the program gets SIGINT, as from a user's Ctrl+C.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<bool(const ProgramRun& soFar)>& interruptWhen = {});

// Runs the built du21r-cli with `arguments` read as a shell reads a command
// line (quotes and all).
ProgramRun RunCli(const std::string& arguments);

}  // namespace du21r::test
