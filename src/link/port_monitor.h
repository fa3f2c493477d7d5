// The port monitor's logic, shared by the monitor window frmLogging and
// `du21r-cli monitor`: the event codes a working device reports with their
// Japanese descriptions, the assembly of received bytes into lines, the
// monitor's text box rule, and the search for the port that carries data.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace du21r {

struct MonitorEvent {
    const char16_t* code;
    const char16_t* description;  // begins with a space
};

// The event-code table in its order.
std::span<const MonitorEvent> MonitorEventTable();

// A received line as the monitor shows it: the line followed by its
// description when it is a known event code, else the line unchanged.
std::u16string DescribeMonitorLine(const std::u16string& code);

// Joins received bytes into lines: a CR completes the pending code, any other
// byte is appended to it as one character; a line may span many feeds. A
// device that never sends CR cannot make the pending code grow without end:
// once it holds kMonitorPendingLimit characters it is completed as a line of
// its own and a new one begins, so every byte is still shown.
inline constexpr size_t kMonitorPendingLimit = 256;
class MonitorLineAssembler {
public:
    // Completed lines, already described, in order.
    std::vector<std::u16string> Feed(std::span<const uint8_t> bytes);
    const std::u16string& PendingCode() const { return pending_; }
    void Clear() { pending_.clear(); }

private:
    std::u16string pending_;
};

// Limits how fast the monitor writes to the system log, so that a device
// flooding its line cannot fill the disk or wear it out: a burst of
// kMonitorLogBurst lines, then kMonitorLogPerSecond lines a second. Lines over
// the limit are counted; the next line let through is preceded by one line
// telling how many were left out.
inline constexpr int kMonitorLogBurst = 100;
inline constexpr int kMonitorLogPerSecond = 10;
class MonitorLogLimiter {
public:
    // Whether a line may be written at `nowMs` (a monotonic clock).
    bool Allow(int64_t nowMs);
    // Lines refused since the last one let through; Allow's caller reports
    // them and calls Reported().
    int Dropped() const { return dropped_; }
    void Reported() { dropped_ = 0; }

private:
    bool started_ = false;
    double tokens_ = 0;
    int64_t lastMs_ = 0;
    int dropped_ = 0;
};

// The line written to the system log in place of `dropped` lines left out.
std::u16string MonitorLogDroppedLine(int dropped);

// txtLog: appends line + CR LF; once the box holds more than 16383 characters
// only its last 8192 are kept.
inline constexpr size_t kMonitorLogLimit = 16383;
inline constexpr size_t kMonitorLogKeep = 8192;
void AppendMonitorLog(std::u16string& box, const std::u16string& line);

// "ログファイルを開く" when the desktop has no program to open the log file
// with: the box that tells the user where the file is instead.
inline constexpr char16_t kLogFileNotOpenedTitle[] = u"ログファイルを開く";
std::u16string LogFileNotOpenedText(const std::string& path);

inline constexpr char16_t kMonitorCaptionSuffix[] = u" - VE110";
inline constexpr char16_t kMonitorSearching[] = u"通信ポート監視中";
inline constexpr char16_t kMonitorClosed[] = u"ポートは閉じています";

// The monitor's state over mdlComm: at start every port 1 to 9 is opened and
// set up; the first port that receives data becomes the monitored one and the
// others are closed. Each completed line goes to the box and the system log.
class PortMonitor {
public:
    // Window load: opens ports 1..9; returns how many opened. Numbers with no
    // device behind them are passed over; ports that exist but fail to open
    // are reported together in one box when others opened. When none opened
    // the caller shows NoPortMessage() under "ポートのオープンエラー".
    int OpenAll();
    // "ポートは全て使用中、もしくは使用できません" with the reasons the ports gave.
    std::u16string NoPortMessage() const;
    // Timer tick: chooses the port in the search, or reads the monitored port.
    // Returns the lines completed in this tick.
    std::vector<std::u16string> Tick();
    // Menu choice of a port: closes what is monitored and sets up `port` alone.
    bool Choose(int16_t port);
    // Closes every monitored or searched port.
    void CloseAll();

    // Menu item i (1..9): checked when it is the monitored port, enabled when
    // G_CheckComm does not refuse it.
    bool MenuChecked(int16_t port) const { return port != 0 && port == selected_; }
    static bool MenuEnabled(int16_t port);

    int16_t SelectedPort() const { return selected_; }
    // The ports a waiter should watch now.
    std::vector<int16_t> WatchedPorts() const;
    const std::u16string& Caption() const { return caption_; }
    const std::u16string& LogText() const { return log_; }

    // The clock the log limit runs on (milliseconds); the monotonic clock
    // unless a test sets one.
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

private:
    void Log(const std::u16string& line);

    std::array<bool, 10> flags_{};
    int16_t selected_ = 0;
    MonitorLineAssembler assembler_;
    std::u16string caption_ = std::u16string(kMonitorClosed) + kMonitorCaptionSuffix;
    std::u16string log_;
    std::u16string openFailures_;
    MonitorLogLimiter limiter_;
    std::function<int64_t()> clock_;
};

}  // namespace du21r
