/*
 * Tests the program's startup and end procedures. RunStartup is driven through a
 * RecordingStartupHost, whose actions vector records each host step in call order. Message boxes
 * are collected by a ScriptedPrompt, and the system log is read back from the program folder.
 * SetUp gives the shared globals AppEnding, CurrentFilePath and DeviceVersion values that a
 * successful startup must replace, so each test can see what RunStartup reset. The end tests feed
 * ConfirmSaveChanges answers from a queue in RecordingEnd. They check that the unload and
 * recent-file steps happen only on the paths that reach them.
 */
#include "core/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "support/app_paths.h"
#include "support/du_error.h"
#include "recording_startup_host.h"

namespace du21r {
namespace {

using test::ScriptedPrompt;
using test::Sjis;
using test::TempDir;

using RecordingHost = test::RecordingStartupHost;

// Each test gets a fresh TempDir as the program folder. The four files it needs are written once
// here, and a test removes one to make startup fail.
class StartupTest : public ::testing::Test {
protected:
    // The files hold one byte each, and the tests here need only that they exist.
    void SetUp() override {
        SetProgramFolder(dir.Path());
        for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
            TempDir::WriteBytes(dir.File(name), "x");
        }
        // AppEnding true, a leftover file path and version 123 are set so that a run that succeeds
        // can be seen clearing them. The first test expects false, "" and 300.
        AppEnding = true;
        CurrentFilePath = "/somewhere/old.ini";
        DeviceVersion = 123;
    }
    // The program folder is cleared so no later test sees the path of this TempDir once it is
    // deleted.
    void TearDown() override { SetProgramFolder(""); }

    // A failing ASSERT inside this void helper returns only from the helper, so the calling test
    // goes on after the failure is recorded.
    void Remove(const std::string& name) { ASSERT_EQ(::remove(dir.File(name).c_str()), 0); }

    // Returns the raw log bytes, and the tests compare them with Sjis-encoded text.
    std::string Log() const { return TempDir::ReadBytes(dir.File("SYSTEM.LOG")); }

    TempDir dir;
    ScriptedPrompt prompt;
    RecordingHost host;
};

// On the success path the tables are loaded ("codes") before the selection window is shown. The
// run ends back in the "normal" state with no message box.
TEST_F(StartupTest, AllFilesPresentShowsSelectionAfterLoadingTables) {
    EXPECT_EQ(RunStartup(host), StartupResult::Running);
    EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "codes", "select", "dontshow", "normal"}));
    EXPECT_FALSE(AppEnding);
    EXPECT_EQ(CurrentFilePath, "");
    EXPECT_EQ(DeviceVersion, 300);
    EXPECT_TRUE(prompt.boxes.empty());
    // The system log is created even when nothing went wrong.
    EXPECT_TRUE(FileExists(dir.File("SYSTEM.LOG")));
}

// A non-empty string from CheckReferenceData is the only thing this host changes. Startup must
// turn it into one warning box and one log line and still reach the selection window.
TEST_F(StartupTest, AnUnfitReferenceFileIsOneWarningAndALogLineAndStartUpGoesOn) {
    struct UnfitHost : RecordingHost {
        std::u16string CheckReferenceData() override {
            actions.push_back("check");
            return u"コード変換用ファイル /p/DEFAULT.CFG にメッセージのコード表がありません。";
        }
    } unfit;
    EXPECT_EQ(RunStartup(unfit), StartupResult::Running);
    // The "normal" and "busy" pair between "check" and "select" brackets the warning box, and
    // startup resumes busy afterwards.
    EXPECT_EQ(unfit.actions, (std::vector<std::string>{"busy", "codes", "check", "normal", "busy", "select",
                                                       "dontshow", "normal"}));
    EXPECT_FALSE(AppEnding);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, u"DU21R設定");
    EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Exclamation);
    // The box text is the returned message followed by two fixed lines, joined with CRLF.
    EXPECT_EQ(prompt.boxes[0].text,
              u"コード変換用ファイル /p/DEFAULT.CFG にメッセージのコード表がありません。\r\n"
              u"設定内容の確認ができないため、本体への設定データ転送はできません。\r\n再セットアップして下さい。");
    const std::string log = Log();
    // The log line starts with a space and ends with CRLF.
    EXPECT_NE(log.find(Sjis(" コード変換用ファイル /p/DEFAULT.CFG にメッセージのコード表がありません。\r\n")),
              std::string::npos);

    // A fit file: no box, no line.
    prompt.boxes.clear();
    // The run is repeated with the fixture's plain host, whose check the test expects to raise no
    // warning.
    EXPECT_EQ(RunStartup(host), StartupResult::Running);
    EXPECT_TRUE(prompt.boxes.empty());
}

