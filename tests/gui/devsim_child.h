// du21r-devsim as a child process for the window tests: started unpaced on a
// pseudo-terminal behind a symlink in a scratch folder, so a port number can be
// pinned to it; the cable can be pulled (SIGUSR2) and the simulator replugs a
// new pseudo-terminal behind the same link.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace du21r::test {

class DevsimChild {
public:
    // `link`: the symlink the simulator keeps pointing at its pseudo-terminal.
    DevsimChild(const std::string& link, std::vector<std::string> args) : link_(link) {
        args.insert(args.begin(), {"--no-pace", "--link", link});
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            FILE* devnull = std::fopen("/dev/null", "r");
            if (devnull) dup2(fileno(devnull), STDIN_FILENO);
            const std::string program = std::string(DU21R_PROGRAM_DIR) + "/du21r-devsim";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        output_ = fdopen(out[0], "r");
        // Ready once it has named its link.
        char line[512];
        while (output_ && std::fgets(line, sizeof line, output_)) {
            if (std::string(line).rfind("link: ", 0) == 0) {
                ready_ = true;
                break;
            }
        }
    }
    ~DevsimChild() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (output_) std::fclose(output_);
    }
    DevsimChild(const DevsimChild&) = delete;
    DevsimChild& operator=(const DevsimChild&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Link() const { return link_; }
    // Pulls the cable: the port's line hangs up (CTS off).
    void PullCable() const {
        if (pid_ > 0) kill(pid_, SIGUSR2);
    }

private:
    std::string link_;
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    bool ready_ = false;
};

}  // namespace du21r::test
