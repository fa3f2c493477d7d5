// du21r-devsim as a child process for the window tests: started unpaced on a
// pseudo-terminal behind a symlink in a scratch folder, so a port number can be
// pinned to it; the cable can be pulled (SIGUSR2) and the simulator replugs a
// new pseudo-terminal behind the same link.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

#include "common/child_process.h"

namespace du21r::test {

class DevsimChild {
public:
    // `link`: the symlink the simulator keeps pointing at its pseudo-terminal.
    DevsimChild(const std::string& link, std::vector<std::string> args) : link_(link), process_(WithLink(link, args), "link: ") {}

    bool Ready() const { return process_.Ready(); }
    const std::string& Link() const { return link_; }
    // Pulls the cable: the port's line hangs up (CTS off).
    void PullCable() const { process_.Signal(SIGUSR2); }

private:
    static std::vector<std::string> WithLink(const std::string& link, std::vector<std::string> args) {
        args.insert(args.begin(), {"--no-pace", "--link", link});
        return args;
    }

    std::string link_;
    DevsimProcess process_;
};

}  // namespace du21r::test
