/*
 * Keeps the CSV history of transfers and builds its records. TransferJournal registers as a
 * transfer-log observer between Begin and Finish, keeping the last status line that names a
 * failure. Finish turns the run's result into a TransferRecord and appends it.
 * FormatTransferRecord quotes each field as CSV needs, and AppendTransferRecord adds the line
 * under an exclusive flock, writing the byte-order mark and header first when the file is empty.
 * ReadTransferHistory splits the file back into record lines, dropping the mark and the header.
 */
#include "link/transfer_history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/device_settings.h"
#include "link/port_paths.h"
#include "support/app_paths.h"
#include "support/atomic_file.h"
#include "support/syslog.h"
#include "text/cp932.h"

namespace du21r {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
// A history larger than 64 MiB is refused as TooLarge rather than loaded into memory.
constexpr size_t kHistoryReadLimit = 64u * 1024u * 1024u;

// Only a field holding a comma, a quote, CR or LF is quoted; a"b becomes "a""b" inside enclosing
// quotes.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Each part is zero-padded; a four-digit year fits the 32-byte buffer with room to spare.
std::string TimeText(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::string PortText(int16_t port) {
    // Port 0 or below means no port was opened, so the record's port column stays empty.
    if (port <= 0) return "";
    std::string text = "COM" + std::to_string(port);
    const std::string path = CommDevicePath(port);
    // The device path is added only when CommDevicePath knows one for the number.
    if (!path.empty()) text += " (" + path + ")";
    return text;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
    // A text shorter than the prefix compares unequal, so it never counts as starting with it.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The folder holding the file exists or is made.
bool EnsureParent(const std::string& path, std::string* error) {
    // Only the direct parent is made, not its ancestors; a path with no slash, or only a leading
    // one, needs nothing.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = path.substr(0, slash);
    // A folder that already exists counts as success.
    if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
    if (error) *error = folder + ": " + std::strerror(errno);
    return false;
}

}  // namespace

std::u16string TransferKindText(TransferKind kind) {
    switch (kind) {
        case TransferKind::Write: return u"書き込み";
        case TransferKind::Read: return u"読み込み";
        case TransferKind::Restore: return u"復元";
        case TransferKind::Verify: return u"照合";
    }
    // Reached only for a value outside the four enumerators.
    return u"";
}

std::string RecordsFolder() { return StateDir(); }

std::string TransferHistoryPath() { return JoinPath(RecordsFolder(), kTransferHistoryFileName); }

std::string TransferHistoryHeader() {
    return "日時,プログラム,転送,ポート,機種,本体バージョン,設定ファイル,控え,結果,メッセージ";
}

std::string FormatTransferRecord(const TransferRecord& r) {
    // Order matches the columns of TransferHistoryHeader.
    const std::string fields[] = {TimeText(r.time),      r.program,       ToUtf8(TransferKindText(r.kind)),
                                  r.port,                ToUtf8(r.type),  ToUtf8(r.version),
                                  r.settingsFile,        r.backupFolder,  ToUtf8(r.result),
                                  ToUtf8(r.message)};
    std::string line;
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) line += ',';
        line += Field(fields[i]);
    }
    return line;
}

bool AppendTransferRecord(const TransferRecord& record, std::string* error) {
    const std::string path = TransferHistoryPath();
    if (!EnsureParent(path, error)) return false;
    // O_APPEND puts each write at the current end, even when another process appended after this
    // open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    // The lock covers the check for an empty file and the append, so two
    // programs starting a new history write one header between them.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            if (error) *error = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    struct stat st{};
    std::string text;
    // The mark and header go in only when the locked file is empty, so a new file gets them
    // exactly once. A failed fstat adds neither.
    if (::fstat(fd, &st) == 0 && st.st_size == 0) text = std::string(kBom) + TransferHistoryHeader() + "\r\n";
    text += FormatTransferRecord(record) + "\r\n";
    const bool ok = WriteFully(fd, text);
    // errno is saved here because unlocking and closing may change it before the message is built.
    const int err = errno;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    if (!ok && error) *error = path + ": " + std::strerror(err);
    return ok;
}

