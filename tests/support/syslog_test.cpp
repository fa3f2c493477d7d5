/*
 * Tests the system log in SYSTEM.LOG under the program folder. InitSysLog cuts the file to its
 * last kSysLogKeptLines lines and loads them into the 1-based SysLogLines. WriteSysLogMsg appends
 * time-stamped CP932 lines, and ShowErrMsg and LogErrMsg format error lines. The tests also cover
 * the last-API-error globals, the errno-to-Windows-code mapping, and the boxes shown when the log
 * cannot be written. The fixture points the program folder at a fresh temporary folder, fixes the
 * clock and clears the last error, and TearDown undoes all three so this global state does not
 * leak into other tests. Message boxes are captured by test::ScriptedPrompt.
 */
#include "support/syslog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "text/cp932.h"
#include "support/app_paths.h"
#include "support/local_clock.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

class SysLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProgramFolder(dir.Path());
        // Every stamp in the expected logs below comes from this fixed time, 2004/06/01 10:15:07.
        SetLocalTimeSource([] { return LocalTime{2004, 6, 1, 10, 15, 7}; });
        SetLastApiError(0);
    }
    void TearDown() override {
        SetLocalTimeSource({});
        SetProgramFolder("");
        SetLastApiError(0);
    }
    // Reads raw bytes, so the CP932 encoding and the CR LF line ends are compared exactly.
    std::string Log() const { return TempDir::ReadBytes(dir.File("SYSTEM.LOG")); }

    TempDir dir;
    test::ScriptedPrompt prompt;
};

// Builds "line N" CR LF for N from `from` to `to`. When from > to the result is "", e.g.
// NumberedLines(1, 0).
std::string NumberedLines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

TEST_F(SysLogTest, InitKeepsTheLastTenLines) {
    struct Case {
        int lines;  // -1: no log file
        int firstKept;
    } cases[] = {{25, 16}, {10, 1}, {11, 2}, {3, 1}, {0, 1}, {-1, 1}};
    for (const auto& c : cases) {
        ::unlink(dir.File("SYSTEM.LOG").c_str());
        if (c.lines >= 0) TempDir::WriteBytes(dir.File("SYSTEM.LOG"), NumberedLines(1, c.lines));
        InitSysLog();
        // The expected count is last - firstKept + 1, e.g. 25 - 16 + 1 = 10. For an empty or
        // missing file it is 0 - 1 + 1 = 0.
        int last = c.lines < 0 ? 0 : c.lines;
        EXPECT_EQ(Log(), NumberedLines(c.firstKept, last)) << c.lines;
        ASSERT_EQ(SysLogLineCount, last - c.firstKept + 1) << c.lines;
        // SysLogLines is indexed from 1, so slot i holds line firstKept + i - 1.
        for (int i = 1; i <= SysLogLineCount; ++i)
            EXPECT_EQ(SysLogLines[i], FromUtf8("line " + std::to_string(c.firstKept + i - 1)));
        // Slots past the count must be empty, so a short log loaded after a longer one leaves no
        // stale lines behind.
        for (int i = SysLogLineCount + 1; i <= kSysLogKeptLines; ++i) EXPECT_TRUE(SysLogLines[i].empty());
    }
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SysLogTest, InitKeepsLineBytesAndReadsAnyLineEnd) {
    // A last line without an end, bare LF and bare CR ends, an empty line, a
    // Japanese line and a damaged byte: all kept as they were, ended by CR LF.
    std::string bytes = Sjis("一行目") + "\nb\r\rc\x81\r\nlast";
    TempDir::WriteBytes(dir.File("SYSTEM.LOG"), bytes);
    InitSysLog();
    // Bare LF and bare CR each end a line, so "\r\r" yields b and then an empty line. The damaged
    // byte 0x81 is written back to the file unchanged, yet it reads as U+FFFD in memory (see slot
    // 4).
    EXPECT_EQ(Log(), Sjis("一行目") + "\r\nb\r\n\r\nc\x81\r\nlast\r\n");
    ASSERT_EQ(SysLogLineCount, 5);
    EXPECT_EQ(SysLogLines[1], u"一行目");
    EXPECT_EQ(SysLogLines[3], u"");
    EXPECT_EQ(SysLogLines[4], u"c\uFFFD");
    EXPECT_EQ(SysLogLines[5], u"last");
}

TEST_F(SysLogTest, WriteSysLogMsgAppendsStampedLines) {
    WriteSysLogMsg(u"ポート監視開始");
    // The clock changes between the two writes, so each line carries the time of its own write.
    SetLocalTimeSource([] { return LocalTime{2024, 12, 31, 23, 59, 58}; });
    WriteSysLogMsg(u"");
    // An empty message still gets its stamp and the space after it.
    EXPECT_EQ(Log(), Sjis("2004/06/01 10:15:07 ポート監視開始\r\n") + "2024/12/31 23:59:58 \r\n");
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SysLogTest, UnrepresentableCharactersAreWrittenAsTheirCodePoints) {
    WriteSysLogMsg(u"a€b\U0001F600c\xD800");
    // A character without a CP932 code is written as <U+hex>. The surrogate pair becomes one code
    // point, 1F600, and the lone surrogate D800 is written as itself.
    EXPECT_EQ(Log(), "2004/06/01 10:15:07 a<U+20AC>b<U+1F600>c<U+D800>\r\n");
}