// Twelve old lines are written, then DEFAULT.CFG is removed so startup fails and writes a line.
// The test expects line1 and line2 to be gone and line3 to remain, so the cut happens before the
// new line is added.
TEST_F(StartupTest, SystemLogIsCutBeforeAnythingIsLogged) {
    std::string old;
    for (int i = 1; i <= 12; ++i) old += "2004/01/01 00:00:00 line" + std::to_string(i) + "\r\n";
    TempDir::WriteBytes(dir.File("SYSTEM.LOG"), old);
    Remove("DEFAULT.CFG");
    EXPECT_EQ(RunStartup(host), StartupResult::Failed);
    const std::string log = Log();
    EXPECT_EQ(log.find("line2\r\n"), std::string::npos);
    EXPECT_NE(log.find("line3\r\n"), std::string::npos);
    EXPECT_NE(log.find(Sjis("設定ファイルが見つかりません。")), std::string::npos);
}

TEST_F(StartupTest, MissingReferenceDataEndsBeforeTheTables) {
    // A folder named DEFAULT.CFG must be refused exactly like a missing file.
    for (bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "folder" : "missing");
        TempDir fresh;
        // Each iteration builds its own program folder without DEFAULT.CFG, and the boxes are read
        // from local, the prompt made in this iteration.
        SetProgramFolder(fresh.Path());
        for (const char* name : {"Step1.bmp", "Step2.bmp", "Step3.bmp"}) TempDir::WriteBytes(fresh.File(name), "x");
        if (asFolder) ::mkdir(fresh.File("DEFAULT.CFG").c_str(), 0755);
        ScriptedPrompt local;
        RecordingHost h;
        // AppEnding starts false so the test can see RunStartup set it on failure.
        AppEnding = false;

        EXPECT_EQ(RunStartup(h), StartupResult::Failed);
        // Only "busy" and "normal" are recorded: startup stops before loading the tables.
        EXPECT_EQ(h.actions, (std::vector<std::string>{"busy", "normal"}));
        EXPECT_TRUE(AppEnding);
        ASSERT_EQ(local.boxes.size(), 1u);
        EXPECT_EQ(local.boxes[0].title, u"プログラム起動エラー");
        EXPECT_EQ(local.boxes[0].text, u"コード変換用ファイルが見つかりません。\r\n再セットアップして下さい。");
        EXPECT_EQ(local.boxes[0].buttons, PromptButtons::OK);
        EXPECT_EQ(local.boxes[0].icon, PromptIcon::None);

        const std::string log = TempDir::ReadBytes(fresh.File("SYSTEM.LOG"));
        // The log line begins with error number 0 and the message, followed by an opening
        // parenthesis. It ends with ")mdlMain.(0)" and CRLF.
        EXPECT_NE(log.find(Sjis("0:設定ファイルが見つかりません。(")), std::string::npos) << log;
        EXPECT_NE(log.find(")mdlMain.(0)\r\n"), std::string::npos) << log;
    }
}

