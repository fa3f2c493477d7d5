/*
 * Holds the process-wide record of one transfer in a single function-local state: the status text,
 * the voice lengths, the observers and a once-per-transfer failure flag. Each status line is first
 * added to the in-memory text, then passed to every observer, then appended to the log file in
 * code page 932. clearComuniStatus starts a new transfer: it empties the text, re-arms the failure
 * report, tells the observers and deletes the file. The voice lengths come from bytes of an
 * internal image, and VoiceLengthColumn gives the chart geometry for one of them.
 */
#include "link/transfer_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "text/cp932.h"
#include "support/api_error.h"
#include "support/app_paths.h"
#include "support/syslog.h"

namespace du21r {
namespace {

struct LogState {
    std::u16string status;
    std::array<int32_t, kVoiceSlots> voice{};
    std::vector<TransferLogObserver*> observers;
    // Set by the first failed file write, so later failures stay silent; reset only by
    // clearComuniStatus.
    bool failureReported = false;
};

LogState& State() {
    // Built on first use, so any call here works before the window exists.
    static LogState state;
    return state;
}

template <typename F>
void Notify(F f) {
    // A copy, so an observer may remove itself while being told.
    std::vector<TransferLogObserver*> observers = State().observers;
    // An observer added during a notification is not told until the next one.
    for (TransferLogObserver* o : observers) f(*o);
}

void AppendStatus(const std::u16string& line) {
    // Memory comes first, then observers, then the file, so observers see the line even when the
    // file write fails.
    State().status += line;
    State().status += u"\r\n";
    Notify([&](TransferLogObserver& o) { o.OnStatusLine(line); });
    AddLogMessage(line);
}


const char16_t kHexDigits[] = u"0123456789ABCDEF";

}  // namespace

std::string TransferLogPath() { return StateFilePath(kTransferLogFileName); }

void AddTransferLogObserver(TransferLogObserver* observer) {
    auto& obs = State().observers;
    // Null and already-registered pointers are ignored.
    if (observer && std::find(obs.begin(), obs.end(), observer) == obs.end()) obs.push_back(observer);
}

void RemoveTransferLogObserver(TransferLogObserver* observer) {
    auto& obs = State().observers;
    // Removing a pointer that is not registered does nothing.
    obs.erase(std::remove(obs.begin(), obs.end(), observer), obs.end());
}

const std::u16string& ComuniStatusText() { return State().status; }

void G_viewComuniStatus(const std::u16string& strTitle, const std::u16string& strComment) {
    // An empty comment gives the title alone, with no separator.
    AppendStatus(strComment.empty() ? strTitle : strTitle + u"：" + strComment);
}

void G_viewComuniStatusBytes(const std::u16string& strTitle, std::span<const uint8_t> bytData) {
    std::u16string line = strTitle + u"：";
    for (uint8_t b : bytData) {
        // High nibble first: byte 0xA5 gives "A5".
        line += kHexDigits[b >> 4];
        line += kHexDigits[b & 0x0F];
    }
    AppendStatus(line);
}

void AddLogMessage(const std::u16string& line) {
    std::string bytes = EncodeCp932Marked(line) + "\r\n";
    std::string path = TransferLogPath();
    // The file is opened and closed for every line, so each line is on disk once this returns.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        size_t done = 0;
        // Short writes continue from where they stopped; EINTR retries the same write.
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // A close error is kept only when nothing failed earlier and it was not an interruption.
        if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    }
    if (err == 0) return;
    // One report per transfer: a folder that cannot be written fails every
    // line the same way, and the transfer itself goes on.
    if (State().failureReported) return;
    State().failureReported = true;
    SetLastApiErrorFromErrno(err);
    GetApiError();
    ShowErrMsg(LastApiError, LastApiErrorText, std::string("frmDontShow."), 0);
}

void clearComuniStatus() {
    State().status.clear();
    State().failureReported = false;
    Notify([](TransferLogObserver& o) { o.OnStatusCleared(); });
    std::string path = TransferLogPath();
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

void G_showLogMsg() {
    Notify([](TransferLogObserver& o) { o.OnSystemLogRefresh(); });
}

std::u16string SystemLogText() {
    std::u16string text;
    // SysLogLines is read from index 1, up to the smaller of the line count and kSysLogKeptLines.
    for (int i = 1; i <= SysLogLineCount && i <= kSysLogKeptLines; ++i) text += SysLogLines[i] + u"\r\n";
    return text;
}

int32_t VoiceSlotBase(int k) {
    if (k < 0 || k >= kVoiceSlots) return 0;
    // Slot 5 is in group 1 at position 1: 2048 + 320 = 2368. A k outside 0..15 gives 0.
    return (k / 4) * 2048 + (k % 4) * 320;
}

void SetVoiceLength(std::span<const uint8_t> Buff) {
    auto byteAt = [&](size_t i) -> int32_t { return i < Buff.size() ? Buff[i] : 0; };
    auto& voice = State().voice;
    for (int k = 0; k < kVoiceSlots; ++k)
        voice[k] = byteAt(224 + k) * 256 + byteAt(240 + k) - VoiceSlotBase(k);
    Notify([&](TransferLogObserver& o) { o.OnVoiceLengths(voice); });
}

const std::array<int32_t, kVoiceSlots>& VoiceLengths() { return State().voice; }

VoiceColumn VoiceLengthColumn(int k, int32_t length, int width, int height) {
    VoiceColumn c;
    // A width of 160 gives columns 10 pixels wide, so column 3 spans 30 to 40.
    double colWidth = static_cast<double>(width) / kVoiceSlots;
    c.left = static_cast<int>(std::lround(k * colWidth));
    c.right = static_cast<int>(std::lround(k * colWidth + colWidth));
    c.bottom = height;
    // A height of 100 and a length of 152 give a top of 50. A length above 304 clamps to 0, and a
    // negative one clamps to the bottom.
    double top = height - static_cast<double>(height) * length / 304.0;
    c.top = static_cast<int>(std::lround(std::clamp(top, 0.0, static_cast<double>(height))));
    return c;
}

}  // namespace du21r
