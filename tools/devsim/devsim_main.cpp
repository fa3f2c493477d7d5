// du21r-devsim: a simulated Sentovarin 21V behind a pseudo-terminal, for
// trying DU21R and du21r-cli without hardware and for the end-to-end tests.
// It answers like the device (model code at power-on, version line, block
// reads and writes of its two memories), paces its line at 9600 baud, and can
// inject the faults a real line shows.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "encoding/memory_dump.h"
#include "sim/device_sim.h"
#include "support/version.h"
#include "pty_cable.h"

namespace du21r::devsim {
namespace {

const char kDescription[] =
    "du21r-devsim - a simulated Sentovarin 21V emergency auto-dialler on a pseudo-terminal\n"
    "\n"
    "Prints the pseudo-terminal it serves (\"pty: /dev/pts/N\"); point DU21R at it by\n"
    "pinning a port number to it (du21r-cli ports --pin COM1 PATH, or the port selection\n"
    "window) together with --link, or give the path to du21r-cli --port.\n";

const char kFooter[] =
    "While it runs, lines on standard input control it:\n"
    "  (empty line)            power on: send the model code\n"
    "  u                       pull the cable (CTS off) and plug in a new one\n"
    "  e CODE                  report an event code, e.g. e !A7\n"
    "  q                       quit\n"
    "SIGUSR1 powers on, SIGUSR2 pulls the cable, SIGINT/SIGTERM quit.\n"
    "\n"
    "Exit codes:\n"
    "  0  ended (q, end of a --once session, SIGINT/SIGTERM)\n"
    "  2  wrong command line, a memory file that cannot be read, or no pseudo-terminal\n";

struct Options {
    DeviceSimConfig config;
    std::string internalFile;
    std::string externalFile;
    bool save = false;
    std::string link;
    bool powerOnAtOpen = true;
    bool paced = true;
    int baud = 9600;
    std::vector<std::string> events;
    int eventGapMs = 300;
    bool once = false;
};

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void Say(const char* fmt, const std::string& a = {}) {
    std::printf(fmt, a.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Returns -1 to run, otherwise the exit code (0 after --help or --version, 2
// for a wrong command line, already explained).
int ParseOptions(int argc, char** argv, Options& o) {
    CLI::App app(kDescription, "du21r-devsim");
    app.set_version_flag("--version", std::string("du21r-devsim ") + kVersionString);
    app.footer(kFooter);
    const auto count = CLI::Range(-1, 1000000).description("");

    std::string type, modelCode, powerOn, events;
    int externalLength = -1;
    bool noModelCode = false, noPace = false;
    const char* device = "The device";
    app.add_option("--type", type, "model code sent at power-on: C2A, C2D, COM (old type), C2X (a code no tool knows). Default A")
        ->group(device)
        ->type_name("A|D|old|unknown")
        ->check(CLI::IsMember({"A", "D", "old", "unknown"}).description(""));
    app.add_option("--model-code", modelCode, "send TEXT (up to 4 characters, padded with CR) instead")
        ->group(device)
        ->type_name("TEXT")
        ->check(CLI::Validator(
            [](std::string& v) {
                return v.empty() || v.size() > 4 ? std::string("--model-code takes 1 to 4 characters") : std::string();
            },
            ""));
    app.add_flag("--no-model-code", noModelCode, "power-on sends nothing (a silent device)")->group(device);
    app.add_option("--firmware-version", o.config.versionLine, "version line the device reports, without CR. Default 300/300")
        ->group(device)
        ->type_name("LINE");
    app.add_option("--internal", o.internalFile, "internal memory (256-byte raw dump) to start from")
        ->group(device)
        ->type_name("FILE");
    app.add_option("--external", o.externalFile,
                   "external EEPROM (4096-byte raw dump) to start from. A missing file starts from a fresh "
                   "device (no settings)")
        ->group(device)
        ->type_name("FILE");
    auto* save = app.add_flag("--save", o.save,
                              "write the memories back to those files whenever the port is closed and at exit")
                     ->group(device);

    const char* line = "The line";
    app.add_option("--link", o.link, "keep a symlink PATH to the current pseudo-terminal")->group(line)->type_name("PATH");
    app.add_option("--power-on", powerOn,
                   "when the device switches on (sends its model code): open = once the application has opened "
                   "and set up the port (default); key = only on Enter or SIGUSR1")
        ->group(line)
        ->type_name("open|key")
        ->check(CLI::IsMember({"open", "key"}).description(""));
    app.add_flag("--no-pace", noPace, "answer at once instead of at the line's speed")->group(line);
    app.add_option("--baud", o.baud, "line speed for the pacing. Default 9600")
        ->group(line)
        ->type_name("N")
        ->check(CLI::Range(1, 1000000).description(""));
    app.add_option("--events", events,
                   "a device in operation: once the port is set up, report these event codes (comma-separated, "
                   "e.g. !A5,!A7,!91) instead of the model code, --event-gap ms apart")
        ->group(line)
        ->type_name("LIST");
    app.add_option("--event-gap", o.eventGapMs, "milliseconds between the --events codes. Default 300")
        ->group(line)
        ->type_name("MS")
        ->check(CLI::Range(0, 1000000).description(""));
    app.add_flag("--once", o.once, "exit after the first session (port closed or cable pulled)")->group(line);

    const char* faults = "Faults";
    app.add_option("--silent-after", o.config.faults.silentAfterCommands, "answer the first N commands, then nothing")
        ->group(faults)
        ->type_name("N")
        ->check(count);
    app.add_option("--cable-drop-at", o.config.faults.cableDropAtBlock,
                   "pull the cable when the K-th block command (RI, RO, WI, WO) arrives; a new pseudo-terminal "
                   "is served afterwards")
        ->group(faults)
        ->type_name("K")
        ->check(count);
    app.add_option("--verify-error-at", o.config.faults.verifyErrorAtBlock,
                   "store the K-th written block with one wrong byte")
        ->group(faults)
        ->type_name("K")
        ->check(count);
    app.add_option("--stray-byte-at", o.config.faults.strayByteAtBlock,
                   "answer the K-th block command with one byte more")
        ->group(faults)
        ->type_name("K")
        ->check(count);
    app.add_option("--garbage", o.config.faults.garbageBytes, "power-on sends N random bytes instead of the model code")
        ->group(faults)
        ->type_name("N")
        ->check(count);
    app.add_option("--long-version", o.config.faults.longVersionLength, "pad the version line to N characters")
        ->group(faults)
        ->type_name("N")
        ->check(count);
    app.add_option("--external-length", externalLength, "report N as the EEPROM's used length (bytes 36-37)")
        ->group(faults)
        ->type_name("N")
        ->check(count);
    (void)save;

    // --version once gave the device's version line; such a command line must
    // not print the program's version and end as if all were well.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 && argv[i + 1][0] != '-') {
            std::fprintf(stderr, "du21r-devsim: --version takes no value; the device's version line is "
                                 "--firmware-version %s\n", argv[i + 1]);
            return 2;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "du21r-devsim: %s (see --help)\n", e.what());
        return 2;
    }
    // In the order they were given, as the later of two choices wins.
    for (const CLI::Option* opt : app.parse_order()) {
        if (opt->check_name("--type")) o.config.modelCode = SimModelCode(type);
        if (opt->check_name("--model-code")) {
            std::string code = modelCode;
            while (code.size() < 4) code += '\r';
            o.config.modelCode = code;
        }
        if (opt->check_name("--no-model-code")) o.config.modelCode.clear();
    }
    if (!powerOn.empty()) o.powerOnAtOpen = powerOn == "open";
    if (noPace) o.paced = false;
    if (!events.empty()) o.events = SplitList(events);
    o.config.faults.externalLength = externalLength;
    if (o.save && o.internalFile.empty() && o.externalFile.empty()) {
        std::fprintf(stderr, "du21r-devsim: --save needs --internal or --external\n");
        return 2;
    }
    return -1;
}

class Simulator {
public:
    explicit Simulator(Options options) : o_(std::move(options)), device_(o_.config) {
        byteNs_ = 10LL * 1000000000LL / o_.baud;
    }

    int Run();

private:
    enum class Session { Idle, Opened, Ready };

    bool LoadMemories();
    void SaveMemories();
    bool Replug();
    void EndSession(const char* why);
    void UpdateSession();
    void PowerOn();
    void PullCable(const char* why);
    void ReadMaster(int64_t now);
    void FeedDue(int64_t now);
    void WriteDue(int64_t now);
    void Command(const std::string& line);
    void Produced(int64_t when);

    Options o_;
    DeviceSim device_;
    PtyCable cable_;
    int64_t byteNs_;
    Session session_ = Session::Idle;
    bool powerPending_ = false;
    bool quit_ = false;
    bool stdinOpen_ = true;
    std::string stdinLine_;
    // Bytes from the PC with the time their last bit is on the wire.
    std::deque<std::pair<int64_t, uint8_t>> inbound_;
    int64_t inClock_ = 0;
    // When the device's output became ready, and when its last byte went out.
    int64_t readyAt_ = 0;
    int64_t outClock_ = 0;
    bool sending_ = false;
    std::deque<std::string> events_;
    int64_t nextEventAt_ = 0;
    // The line still holds the set-up of a program that has closed it: it was
    // reopened before the close was noticed, so it could not be put back to a
    // terminal's defaults. Only a change of the line settings counts as the
    // new program's set-up then.
    bool staleSetUp_ = false;
    bool settingsChanged_ = false;
    // When the port was last opened. Should the new program's set-up have
    // been read before its open was noticed (the change then seemed to be the
    // old program's), the raw line counts as its set-up after a grace period
    // rather than never.
    int64_t openedAt_ = 0;
};

bool Simulator::LoadMemories() {
    std::string error;
    auto load = [&](const std::string& path, std::span<uint8_t> memory) {
        if (path.empty() || access(path.c_str(), F_OK) != 0) return true;
        if (LoadMemoryDump(path, memory, error)) return true;
        std::fprintf(stderr, "du21r-devsim: %s\n", error.c_str());
        return false;
    };
    return load(o_.internalFile, device_.Internal()) && load(o_.externalFile, device_.External());
}

void Simulator::SaveMemories() {
    if (!o_.save) return;
    std::string error;
    if (!o_.internalFile.empty() && !SaveMemoryDump(o_.internalFile, device_.Internal(), error))
        std::fprintf(stderr, "du21r-devsim: %s\n", error.c_str());
    if (!o_.externalFile.empty() && !SaveMemoryDump(o_.externalFile, device_.External(), error))
        std::fprintf(stderr, "du21r-devsim: %s\n", error.c_str());
}

bool Simulator::Replug() {
    std::string error;
    if (!cable_.Plug(o_.link, error)) {
        std::fprintf(stderr, "du21r-devsim: %s\n", error.c_str());
        return false;
    }
    device_.PlugCable();
    staleSetUp_ = false;
    Say("pty: %s", cable_.SlavePath());
    if (!o_.link.empty()) Say("link: %s", o_.link);
    return true;
}

void Simulator::EndSession(const char* why) {
    if (session_ == Session::Idle) return;
    // A port opened only to see whether it exists never reached the set-up.
    bool used = session_ == Session::Ready;
    session_ = Session::Idle;
    device_.Reset();
    device_.DropOutput();
    inbound_.clear();
    events_.clear();
    sending_ = false;
    powerPending_ = false;
    // Only a line nobody holds goes back to the defaults; a program that has
    // reopened it meanwhile keeps its own set-up.
    staleSetUp_ = cable_.SlaveOpen();
    if (!staleSetUp_) cable_.ResetLineSettings();
    if (!used) return;
    SaveMemories();
    Say("%s", why);
    if (o_.once) quit_ = true;
}

// Follows the opens and closes of the port, and powers on as soon as the
// program that holds it has set the line up.
void Simulator::UpdateSession() {
    if (cable_.UpdateOpenState()) {
        if (cable_.TakeClosed()) EndSession("port closed");
        if (cable_.SlaveOpen() && session_ == Session::Idle) {
            session_ = Session::Opened;
            settingsChanged_ = false;
            openedAt_ = NowNs();
        }
    }
    constexpr int64_t kStaleSetUpGraceNs = 100 * 1000000LL;
    if (session_ == Session::Opened && cable_.SlaveIsRaw() &&
        (!staleSetUp_ || settingsChanged_ || NowNs() - openedAt_ >= kStaleSetUpGraceNs)) {
        session_ = Session::Ready;
        staleSetUp_ = false;
        Say("port opened and set up");
        if (o_.powerOnAtOpen || powerPending_) PowerOn();
    }
}

void Simulator::Produced(int64_t when) {
    if (!sending_ && device_.PendingOutput() > 0) {
        sending_ = true;
        readyAt_ = when;
    }
}

void Simulator::PowerOn() {
    if (session_ != Session::Ready) {
        powerPending_ = true;
        Say("power on: waiting for the port to be opened and set up");
        return;
    }
    powerPending_ = false;
    if (!o_.events.empty()) {
        events_.assign(o_.events.begin(), o_.events.end());
        nextEventAt_ = NowNs();
        Say("in operation: reporting %s events", std::to_string(events_.size()));
        return;
    }
    device_.PowerOn();
    Produced(NowNs());
    Say("power on: model code sent");
}

void Simulator::PullCable(const char* why) {
    Say("%s", why);
    cable_.Pull();
    device_.PullCable();
    EndSession("cable pulled: CTS off");
    if (!quit_ && !Replug()) quit_ = true;
}

void Simulator::ReadMaster(int64_t now) {
    std::vector<uint8_t> data;
    if (cable_.ReadMaster(data)) settingsChanged_ = true;
    for (uint8_t b : data) {
        if (o_.paced) {
            // Each byte is on the wire for ten bit times after the one before it.
            inClock_ = std::max(inClock_, now) + byteNs_;
            inbound_.emplace_back(inClock_, b);
        } else {
            inbound_.emplace_back(now, b);
        }
    }
}

void Simulator::FeedDue(int64_t now) {
    // The device hears each byte at the moment its last bit is on the wire;
    // what it answers is timed from that moment (Produced), so the bytes can
    // be handed to it at once and the answer still leaves no earlier than a
    // real line allows.
    (void)now;
    while (!inbound_.empty()) {
        int64_t due = inbound_.front().first;
        uint8_t b = inbound_.front().second;
        inbound_.pop_front();
        device_.Receive(std::span<const uint8_t>(&b, 1));
        if (!device_.CableConnected()) {
            PullCable("fault: cable pulled at a block command");
            return;
        }
        Produced(due);
    }
}

void Simulator::WriteDue(int64_t now) {
    if (session_ == Session::Idle) {
        device_.DropOutput();
        sending_ = false;
        return;
    }
    std::vector<uint8_t> due;
    if (!o_.paced) {
        due = device_.TakeOutput();
    } else {
        if (sending_ && outClock_ < readyAt_) outClock_ = readyAt_;
        while (device_.PendingOutput() > 0 && outClock_ + byteNs_ <= now) {
            std::vector<uint8_t> one = device_.TakeOutput(1);
            due.push_back(one[0]);
            outClock_ += byteNs_;
        }
    }
    size_t done = 0;
    while (done < due.size()) {
        ssize_t n = ::write(cable_.MasterFd(), due.data() + done, due.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (device_.PendingOutput() == 0) sending_ = false;
}

void Simulator::Command(const std::string& line) {
    if (line.empty()) {
        PowerOn();
    } else if (line == "u") {
        PullCable("cable pulled by hand");
    } else if (line.rfind("e ", 0) == 0 && line.size() > 2) {
        if (session_ != Session::Ready) {
            Say("the port is not open");
            return;
        }
        device_.SendEvent(line.substr(2));
        Produced(NowNs());
        Say("event %s", line.substr(2));
    } else if (line == "q") {
        quit_ = true;
    } else {
        Say("commands: Enter = power on, u = pull the cable, e CODE = event, q = quit");
    }
}

int Simulator::Run() {
    if (!LoadMemories()) return 2;
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : {SIGUSR1, SIGUSR2, SIGINT, SIGTERM, SIGHUP}) sigaddset(&mask, s);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    int sigFd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);
    // Started in the background of a shell ("du21r-devsim ... &"), reading the
    // terminal would stop the whole simulator; with the signal ignored the read
    // fails instead, and the simulator stops listening to the keyboard and
    // goes on serving its port (signals still control it).
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);

    Say("du21r-devsim: model code %s", device_.Config().modelCode.empty()
                                           ? std::string("(none)")
                                           : device_.Config().modelCode.substr(0, 3));
    if (!Replug()) return 2;

    while (!quit_) {
        int64_t now = NowNs();
        UpdateSession();
        if (quit_) break;
        if (session_ == Session::Ready) {
            while (!events_.empty() && nextEventAt_ <= now) {
                device_.SendEvent(events_.front());
                events_.pop_front();
                Produced(now);
                nextEventAt_ = now + static_cast<int64_t>(o_.eventGapMs) * 1000000;
            }
        }
        FeedDue(now);
        if (quit_) break;
        WriteDue(now);

        // Sleep until something is due.
        int64_t wake = -1;
        auto soon = [&](int64_t t) {
            if (wake < 0 || t < wake) wake = t;
        };
        // A paced answer goes out in one run when its last byte is due: no
        // byte arrives before its time on the wire, and waking for each byte
        // would only add wake-ups whose delays end up in the answer.
        if (device_.PendingOutput() > 0 && session_ != Session::Idle)
            soon(o_.paced ? std::max(outClock_, readyAt_) +
                                byteNs_ * static_cast<int64_t>(device_.PendingOutput())
                          : now);
        if (session_ == Session::Opened) soon(now + 5000000);           // set-up not seen yet
        if (!cable_.UsesInotify() && session_ == Session::Idle) soon(now + 20000000);
        if (session_ == Session::Ready && !events_.empty()) soon(nextEventAt_);

        pollfd fds[4] = {
            {session_ != Session::Idle ? cable_.MasterFd() : -1, POLLIN | POLLPRI, 0},
            {cable_.WatchFd(), POLLIN, 0},
            {stdinOpen_ ? STDIN_FILENO : -1, POLLIN, 0},
            {sigFd, POLLIN, 0},
        };
        timespec ts{};
        timespec* timeout = nullptr;
        if (wake >= 0) {
            int64_t d = std::max<int64_t>(wake - NowNs(), 0);
            ts.tv_sec = d / 1000000000;
            ts.tv_nsec = d % 1000000000;
            timeout = &ts;
        }
        int r = ppoll(fds, 4, timeout, nullptr);
        if (r < 0 && errno != EINTR) break;
        now = NowNs();
        // Opens and closes first: a change of the line settings read below
        // then belongs to the program that holds the port now.
        if (r > 0 && (fds[1].revents & POLLIN)) UpdateSession();
        if (r > 0 && (fds[0].revents & (POLLIN | POLLPRI)) && session_ != Session::Idle) ReadMaster(now);
        // A hang-up counts only while it lasts: a program that closed the port
        // and opened it again at once has been seen by the open/close
        // notifications above, and its session must not end on the old hang-up.
        if (r > 0 && (fds[0].revents & POLLHUP) && !(fds[0].revents & POLLIN) && cable_.MasterHungUp()) {
            cable_.NoteClosed();
            cable_.TakeClosed();
            EndSession("port closed");
        }
        if (r > 0 && (fds[2].revents & (POLLIN | POLLHUP))) {
            char buf[256];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                stdinOpen_ = false;
            } else {
                for (ssize_t i = 0; i < n; ++i) {
                    if (buf[i] == '\n') {
                        std::string line;
                        line.swap(stdinLine_);
                        if (!line.empty() && line.back() == '\r') line.pop_back();
                        Command(line);
                    } else if (stdinLine_.size() < 256) {
                        stdinLine_ += buf[i];
                    }
                }
            }
        }
        if (r > 0 && (fds[3].revents & POLLIN)) {
            signalfd_siginfo si{};
            while (::read(sigFd, &si, sizeof si) == static_cast<ssize_t>(sizeof si)) {
                if (si.ssi_signo == SIGUSR1) PowerOn();
                else if (si.ssi_signo == SIGUSR2) PullCable("cable pulled by signal");
                else quit_ = true;
            }
        }
    }
    EndSession("port closed");
    SaveMemories();
    cable_.RemoveLink();
    cable_.Pull();
    return 0;
}

}  // namespace
}  // namespace du21r::devsim

int main(int argc, char** argv) {
    du21r::devsim::Options options;
    int parsed = du21r::devsim::ParseOptions(argc, argv, options);
    if (parsed >= 0) return parsed;
    du21r::devsim::Simulator sim(std::move(options));
    return sim.Run();
}
