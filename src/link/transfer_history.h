// The transfer history: one line for every transfer made on this machine
// (write, read, restore, verify; the application and the command line) in
// "転送履歴.csv" beside the logs. The file is CSV in UTF-8 with a byte-order
// mark and a header line, so a spreadsheet opens it as it is; lines end with
// CR LF. Each line is appended under an exclusive lock in one write, so
// programs running at the same time never garble it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/transfer_log.h"
#include "support/local_clock.h"

namespace du21r {

inline constexpr char kTransferHistoryFileName[] = "転送履歴.csv";

enum class TransferKind { Write, Read, Restore, Verify };

// "書き込み", "読み込み", "復元", "照合".
std::u16string TransferKindText(TransferKind kind);

struct TransferRecord {
    LocalTime time;
    std::string program;          // "DU21R" or "du21r-cli"
    TransferKind kind = TransferKind::Write;
    std::string port;             // "COM1 (/dev/ttyUSB0)"; "" when no port was opened
    std::u16string type;          // "Ａタイプ" / "Ｄタイプ"
    std::u16string version;       // the device's version line
    std::string settingsFile;     // UTF-8 path, "" for none
    std::string backupFolder;     // UTF-8 path of the backup this transfer kept, "" for none
    std::u16string result;        // "成功", "失敗", "中止", "一致", "相違"
    std::u16string message;
};

// The folder of the files the programs write (SYSTEM.LOG and the others):
// the transfer history and the device backups live there too.
std::string RecordsFolder();

// RecordsFolder() + "/転送履歴.csv".
std::string TransferHistoryPath();

// The header line and one record as a CSV line (UTF-8, no line end). Fields
// holding a comma, a quote or a line break are quoted, quotes doubled.
std::string TransferHistoryHeader();
std::string FormatTransferRecord(const TransferRecord& record);

// Appends `record` to the history file (creating it with its header). False
// with the reason in `error` when the file cannot be written.
bool AppendTransferRecord(const TransferRecord& record, std::string* error = nullptr);

// The history's record lines without the header, oldest first; `last` > 0
// keeps only that many of the newest. False with a reason when the file
// exists but cannot be read; a missing file is an empty history.
bool ReadTransferHistory(std::vector<std::string>& lines, size_t last = 0, std::string* error = nullptr);

// The one-line summary the command line prints after a transfer.
std::string TransferSummaryLine(const TransferRecord& record);

// Gathers one transfer's history line: it watches the status lines while the
// transfer runs, so a failure is named by the line that told it.
class TransferJournal : private TransferLogObserver {
public:
    TransferJournal(std::string program, TransferKind kind);
    ~TransferJournal() override;
    TransferJournal(const TransferJournal&) = delete;
    TransferJournal& operator=(const TransferJournal&) = delete;

    TransferKind Kind() const { return kind_; }
    void SetKind(TransferKind kind) { kind_ = kind; }
    void SetSettingsFile(const std::string& path) { settingsFile_ = path; }
    void SetBackupFolder(const std::string& folder) { backupFolder_ = folder; }

    // The transfer starts: the time is taken and its status lines are watched.
    void Begin();
    // Replaces the result text and message the result would give (a verify's
    // "一致" or "相違"); Begin forgets it.
    void SetOutcome(const std::u16string& outcome, const std::u16string& message);
    // The transfer ended with `result` (0 done, 1 version refused, -1
    // otherwise) on `port` (0: none opened). The record is completed,
    // appended to the history and returned; a history that cannot be written
    // is noted in the system log and the record is still returned.
    TransferRecord Finish(int16_t result, bool cancelled, int16_t port, const std::u16string& versionLine);

private:
    void OnStatusLine(const std::u16string& line) override;

    std::string program_;
    TransferKind kind_;
    std::string settingsFile_;
    std::string backupFolder_;
    LocalTime started_{};
    bool watching_ = false;
    std::u16string failureLine_;
    std::u16string outcome_;
    std::u16string outcomeMessage_;
};

}  // namespace du21r