TEST_F(StartupTest, AnyMissingStepPictureEndsAfterTheTables) {
    // All three pictures are tried, each missing and as a folder, giving six runs.
    for (int n = 1; n <= 3; ++n) {
        for (bool asFolder : {false, true}) {
            SCOPED_TRACE("Step" + std::to_string(n) + (asFolder ? " folder" : " missing"));
            TempDir fresh;
            SetProgramFolder(fresh.Path());
            for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
                TempDir::WriteBytes(fresh.File(name), "x");
            }
            const std::string spoilt = fresh.File("Step" + std::to_string(n) + ".bmp");
            ASSERT_EQ(::remove(spoilt.c_str()), 0);
            if (asFolder) ::mkdir(spoilt.c_str(), 0755);
            ScriptedPrompt local;
            RecordingHost h;

            EXPECT_EQ(RunStartup(h), StartupResult::Failed);
            // "codes" comes before the failure, so the pictures are checked only after the tables
            // are loaded.
            EXPECT_EQ(h.actions, (std::vector<std::string>{"busy", "codes", "normal"}));
            EXPECT_TRUE(AppEnding);
            ASSERT_EQ(local.boxes.size(), 1u);
            EXPECT_EQ(local.boxes[0].title, u"プログラム起動エラー");
            EXPECT_EQ(local.boxes[0].text, u"転送説明用ファイルが見つかりません。\r\n再セットアップして下さい。");
            const std::string log = TempDir::ReadBytes(fresh.File("SYSTEM.LOG"));
            EXPECT_NE(log.find(Sjis("0:転送説明用ファイルが見つかりません。(")), std::string::npos) << log;
        }
    }
}

// With both kinds of file missing, the reference-data check ends startup first. The picture
// message appears neither in a box nor in the log.
TEST_F(StartupTest, BothMissingShowsOnlyTheReferenceDataMessage) {
    Remove("DEFAULT.CFG");
    Remove("Step2.bmp");
    EXPECT_EQ(RunStartup(host), StartupResult::Failed);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, u"コード変換用ファイルが見つかりません。\r\n再セットアップして下さい。");
    EXPECT_EQ(Log().find(Sjis("転送説明用")), std::string::npos);
}

TEST_F(StartupTest, FailingCodeTablesAreLoggedAndStartUpGoesOn) {
    class ThrowingHost : public RecordingHost {
    public:
        void LoadCodeTables() override {
            RecordingHost::LoadCodeTables();
            // The base call comes first so "codes" is recorded before the error is raised.
            RaiseObjectError("CStringList.Add", u"Duplicate Error");
        }
    } throwing;
    // The raised error does not stop startup: it is logged under kObjectErrorNumber with its text,
    // and no box is shown.
    EXPECT_EQ(RunStartup(throwing), StartupResult::Running);
    EXPECT_EQ(throwing.actions, (std::vector<std::string>{"busy", "codes", "select", "dontshow", "normal"}));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_NE(Log().find(std::to_string(kObjectErrorNumber) + ":Duplicate Error("), std::string::npos) << Log();
    EXPECT_NE(Log().find(")mdlMain.(0)"), std::string::npos);
}

// StepPicturePath(n) names Step<n>.bmp in the program folder set by SetUp.
TEST_F(StartupTest, StepPicturePathsLieInTheProgramFolder) {
    EXPECT_EQ(StepPicturePath(1), dir.File("Step1.bmp"));
    EXPECT_EQ(StepPicturePath(3), dir.File("Step3.bmp"));
}

