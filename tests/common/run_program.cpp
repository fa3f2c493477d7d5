/*
 * Starts a child program with its standard output and error on two pipes. It reads both pipes
 * until each one ends, and may send SIGINT once, when a caller's predicate over the output
 * gathered so far holds. It then reaps the child through WaitChild for the exit code. StartChild
 * fills in the two descriptors, and this function owns and closes them.
 */
#include "common/run_program.h"

#include <poll.h>

#include <cerrno>

#include "common/child_process.h"

namespace du21r::test {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<bool(const ProgramRun& soFar)>& interruptWhen) {
    ProgramRun run;
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = StartChild(program, args, &outFd, &errFd);
    // When StartChild fails, the run comes back with empty output and exitCode left at its default
    // of -1.
    if (pid < 0) return run;
    // Both pipes are read as data comes, so a program that fills one while
    // the other is not read cannot stall.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    bool interrupted = false;
    char buf[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // A timeout of -1 makes poll wait without limit. EINTR retries the wait; any other error
        // leaves the loop, and the pipes still open are closed below.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // A count of zero is end of file, and a negative count other than EINTR is a read
            // error. Either one closes that pipe and sets its fd to -1, which poll then ignores.
            // The loop ends once both are -1.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                continue;
            }
            sinks[i]->append(buf, static_cast<size_t>(n));
            // The predicate is asked after every read, but only until it first holds. From then on
            // `interrupted` stops further calls, so SIGINT is sent at most once.
            if (interruptWhen && !interrupted && interruptWhen(run)) {
                kill(pid, SIGINT);
                interrupted = true;
            }
        }
    }
    for (const auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    run.exitCode = WaitChild(pid);
    return run;
}

ProgramRun RunCli(const std::string& arguments) {
    // The built program's path is put in single quotes so that a path with blanks reaches sh as
    // one word. `arguments` follows unquoted, so the shell splits and unquotes it.
    return RunProgram("/bin/sh", {"-c", "'" + BuiltProgram("du21r-cli") + "' " + arguments});
}

}  // namespace du21r::test
