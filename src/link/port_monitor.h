// The port monitor's logic, shared by the monitor window frmLogging and
// `du21r-cli monitor`: the event codes a working device reports with their
// Japanese descriptions, the assembly of received bytes into lines, the
// monitor's text box rule, and the search for the port that carries data.
#pragma once

#include <array>
#include <cstdint>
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
// byte is appended to it as one character; a line may span many feeds.
class MonitorLineAssembler {
public:
    // Completed lines, already described, in order.
    std::vector<std::u16string> Feed(std::span<const uint8_t> bytes);
    const std::u16string& PendingCode() const { return pending_; }
    void Clear() { pending_.clear(); }

private:
    std::u16string pending_;
};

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
    // Window load: opens ports 1..9; returns how many opened. When none did the
    // caller shows "ポートのオープンエラー".
    int OpenAll();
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

private:
    std::array<bool, 10> flags_{};
    int16_t selected_ = 0;
    MonitorLineAssembler assembler_;
    std::u16string caption_ = std::u16string(kMonitorClosed) + kMonitorCaptionSuffix;
    std::u16string log_;
};

}  // namespace du21r
