/*
 * Watches serial ports 1 to 9 for device event text. OpenAll opens every port it can, and Tick
 * polls them until one has bytes waiting; it then closes the rest and reads only that port. Bytes
 * are cut into lines, each known code gets its description appended, and each line goes to a
 * size-capped on-screen log and, through a rate limiter, to the system log.
 */
#include "link/port_monitor.h"

#include "link/byte_text.h"
#include "link/mdl_comm.h"
#include "support/monotonic_clock.h"
#include "support/syslog.h"
#include "text/cp932.h"

#include <algorithm>

namespace du21r {
namespace {

// Matched by exact code, and the first match wins; !22 and !2A share a description.
constexpr MonitorEvent kEvents[] = {
    {u"!A7", u" 通話中ON"},
    {u"!22", u" 着信音"},
    {u"!23", u" 話中音"},
    {u"!2A", u" 着信音"},
    {u"!9B", u" *"},
    {u"!9A", u" 0"},
    {u"!91", u" 1"},
    {u"!92", u" 2"},
    {u"!93", u" 3"},
    {u"!94", u" 4"},
    {u"!95", u" 5"},
    {u"!96", u" 6"},
    {u"!97", u" 7"},
    {u"!98", u" 8"},
    {u"!99", u" 9"},
    {u"!A5", u" 着信"},
    {u"!A6", u" 通話中OFF"},
    {u"!AA", u" ダイヤル終了"},
    {u"!E0", u" 発信者番号通知"},
    {u"!E1", u" 理由値CC"},
    {u"!E2", u" 料金通知"},
    {u"!E7", u" 理由値RT"},
};

// The port becomes a single digit character, which covers ports 1 to 9.
std::u16string PortCaption(int16_t port) {
    return u"COM" + std::u16string(1, static_cast<char16_t>(u'0' + port)) + u"オープン中" + kMonitorCaptionSuffix;
}

}  // namespace

std::span<const MonitorEvent> MonitorEventTable() { return kEvents; }

std::u16string DescribeMonitorLine(const std::u16string& code) {
    for (const MonitorEvent& e : kEvents)
        if (code == e.code) return code + e.description;
    return code;
}

// A line ends at 0x0D, which is not kept; at kMonitorPendingLimit characters the pending text is
// emitted as it is. Unfinished text stays in pending_ across calls.
std::vector<std::u16string> MonitorLineAssembler::Feed(std::span<const uint8_t> bytes) {
    std::vector<std::u16string> lines;
    for (uint8_t b : bytes) {
        if (b == 0x0D) {
            lines.push_back(DescribeMonitorLine(pending_));
            pending_.clear();
        } else {
            pending_ += ByteAsChar(b);
            if (pending_.size() >= kMonitorPendingLimit) {
                lines.push_back(DescribeMonitorLine(pending_));
                pending_.clear();
            }
        }
    }
    return lines;
}

// Token bucket that starts full at kMonitorLogBurst and refills in proportion to elapsed time: 500
// ms adds half of kMonitorLogPerSecond, up to the burst. A clock that goes backwards adds nothing.
bool MonitorLogLimiter::Allow(int64_t nowMs) {
    if (!started_) {
        started_ = true;
        tokens_ = kMonitorLogBurst;
        lastMs_ = nowMs;
    }
    if (nowMs > lastMs_) {
        tokens_ = std::min<double>(kMonitorLogBurst, tokens_ + (nowMs - lastMs_) * kMonitorLogPerSecond / 1000.0);
        lastMs_ = nowMs;
    }
    if (tokens_ >= 1) {
        tokens_ -= 1;
        return true;
    }
    ++dropped_;
    return false;
}

std::u16string MonitorLogDroppedLine(int dropped) {
    return u"(受信が多すぎるため、" + DecimalText(dropped) + u" 行をログに記録しませんでした)";
}

void AppendMonitorLog(std::u16string& box, const std::u16string& line) {
    box += line;
    box += u"\r\n";
    // Past kMonitorLogLimit characters the oldest text is cut so that only the last
    // kMonitorLogKeep remain, which may begin mid-line.
    if (box.size() > kMonitorLogLimit) box.erase(0, box.size() - kMonitorLogKeep);
}

int PortMonitor::OpenAll() {
    assembler_.Clear();
    selected_ = 0;
    int opened = 0;
    // Numbers with no device are passed over silently. The batch's text is kept for NoPortMessage
    // before the batch ends on return.
    CommOpenBatch failures(true);
    for (int16_t port = 1; port <= 9; ++port) {
        flags_[port] = false;
        if (OpenAndSetUpPort(port) != -1) {
            flags_[port] = true;
            ++opened;
        }
    }
    openFailures_ = failures.Text();
    // When no port opened the failures are not shown here; NoPortMessage carries them instead.
    if (opened > 0) failures.Show();
    caption_ = std::u16string(opened > 0 ? kMonitorSearching : kMonitorClosed) + kMonitorCaptionSuffix;
    return opened;
}

std::u16string PortMonitor::NoPortMessage() const {
    std::u16string text = std::u16string(u"ポートは全て使用中、もしくは使用できません") + u"\r\n";
    if (!openFailures_.empty()) text += u"\r\n" + openFailures_;
    return text;
}

void PortMonitor::Log(const std::u16string& line) {
    const int64_t now = clock_ ? clock_() : MonotonicMs();
    if (!limiter_.Allow(now)) return;
    if (limiter_.Dropped() > 0) {
        WriteSysLogMsg(MonitorLogDroppedLine(limiter_.Dropped()));
        limiter_.Reported();
    }
    WriteSysLogMsg(line);
}

std::vector<std::u16string> PortMonitor::Tick() {
    std::vector<std::u16string> lines;
    // While searching, the first flagged port with waiting bytes wins, checked from 1 to 9. The
    // others are closed and every flag is cleared, since selected_ alone now marks the open port;
    // its bytes are read on the next Tick.
    if (selected_ == 0) {
        for (int16_t port = 1; port <= 9; ++port) {
            if (flags_[port] && G_GetReceiveLength(port) > 0) {
                selected_ = port;
                break;
            }
        }
        if (selected_ != 0) {
            for (int16_t port = 1; port <= 9; ++port) {
                if (flags_[port] && port != selected_) G_CommClose(port);
                flags_[port] = false;
            }
            caption_ = PortCaption(selected_);
        }
        return lines;
    }
    int32_t n = G_GetReceiveLength(selected_);
    if (n <= 0) return lines;
    // Reads at most 0x7FFF bytes so the count fits G_RcvMsgByte's int16_t.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int32_t>(n, 0x7FFF)));
    int16_t got = G_RcvMsgByte(selected_, buffer, static_cast<int16_t>(buffer.size()));
    if (got <= 0) return lines;
    lines = assembler_.Feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    for (const auto& line : lines) {
        AppendMonitorLog(log_, line);
        Log(line);
    }
    return lines;
}

bool PortMonitor::Choose(int16_t port) {
    // Releases whatever was held before opening only this port; on failure nothing is left open.
    CloseAll();
    if (OpenAndSetUpPort(port) == -1) return false;
    selected_ = port;
    caption_ = PortCaption(port);
    return true;
}

void PortMonitor::CloseAll() {
    if (limiter_.Dropped() > 0) {
        WriteSysLogMsg(MonitorLogDroppedLine(limiter_.Dropped()));
        limiter_.Reported();
    }
    if (selected_ != 0) {
        G_CommClose(selected_);
        selected_ = 0;
        return;
    }
    for (int16_t port = 1; port <= 9; ++port) {
        if (flags_[port]) G_CommClose(port);
        flags_[port] = false;
    }
}

// G_CheckComm briefly opens a closed port to test it, and an already open port counts as enabled.
bool PortMonitor::MenuEnabled(int16_t port) { return G_CheckComm(port) != -1; }

std::vector<int16_t> PortMonitor::WatchedPorts() const {
    if (selected_ != 0) return {selected_};
    std::vector<int16_t> ports;
    for (int16_t port = 1; port <= 9; ++port)
        if (flags_[port]) ports.push_back(port);
    return ports;
}

std::u16string LogFileNotOpenedText(const std::string& path) {
    return u"ログファイルを開くプログラムが見つかりません。\r\nログファイルは次の場所にあります。"
           u"テキストエディタなどで開いてください。\r\n" +
           FromUtf8(path);
}

}  // namespace du21r