// ConfirmSaveChanges answers come from the queue in order. Once the queue is empty every call
// answers 0, which the tests treat as go on, while -1 cancels.
class RecordingEnd : public EndHost {
public:
    std::deque<int16_t> answers;
    std::vector<std::string> actions;
    int16_t ConfirmSaveChanges() override {
        actions.push_back("confirm");
        int16_t a = answers.empty() ? 0 : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
    void UnloadHiddenLogWindow() override { actions.push_back("unload"); }
    void SaveRecentFiles() override { actions.push_back("recent"); }
};

// After EndCommand has set AppEnding, a close request by code does not ask again. The three
// actions are the total over both calls.
TEST(EndProcedureTest, EndCommandThenCloseAsksOnce) {
    AppEnding = false;
    RecordingEnd host;
    ASSERT_TRUE(EndCommand(host));
    EXPECT_TRUE(AppEnding);
    EXPECT_FALSE(MainWindowCloseRequest(host, kCloseByCode));
    EXPECT_EQ(host.actions, (std::vector<std::string>{"confirm", "unload", "recent"}));
    // AppEnding is a global, so it is put back for the tests that follow.
    AppEnding = false;
}

// A cancelled question leaves AppEnding false and skips both the unload and the recent-file save.
TEST(EndProcedureTest, CancelledEndCommandKeepsRunning) {
    AppEnding = false;
    RecordingEnd host;
    host.answers = {-1};
    EXPECT_FALSE(EndCommand(host));
    EXPECT_FALSE(AppEnding);
    EXPECT_EQ(host.actions, std::vector<std::string>{"confirm"});
}

// A close from the frame unloads the hidden log window before saving recent files, while a close
// by code only saves them. Answer -1 cancels with just the question asked. In no case does the
// close request set AppEnding.
TEST(EndProcedureTest, CloseRequestByReason) {
    struct Case {
        int reason;
        int16_t answer;
        bool cancelled;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases{
        {kCloseFromFrame, 0, false, {"confirm", "unload", "recent"}},
        {kCloseFromFrame, -1, true, {"confirm"}},
        {kCloseByCode, 0, false, {"confirm", "recent"}},
        {kCloseByCode, -1, true, {"confirm"}},
    };
    for (const Case& c : cases) {
        AppEnding = false;
        RecordingEnd host;
        host.answers = {c.answer};
        EXPECT_EQ(MainWindowCloseRequest(host, c.reason), c.cancelled);
        EXPECT_EQ(host.actions, c.actions);
        EXPECT_FALSE(AppEnding);
    }
}

// OtherType swaps A and D, and the caption names the type being switched to, written with a
// full-width letter.
TEST(EndProcedureTest, ChangeTypeNamesTheOtherType) {
    EXPECT_EQ(OtherType(kTypeA), kTypeD);
    EXPECT_EQ(OtherType(kTypeD), kTypeA);
    EXPECT_EQ(ChangeTypeCaption(kTypeA), u"Ｄタイプの設定");
    EXPECT_EQ(ChangeTypeCaption(kTypeD), u"Ａタイプの設定");
}

// With a Japanese font present nothing is shown. Without one, a single OK box appears with the
// Japanese text first and the English text after it.
TEST(JapaneseFontTest, OneBilingualBoxNamingThePackageOnlyWhenMissing) {
    ScriptedPrompt prompt;
    WarnIfNoJapaneseFont(true);
    EXPECT_TRUE(prompt.boxes.empty());
    WarnIfNoJapaneseFont(false);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    const test::AskedBox& box = prompt.boxes[0];
    EXPECT_EQ(box.buttons, PromptButtons::OK);
    EXPECT_EQ(box.icon, PromptIcon::Exclamation);
    EXPECT_EQ(box.title, u"DU21R");  // readable without a Japanese font
    EXPECT_EQ(box.text, MissingJapaneseFontText());
    // Both languages, each naming the package.
    const std::u16string english = u"No Japanese font is installed";
    // split is where the English text starts. The Japanese part is taken from before it and the
    // install command from after it.
    const size_t split = box.text.find(english);
    ASSERT_NE(split, std::u16string::npos);
    EXPECT_NE(box.text.substr(0, split).find(u"日本語のフォント"), std::u16string::npos);
    EXPECT_NE(box.text.substr(0, split).find(u"fonts-noto-cjk"), std::u16string::npos);
    EXPECT_NE(box.text.substr(split).find(u"sudo apt-get install fonts-noto-cjk"), std::u16string::npos);
}

}  // namespace
}  // namespace du21r
