// The transfer history: CSV lines, the header, the lock against concurrent
// writers, and what the journal of a transfer records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/transfer_history.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Adds nothing of its own; every test here relies on LinkTest's setup.
class TransferHistoryTest : public LinkTest {};

// Each field is picked to hit a CSV rule. The settings file holds a comma, so it must be quoted.
// The backup folder is empty, so its field is empty between two commas. The message holds quotes,
// which must be doubled inside a quoted field.
TransferRecord Sample() {
    TransferRecord r;
    r.time = LocalTime{2004, 5, 10, 14, 32, 5};
    r.program = "du21r-cli";
    r.kind = TransferKind::Write;
    r.port = "COM1 (/dev/ttyUSB0)";
    r.type = u"Ａタイプ";
    r.version = u"300/300";
    r.settingsFile = "/home/a/ビル1,2.ini";
    r.backupFolder = "";
    r.result = u"失敗";
    r.message = u"say \"no\"";
    return r;
}

TEST_F(TransferHistoryTest, LinesAreCsvWithAHeaderAndQuotedFields) {
    // Fields come in this order: time, program, kind (Write is written as 書き込み), port, type,
    // version, settings file, backup folder, result, message. A field is quoted only when it holds
    // a comma or a quote; the port, with its spaces and parentheses, stays bare.
    EXPECT_EQ(FormatTransferRecord(Sample()),
              "2004/05/10 14:32:05,du21r-cli,書き込み,COM1 (/dev/ttyUSB0),Ａタイプ,300/300,"
              "\"/home/a/ビル1,2.ini\",,失敗,\"say \"\"no\"\"\"");
    ASSERT_TRUE(AppendTransferRecord(Sample()));
    TransferRecord second = Sample();
    second.kind = TransferKind::Verify;
    // A CR LF inside the message must not split the record: reading back still yields exactly two
    // lines.
    second.message = u"two\r\nlines";
    ASSERT_TRUE(AppendTransferRecord(second));
    const std::string file = TempDir::ReadBytes(TransferHistoryPath());
    // rfind at position 0 is a starts-with check. The file must open with the UTF-8 byte order
    // mark, the header and CR LF, ahead of the first record.
    EXPECT_EQ(file.rfind("\xEF\xBB\xBF" + TransferHistoryHeader() + "\r\n", 0), 0u);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTransferHistory(lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], FormatTransferRecord(Sample()));
    EXPECT_EQ(lines[1], FormatTransferRecord(second));
    // With 1 as the second argument only the second of the two records comes back, and the vector
    // is replaced rather than added to.
    ASSERT_TRUE(ReadTransferHistory(lines, 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], FormatTransferRecord(second));
}

// Four forked processes append 200 records each at the same time. The file must end with exactly
// 800 whole lines and a single header.
TEST_F(TransferHistoryTest, ConcurrentWritersNeverGarbleTheFile) {
    constexpr int kWriters = 4;
    constexpr int kEach = 200;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            TransferRecord r = Sample();
            // 300 katakana plus a digit naming the writer make every line long. The message holds
            // no comma or quote, so it stays the unquoted last field.
            r.message = std::u16string(300, u'ア') + static_cast<char16_t>(u'0' + w);
            for (int i = 0; i < kEach; ++i)
                if (!AppendTransferRecord(r)) _exit(1);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTransferHistory(lines));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kEach));
    for (const auto& l : lines) {
        TransferRecord r = Sample();
        // The record is rebuilt from the line's last field and formatted again. A line torn or
        // mixed by two writers would not format back to itself.
        r.message = FromUtf8(l.substr(l.rfind(',') + 1));
        EXPECT_EQ(l, FormatTransferRecord(r));
    }
    const std::string file = TempDir::ReadBytes(TransferHistoryPath());
    // find and rfind agree only when the header text occurs once, so no writer added a second
    // header.
    EXPECT_EQ(file.find(TransferHistoryHeader()), file.rfind(TransferHistoryHeader())) << "one header";
}

TEST_F(TransferHistoryTest, TheJournalNamesAFailureByItsStatusLine) {
    struct Case {
        std::vector<std::pair<std::u16string, std::u16string>> lines;
        int16_t result;
        bool cancelled;
        std::u16string outcome;
        std::u16string message;
    };
    // Each case gives the status lines shown during the transfer, the result code and cancel flag
    // passed to Finish, and the expected outcome and message. A failure takes its message from the
    // error or verify line, or joins the port-open title with the 結果 comment. With no line it
    // falls back to a fixed text. Result 1 gives the version text, and a cancel gives 中止.
    const Case cases[] = {
        {{{u"受信", u"C2A"}}, 0, false, u"成功", u""},
        {{{u"エラー", u"Ｄタイプの接続"}}, -1, false, u"失敗", u"エラー：Ｄタイプの接続"},
        {{{u"ポートオープン", u"1"}, {u"結果", u"失敗"}}, -1, false, u"失敗", u"ポートオープン：失敗"},
        {{{u"照合", u"エラー"}}, -1, false, u"失敗", u"照合：エラー"},
        {{}, -1, false, u"失敗", u"通信が途中で途切れました"},
        {{}, 1, false, u"失敗", u"本体のバージョンが合いません"},
        {{}, -1, true, u"中止", u"キャンセルされました"},
    };
    for (const auto& c : cases) {
        // A fresh journal per case, for program DU21R and a read, which sees the status lines
        // shown between Begin and Finish.
        TransferJournal journal("DU21R", TransferKind::Read);
        journal.SetSettingsFile("a.ini");
        journal.Begin();
        for (const auto& [title, comment] : c.lines) G_viewComuniStatus(title, comment);
        const TransferRecord r = journal.Finish(c.result, c.cancelled, 0, u"300/300");
        EXPECT_EQ(r.result, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.program, "DU21R");
        EXPECT_EQ(r.settingsFile, "a.ini");
        // No port was given to the journal, so the port field stays empty.
        EXPECT_EQ(r.port, "");
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTransferHistory(lines));
    // Finish also appends each record to the history: one line per case.
    EXPECT_EQ(lines.size(), std::size(cases));
    // The time equals the one Sample sets, so it comes from the fixture's clock. A read is written
    // 読み込み, and the empty port and backup fields stay empty.
    EXPECT_NE(lines[0].find("2004/05/10 14:32:05,DU21R,読み込み,,Ａタイプ,300/300,a.ini,,成功,"), std::string::npos)
        << lines[0];
}

TEST_F(TransferHistoryTest, AHistoryThatCannotBeWrittenSaysWhy) {
    ASSERT_EQ(mkdir(TransferHistoryPath().c_str(), 0755), 0);  // a folder where the file belongs
    std::string error;
    // Both the append and the read fail while a folder sits at the path, and the error text names
    // the path.
    EXPECT_FALSE(AppendTransferRecord(Sample(), &error));
    EXPECT_NE(error.find(TransferHistoryPath()), std::string::npos);
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadTransferHistory(lines, 0, &error));
}

}  // namespace
}  // namespace du21r::test