TEST_F(SysLogTest, ShowErrMsgLogsThenShowsAWarning) {
    // The line format is code:text(yyyy/mm/dd hh:mm)where(line). The inner stamp stops at minutes,
    // while the log stamp in front has seconds. The box text is the line without the log stamp.
    ShowErrMsg(6, u"内部ファイル識別子が正しくありません。", u"G_CheckComm()のCloseHandle()", 0);
    const std::string text =
        "6:内部ファイル識別子が正しくありません。(2004/06/01 10:15)G_CheckComm()のCloseHandle()(0)";
    EXPECT_EQ(Log(), Sjis("2004/06/01 10:15:07 " + text + "\r\n"));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::OK);
    EXPECT_EQ(prompt.boxes[0].title, u"DU21R設定");
    EXPECT_EQ(prompt.boxes[0].text, FromUtf8(text));
}

TEST_F(SysLogTest, LogErrMsgOnlyLogs) {
    // Negative codes are printed with their sign. LogErrMsg writes the same line format as
    // ShowErrMsg but shows no box.
    LogErrMsg(-2147221503, u"Index Error", std::string("mdlMain."), 120);
    EXPECT_EQ(Log(), "2004/06/01 10:15:07 -2147221503:Index Error(2004/06/01 10:15)mdlMain.(120)\r\n");
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SysLogTest, GetApiErrorReadsTheLastCodeAndItsText) {
    struct Case {
        int32_t code;
        std::u16string text;
    } cases[] = {
        {0, u""},
        {5, u"アクセスは拒否されました。"},
        {8, u""},
        {1117, u"I/Oデバイス エラーのため要求を実行できませんでした。"},
    };
    // GetApiError copies the current code into LastApiError and looks up its text. Codes 0 and 8
    // have no table entry, so their text is empty.
    for (const auto& c : cases) {
        SetLastApiError(c.code);
        GetApiError();
        EXPECT_EQ(LastApiError, c.code);
        EXPECT_EQ(LastApiErrorText, c.text);
    }
    // A code without a text still gives a log line, with nothing between ":" and "(".
    SetLastApiError(8);
    GetApiError();
    ShowErrMsg(LastApiError, LastApiErrorText, u"G_CommOpen()のCreateFile()", 3);
    EXPECT_EQ(Log(), Sjis("2004/06/01 10:15:07 8:(2004/06/01 10:15)G_CommOpen()のCreateFile()(3)\r\n"));
}

TEST_F(SysLogTest, ErrnoValuesMapToWindowsCodesOfTheSameMeaning) {
    struct Case {
        int err;
        int32_t code;
    } cases[] = {
        {0, 0},      {ENOENT, 2},  {EACCES, 5},   {EPERM, 5},     {EBADF, 6},      {EINVAL, 87},
        {EIO, 1117}, {EBUSY, 170}, {EAGAIN, 170}, {ENODEV, 2},    {ENXIO, 2},      {ENOSPC, 112},
        {ENOTTY, 1}, {EPIPE, 109}, {EINTR, 995},  {ENOTDIR, 267}, {EHOSTDOWN, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsErrorFromErrno(c.err), c.code) << c.err;
        // SetLastApiErrorFromErrno stores the mapped code, so ReadLastApiError returns the Windows
        // code, not the errno value.
        SetLastApiErrorFromErrno(c.err);
        EXPECT_EQ(ReadLastApiError(), c.code) << c.err;
    }
}

TEST_F(SysLogTest, AFailedWriteShowsTheErrorBoxAndLogsNothing) {
    // Running as root defeats read-only permissions, so the log path is made a
    // folder (writing fails with "access denied") or sits in a missing folder.
    ASSERT_EQ(::mkdir(dir.File("SYSTEM.LOG").c_str(), 0755), 0);
    WriteSysLogMsg(u"x");
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, u"ｴﾗｰ");
    EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::OK);
    // The failure box shows the mapped code and its text, then the function name in parentheses.
    // Nothing reaches the log.
    EXPECT_EQ(prompt.boxes[0].text, u"5:アクセスは拒否されました。 (WriteSysLogMsg)");

    // Loading from the same unwritable path shows the same box and loads zero lines.
    InitSysLog();
    ASSERT_EQ(prompt.boxes.size(), 2u);
    EXPECT_EQ(prompt.boxes[1].text, u"5:アクセスは拒否されました。 (WriteSysLogMsg)");
    EXPECT_EQ(SysLogLineCount, 0);

    // Pointing the program folder into a folder that does not exist makes the write fail with
    // ENOENT, which maps to code 2.
    SetProgramFolder(dir.File("missing"));
    ShowErrMsg(1, u"関数が正しくありません。", u"mdlMain.", 0);
    ASSERT_EQ(prompt.boxes.size(), 4u);  // the failure box, then the warning itself
    EXPECT_EQ(prompt.boxes[2].title, u"ｴﾗｰ");
    EXPECT_EQ(prompt.boxes[2].text,
              u"2:システムは指定されたファイルを見つけることができません。 (WriteSysLogMsg)");
    EXPECT_EQ(prompt.boxes[3].title, u"DU21R設定");
    struct stat st {};
    // The failed write must not have created the missing folder.
    EXPECT_NE(::stat(dir.File("missing").c_str(), &st), 0);
}

}  // namespace
}  // namespace du21r
