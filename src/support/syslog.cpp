#include "support/syslog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "text/cp932.h"
#include "support/app_paths.h"
#include "support/atomic_file.h"
#include "support/local_clock.h"
#include "support/user_prompt.h"
#include "support/win_error_texts.h"

namespace du21r {

std::array<std::u16string, kSysLogKeptLines + 1> SysLogLines;
int SysLogLineCount = 0;

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string StampWithSeconds(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return Ascii(buf);
}

std::u16string StampToMinutes(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return Ascii(buf);
}

// Code page 932 bytes of a log text; the log never fails for one character.
std::string LogBytes(const std::u16string& text) { return EncodeCp932Marked(text); }

// Text of a kept log line for display; a byte sequence that is not code page
// 932 shows as U+FFFD so one damaged line does not hide the rest.
std::u16string LineText(const std::string& bytes) {
    std::u16string out;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        std::u16string part;
        size_t bad = 0;
        if (DecodeCp932(rest, part, &bad)) {
            out += part;
            break;
        }
        out += part;
        out += u'\uFFFD';
        rest.remove_prefix(bad + 1);
    }
    return out;
}

std::u16string ErrnoDescription(int err) {
    std::u16string text = WinErrorText(WindowsErrorFromErrno(err));
    if (text.empty()) text = FromUtf8(std::strerror(err));
    return text;
}

// The failure box of the log itself; nothing is logged about it.
void ShowLogFailure(int err) {
    int32_t number = WindowsErrorFromErrno(err);
    std::u16string text = Ascii(std::to_string(number)) + u":" + ErrnoDescription(err) + u" (WriteSysLogMsg)";
    MsgBox(text, PromptButtons::OK, PromptIcon::None, u"ｴﾗｰ");
}

// Reads the whole file; returns 0, ENOENT when it is missing, or another errno.
int ReadLogFile(const std::string& path, std::string& bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

}  // namespace

std::string GetSysLogPath() { return StateFilePath("SYSTEM.LOG"); }

void InitSysLog() {
    for (auto& line : SysLogLines) line.clear();
    SysLogLineCount = 0;
    const std::string path = GetSysLogPath();

    std::string bytes;
    int err = ReadLogFile(path, bytes);
    if (err != 0 && err != ENOENT) {
        // An unreadable log is left as it is rather than replaced by an empty one.
        ShowLogFailure(err);
        return;
    }

    // A line ends at CR LF, CR or LF; a last line without an end still counts.
    std::deque<std::string> window;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
        bool atEnd = i == bytes.size();
        if (!atEnd && bytes[i] != '\r' && bytes[i] != '\n') continue;
        if (atEnd && start == i) break;
        window.push_back(bytes.substr(start, i - start));
        if (window.size() > static_cast<size_t>(kSysLogKeptLines)) window.pop_front();
        if (!atEnd && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }

    std::string kept;
    for (const auto& line : window) {
        kept += line;
        kept += "\r\n";
        SysLogLines[++SysLogLineCount] = LineText(line);
    }

    // A log that already holds just the kept lines needs no rewriting; this is
    // the usual case, and it spares every start a flush to disk.
    if (err == 0 && kept == bytes) return;
    // A missing log becomes an empty file. There is nothing in it to lose, so
    // it is simply created rather than written beside and flushed to disk.
    if (err == ENOENT && kept.empty()) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (::close(fd) != 0) ShowLogFailure(errno);
            return;
        }
        // Created by someone else in between: it is left as it is.
        if (errno == EEXIST) return;
        ShowLogFailure(errno);
        return;
    }
    // The cut log is written beside the old one and renamed over it, so a
    // failure here never loses the lines the log already held.
    if (!ReplaceFileAtomically(path, kept, &err)) ShowLogFailure(err);
}

void WriteSysLogMsg(const std::u16string& text) {
    std::string line = LogBytes(StampWithSeconds(NowLocal()) + text) + "\r\n";
    int fd = ::open(GetSysLogPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        ShowLogFailure(errno);
        return;
    }
    int err = 0;
    if (!WriteFully(fd, line)) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ShowLogFailure(err);
}

std::u16string BuildErrMsgText(int32_t number, const std::u16string& description,
                               const std::u16string& source, int32_t line) {
    return Ascii(std::to_string(number)) + u":" + description + u"(" + StampToMinutes(NowLocal()) + u")" +
           source + u"(" + Ascii(std::to_string(line)) + u")";
}

void ShowErrMsg(int32_t number, const std::u16string& description, const std::u16string& source,
                int32_t line) {
    std::u16string text = BuildErrMsgText(number, description, source, line);
    WriteSysLogMsg(text);
    MsgBox(text, PromptButtons::OK, PromptIcon::Exclamation, u"DU21R設定");
}

void LogErrMsg(int32_t number, const std::u16string& description, const std::u16string& source,
               int32_t line) {
    WriteSysLogMsg(BuildErrMsgText(number, description, source, line));
}

void ShowErrMsg(int32_t number, const std::u16string& description, const std::string& source, int32_t line) {
    ShowErrMsg(number, description, FromUtf8(source), line);
}

void LogErrMsg(int32_t number, const std::u16string& description, const std::string& source, int32_t line) {
    LogErrMsg(number, description, FromUtf8(source), line);
}

}  // namespace du21r