bool ReadTransferHistory(std::vector<std::string>& lines, size_t last, std::string* error) {
    lines.clear();
    const std::string path = TransferHistoryPath();
    std::string bytes;
    switch (ReadWholeFile(path, bytes, kHistoryReadLimit)) {
        case FileReadStatus::Ok: break;
        case FileReadStatus::NotFound: return true;
        case FileReadStatus::NotAFile:
            if (error) *error = path + ": not a file";
            return false;
        case FileReadStatus::CannotOpen:
            if (error) *error = path + ": cannot be read";
            return false;
        case FileReadStatus::TooLarge:
            if (error) *error = path + ": too large";
            return false;
    }
    // The mark is removed before splitting so it is not taken as part of the first line's text.
    if (bytes.compare(0, 3, kBom) == 0) bytes.erase(0, 3);
    // Records are split at line ends outside quotes.
    std::string current;
    bool quoted = false;
    // The first line is the header: the first flush discards it whatever it holds, and later empty
    // lines are skipped.
    bool header = true;
    auto flush = [&] {
        if (!header && !current.empty()) lines.push_back(current);
        header = false;
        current.clear();
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A doubled quote toggles twice, so an escaped quote leaves the quoted state unchanged.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            // CR LF counts as one line end, not as an end followed by an empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            flush();
            continue;
        }
        current += c;
    }
    // A last line without a line end is still kept.
    if (!current.empty()) flush();
    // With 10 lines and last = 3, the first 7 are erased.
    if (last > 0 && lines.size() > last) lines.erase(lines.begin(), lines.end() - static_cast<ptrdiff_t>(last));
    return true;
}

std::string TransferSummaryLine(const TransferRecord& r) {
    std::string line = ToUtf8(TransferKindText(r.kind)) + " " + ToUtf8(r.result);
    if (!r.message.empty()) line += " (" + ToUtf8(r.message) + ")";
    line += ", port " + (r.port.empty() ? std::string("-") : r.port);
    line += ", file " + (r.settingsFile.empty() ? std::string("-") : r.settingsFile);
    line += ", backup " + (r.backupFolder.empty() ? std::string("-") : r.backupFolder);
    return line;
}

TransferJournal::TransferJournal(std::string program, TransferKind kind) : program_(std::move(program)), kind_(kind) {}

TransferJournal::~TransferJournal() {
    // Stops observing when the journal is destroyed between Begin and Finish, so the log never
    // calls into a destroyed object.
    if (watching_) RemoveTransferLogObserver(this);
}

void TransferJournal::Begin() {
    // The settings file is kept across Begin; the backup folder, failure line and outcome left by
    // an earlier run are cleared.
    started_ = NowLocal();
    failureLine_.clear();
    backupFolder_.clear();
    outcome_.clear();
    outcomeMessage_.clear();
    // Registers only once, even when Begin is called again before Finish.
    if (!watching_) AddTransferLogObserver(this);
    watching_ = true;
}

void TransferJournal::OnStatusLine(const std::u16string& line) {
    // The lines that tell why a transfer failed; the last one names it.
    if (StartsWith(line, u"エラー") || line == u"照合：エラー" || StartsWith(line, u"通信ケーブル：")) {
        failureLine_ = line;
    } else if (line == u"結果：失敗") {
        // The open's result line is renamed to a port-open failure; a successful result line does
        // not match.
        failureLine_ = u"ポートオープン：失敗";
    }
}

void TransferJournal::SetOutcome(const std::u16string& outcome, const std::u16string& message) {
    outcome_ = outcome;
    outcomeMessage_ = message;
}

TransferRecord TransferJournal::Finish(int16_t result, bool cancelled, int16_t port, const std::u16string& versionLine) {
    if (watching_) RemoveTransferLogObserver(this);
    watching_ = false;

    TransferRecord r;
    r.time = started_;
    r.program = program_;
    r.kind = kind_;
    r.port = PortText(port);
    r.type = TypeName(CurrentType);
    r.version = versionLine;
    r.settingsFile = settingsFile_;
    r.backupFolder = backupFolder_;
    // Result 0 counts as success even when cancelled is set. Result 1 names the version mismatch.
    // Any other result uses the last failure line, or a broken-off message when none was seen.
    if (result == 0) {
        r.result = u"成功";
    } else if (cancelled) {
        r.result = u"中止";
        r.message = u"キャンセルされました";
    } else {
        r.result = u"失敗";
        if (result == 1)
            r.message = u"本体のバージョンが合いません";
        else if (!failureLine_.empty())
            r.message = failureLine_;
        else
            r.message = u"通信が途中で途切れました";
    }
    // An outcome from SetOutcome replaces both result and message, even over a failure or a
    // cancel.
    if (!outcome_.empty()) {
        r.result = outcome_;
        r.message = outcomeMessage_;
    }

    std::string error;
    // The record is returned even when the append fails.
    if (!AppendTransferRecord(r, &error)) WriteSysLogMsg(u"転送履歴を書き込めません: " + FromUtf8(error));
    return r;
}

}  // namespace du21r
