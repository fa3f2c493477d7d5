// The file commands of the main window: the unsaved-changes question, new,
// open, save, save as, the recent files and the change of device type.
#include "editor/file_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <optional>
#include <utility>

#include "common/scripted_prompt.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "core/cls_ini.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

using test::ScriptedPrompt;
using test::TempDir;

// Records what the commands ask of the window; NewSettings does what the window does.
class FakeView : public FileCommandView {
  public:
    // This mirrors the window. Settings are reset and copied into SavedSettings, so they count as
    // unchanged, and the title is refreshed with the cleared path.
    void NewSettings() override {
        ++newSettings;
        ResetSettings(Settings);
        SavedSettings = Settings;
        CurrentFilePath.clear();
        UpdateTitle();
    }
    void ShowSettings() override { ++shown; }
    // Each title refresh records the path it would show, so a test can read which file the title
    // named last.
    void UpdateTitle() override { titles.push_back(CurrentFilePath); }
    void RebuildRecentMenu() override { ++menuBuilt; }

    // These counters let tests prove that a command stopped before reaching the view.
    int newSettings = 0, shown = 0, menuBuilt = 0;
    std::vector<std::string> titles;
};

const std::u16string kYesNoCancelQuestion = u"設定内容の変更があります。\r\n現在の設定を保存しますか？";

// Each test starts with the shipped DEFAULT.CFG in a TempDir as the program folder, with type A,
// no file, and Settings equal to SavedSettings.
class FileCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(DU21R_SOURCE_DATA_DIR) + "/DEFAULT.CFG",
                                   dir_.File("DEFAULT.CFG"));
        SetProgramFolder(dir_.Path());
        CurrentType = kTypeA;
        CurrentFilePath.clear();
        ResetSettings(Settings);
        SavedSettings = Settings;
    }
    void TearDown() override {
        CurrentType = kTypeNone;
        CurrentFilePath.clear();
        SetProgramFolder("");
    }

    // A settings file of the given type holding one recognisable change.
    std::string MakeSettingsFile(const std::string& name, int16_t type, const std::u16string& telNum) {
        // EXPECT_TRUE does not end the helper, so the path is returned even when writing fails.
        EXPECT_TRUE(test::WriteVoiceSettingsFile(dir_.File(name), type, telNum));
        return dir_.File(name);
    }

    // A change from the reset state, so IsSettingsChanged becomes true.
    void MakeChange() { Settings.TelNum[2] = u"0123"; }

    TempDir dir_;
    ScriptedPrompt prompt_;
    FakeView view_;
    // Members are built in declaration order, so view_ exists before commands_ is given it.
    FileCommands commands_{view_};
};

// With nothing changed, 0 is returned without asking.
TEST_F(FileCommandsTest, NoQuestionWithoutChanges) {
    EXPECT_EQ(commands_.ConfirmSaveChanges(), 0);
    EXPECT_TRUE(prompt_.boxes.empty());
}

// No answers 0 and Cancel answers -1. Neither one saves, so the settings stay changed.
TEST_F(FileCommandsTest, QuestionAnswers) {
    MakeChange();
    prompt_.answers = {PromptAnswer::No, PromptAnswer::Cancel};
    EXPECT_EQ(commands_.ConfirmSaveChanges(), 0);
    EXPECT_EQ(commands_.ConfirmSaveChanges(), -1);
    ASSERT_EQ(prompt_.boxes.size(), 2u);
    EXPECT_EQ(prompt_.boxes[0].text, kYesNoCancelQuestion);
    EXPECT_EQ(prompt_.boxes[0].title, u"設定内容の保存");
    EXPECT_EQ(prompt_.boxes[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompt_.boxes[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(IsSettingsChanged());
}

// Yes opens the save-as dialog, saves, and returns 1. The file becomes current, joins the recent
// list and is shown in the title.
TEST_F(FileCommandsTest, YesSavesUnderTheChosenName) {
    MakeChange();
    prompt_.answers = {PromptAnswer::Yes};
    prompt_.files = {dir_.File("a.ini")};
    EXPECT_EQ(commands_.ConfirmSaveChanges(), 1);
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(CurrentFilePath, dir_.File("a.ini"));
    EXPECT_TRUE(FileExists(dir_.File("a.ini")));
    ASSERT_EQ(prompt_.dialogs.size(), 1u);
    EXPECT_EQ(prompt_.dialogs[0].title, u"名前をつけて保存");
    EXPECT_EQ(prompt_.dialogs[0].filter, u"設定ファイル (*.INI)|*.INI");
    EXPECT_EQ(prompt_.dialogs[0].defaultExt, u"*.INI");
    EXPECT_EQ(commands_.RecentFiles().Count(), 1);
    EXPECT_EQ(view_.titles.back(), dir_.File("a.ini"));
}

// Three ways a chosen save can fail to happen are tried against the question and against each of
// four commands that would replace the edits. In every run the edits, the type and the untitled
// state must survive, and only the save dialog may appear.
TEST_F(FileCommandsTest, ChosenSaveThatDoesNotHappenKeepsTheEditsAndAbandonsTheCommand) {
    const std::string other = MakeSettingsFile("other.ini", kTypeA, u"0311112222");
    const std::string existing = MakeSettingsFile("existing.ini", kTypeA, u"0322223333");
    struct Case {
        const char* what;
        std::optional<std::string> chosen;  // what the save dialog returns
        std::deque<PromptAnswer> answers;   // the unsaved-changes question, then the writer's
    };
    const Case cases[] = {
        {"dialog cancelled", std::nullopt, {PromptAnswer::Yes}},
        {"overwrite declined", existing, {PromptAnswer::Yes, PromptAnswer::No}},
        {"save failed", dir_.File("no-such-folder/x.ini"), {PromptAnswer::Yes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeChange();
        // This snapshot is compared after each command to prove nothing was replaced.
        const DeviceSettings edited = Settings;
        // The question itself, then each command that would drop the edits.
        for (int command = 0; command < 5; ++command) {
            prompt_.boxes.clear();
            prompt_.dialogs.clear();
            // Each run uses up its answers and files, so both are queued again. other is second so
            // an open that wrongly went on would have a file to load.
            prompt_.answers = c.answers;
            prompt_.files = {c.chosen, other};
            // Commands 1 to 3 return nothing, so wentOn stays false for them and the state checks
            // decide.
            bool wentOn = false;
            switch (command) {
                case 0: wentOn = commands_.ConfirmSaveChanges() != -1; break;
                case 1: commands_.OpenConfigFile(); break;
                case 2: commands_.NewConfigFile(); break;
                case 3: commands_.ChangeType(); break;
                case 4: wentOn = commands_.ReadTransFile(); break;
            }
            EXPECT_FALSE(wentOn) << command;
            EXPECT_EQ(Settings, edited) << command;
            EXPECT_TRUE(IsSettingsChanged()) << command;
            EXPECT_EQ(CurrentType, kTypeA) << command;
            EXPECT_EQ(CurrentFilePath, "") << command;
            ASSERT_EQ(prompt_.dialogs.size(), 1u) << command;  // the save dialog only, no open dialog
            EXPECT_EQ(prompt_.dialogs[0].title, u"名前をつけて保存");
        }
        EXPECT_EQ(view_.newSettings, 0);
        EXPECT_EQ(view_.shown, 0);
    }
}

// Yes saves to kept.ini and the open then goes on to other. Reopening kept.ini afterwards shows
// the edit was written.
TEST_F(FileCommandsTest, ChosenSaveThatHappensLetsTheCommandGoOn) {
    const std::string other = MakeSettingsFile("other.ini", kTypeA, u"0311112222");
    MakeChange();
    prompt_.answers = {PromptAnswer::Yes};
    prompt_.files = {dir_.File("kept.ini"), other};
    commands_.OpenConfigFile();
    EXPECT_EQ(CurrentFilePath, other);
    EXPECT_EQ(Settings.TelNum[1], u"0311112222");
    ASSERT_TRUE(FileExists(dir_.File("kept.ini")));
    ASSERT_TRUE(commands_.OpenSettingsFile(dir_.File("kept.ini")));
    EXPECT_EQ(Settings.TelNum[2], u"0123");  // the edits are in the file
    ASSERT_EQ(prompt_.dialogs.size(), 2u);
    EXPECT_EQ(prompt_.dialogs[1].title, u"ﾌｧｲﾙを開く");
    EXPECT_TRUE(prompt_.dialogs[1].fileMustExist);
    EXPECT_EQ(view_.shown, 1);
}

// Once f is open, the save-as dialog starts at f. The second Yes answers the writer's replace
// question.
TEST_F(FileCommandsTest, SaveDialogStartsAtTheCurrentFile) {
    const std::string f = MakeSettingsFile("f.ini", kTypeA, u"0311112222");
    ASSERT_TRUE(commands_.OpenSettingsFile(f));
    MakeChange();
    prompt_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};  // save, then replace f
    prompt_.files = {f};
    EXPECT_EQ(commands_.ConfirmSaveChanges(), 1);
    ASSERT_EQ(prompt_.dialogs.size(), 1u);
    EXPECT_EQ(prompt_.dialogs[0].initialPath, f);
    EXPECT_FALSE(IsSettingsChanged());
}

// ReadTransFile returns true when the read may go on. It does so with no question, after No, and
// after a save, but returns false on Cancel.
TEST_F(FileCommandsTest, ReadFromTheDeviceAsksFirst) {
    EXPECT_TRUE(commands_.ReadTransFile());  // nothing changed: no question
    EXPECT_TRUE(prompt_.boxes.empty());
    MakeChange();
    prompt_.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(commands_.ReadTransFile());
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].text, kYesNoCancelQuestion);
    EXPECT_EQ(Settings.TelNum[2], u"0123");
    prompt_.answers = {PromptAnswer::No};
    EXPECT_TRUE(commands_.ReadTransFile());
    prompt_.answers = {PromptAnswer::Yes};
    prompt_.files = {dir_.File("before-read.ini")};
    EXPECT_TRUE(commands_.ReadTransFile());
    EXPECT_TRUE(FileExists(dir_.File("before-read.ini")));
    EXPECT_FALSE(IsSettingsChanged());
}

// Cancel ends both commands before the open dialog or the new settings. The two boxes are the two
// questions.
TEST_F(FileCommandsTest, CancelStopsTheCommand) {
    const std::string other = MakeSettingsFile("other.ini", kTypeA, u"0311112222");
    MakeChange();
    prompt_.answers = {PromptAnswer::Cancel, PromptAnswer::Cancel};
    prompt_.files = {other};
    commands_.OpenConfigFile();
    EXPECT_TRUE(prompt_.dialogs.empty());
    EXPECT_EQ(Settings.TelNum[2], u"0123");
    commands_.NewConfigFile();
    EXPECT_EQ(view_.newSettings, 0);
    EXPECT_EQ(prompt_.boxes.size(), 2u);
}

// The type stored in the file replaces CurrentType. The file becomes current, is shown in the
// title and is first in the recent list.
TEST_F(FileCommandsTest, OpeningADTypeFileSwitchesTheType) {
    const std::string d = MakeSettingsFile("d.ini", kTypeD, u"09011112222");
    ASSERT_TRUE(commands_.OpenSettingsFile(d));
    EXPECT_EQ(CurrentType, kTypeD);
    EXPECT_EQ(CurrentFilePath, d);
    EXPECT_EQ(view_.titles.back(), d);
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(ToUtf8(commands_.RecentFiles().Strings(0)), d);
}

// Five files that cannot be opened: a folder, binary bytes, another section, a 3 MiB file and a
// missing file. Each must leave the unsaved edit, type, current file, title and recent list as
// they were.
TEST_F(FileCommandsTest, FilesThatAreNotSettingsLeaveEverythingAsItWas) {
    std::filesystem::create_directory(dir_.File("folder.ini"));
    // The length is given so the embedded NUL bytes stay in the string.
    TempDir::WriteBytes(dir_.File("binary.ini"), std::string("\x00\xff\xfe\x81\x00garbage", 12));
    TempDir::WriteBytes(dir_.File("other.ini"), "[Other]\r\nkey=value\r\n");
    TempDir::WriteBytes(dir_.File("huge.ini"), std::string(3 * 1024 * 1024, 'x'));
    const std::string current = MakeSettingsFile("current.ini", kTypeA, u"0300000000");
    ASSERT_TRUE(commands_.OpenSettingsFile(current));
    Settings.TelNum[3] = u"unsaved";
    const DeviceSettings before = Settings;
    const size_t titleCount = view_.titles.size();
    // The reason after the failure line; none where the reader has shown its own message.
    const std::pair<std::string, std::u16string> files[] = {
        {"folder.ini", u"\r\nファイルが見つかりません。"},
        {"binary.ini", u""},
        {"other.ini", u""},
        {"huge.ini", u""},
        {"vanished.ini", u"\r\nファイルが見つかりません。"},
    };
    for (const auto& [name, reason] : files) {
        SCOPED_TRACE(name);
        prompt_.boxes.clear();
        // No answers the question raised by the unsaved TelNum[3] edit.
        prompt_.answers = {PromptAnswer::No};  // the unsaved-changes question
        prompt_.files = {dir_.File(name)};
        commands_.OpenConfigFile();
        EXPECT_EQ(Settings, before);
        EXPECT_EQ(CurrentType, kTypeA);
        EXPECT_EQ(CurrentFilePath, current);
        ASSERT_FALSE(prompt_.boxes.empty());
        // The last box is read because the reader may have shown its own message before it.
        EXPECT_EQ(prompt_.boxes.back().text, FromUtf8(dir_.File(name)) + u"は開けませんでした" + reason);
        EXPECT_EQ(prompt_.boxes.back().icon, PromptIcon::Exclamation);
        EXPECT_EQ(prompt_.boxes.back().title, u"DU21R設定");
    }
    EXPECT_EQ(view_.titles.size(), titleCount);
    EXPECT_EQ(commands_.RecentFiles().Count(), 1);
}

// With no current file, an overwrite save becomes save-as. It leaves the recent list unchanged.
TEST_F(FileCommandsTest, OverwriteOfAnUntitledOrDeletedFileIsSaveAs) {
    MakeChange();
    prompt_.files = {dir_.File("first.ini")};
    commands_.OverwriteFile();
    EXPECT_EQ(CurrentFilePath, dir_.File("first.ini"));
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(commands_.RecentFiles().Count(), 0);  // overwrite save leaves the list alone

    // Once the current file is deleted, the overwrite again asks for a name, and the dialog starts
    // at the deleted path.
    std::filesystem::remove(dir_.File("first.ini"));
    Settings.TelNum[2] = u"999";
    prompt_.files = {dir_.File("second.ini")};
    commands_.OverwriteFile();
    EXPECT_EQ(prompt_.dialogs.size(), 2u);
    EXPECT_EQ(CurrentFilePath, dir_.File("second.ini"));
    EXPECT_EQ(prompt_.dialogs[1].initialPath, dir_.File("first.ini"));
}

// An overwrite of an existing file asks nothing and keeps the old bytes in backup.ini. Here
// backup.ini lies in the TempDir, which is both the file's folder and the program folder.
TEST_F(FileCommandsTest, OverwriteKeepsTheOldFileAsBackup) {
    const std::string f = MakeSettingsFile("f.ini", kTypeA, u"0311112222");
    ASSERT_TRUE(commands_.OpenSettingsFile(f));
    const std::string old = TempDir::ReadBytes(f);
    Settings.TelNum[1] = u"0399999999";
    commands_.OverwriteFile();
    EXPECT_TRUE(prompt_.boxes.empty());  // no question for an overwrite save
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(TempDir::ReadBytes(dir_.File("backup.ini")), old);
    EXPECT_NE(TempDir::ReadBytes(f), old);
    EXPECT_EQ(CurrentFilePath, f);
}

// The message is the path, the ENOENT reason in words, and advice to choose another place. The
// settings stay changed and untitled, and nothing is added to the recent list.
TEST_F(FileCommandsTest, FailedSaveNamesTheFileAndStaysUnsaved) {
    MakeChange();
    const std::string bad = dir_.File("no-such-folder/x.ini");
    prompt_.files = {bad};
    commands_.MakeConfigFile();
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].text, FromUtf8(bad) +
                                         u"は保存できませんでした\r\nフォルダが見つかりません。\r\n"
                                         u"別の場所を選んで保存してください。");
    EXPECT_EQ(prompt_.boxes[0].icon, PromptIcon::Exclamation);
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(CurrentFilePath, "");
    EXPECT_EQ(commands_.RecentFiles().Count(), 0);
}

// A character outside what a settings file can hold ends the save before any file exists. The
// message names contact message 3 and the character.
TEST_F(FileCommandsTest, FailedSaveNamesTheCharacterAFileCannotHold) {
    Settings.ContactMessage[3] = u"火災😀発生";
    const std::string f = dir_.File("emoji.ini");
    prompt_.files = {f};
    commands_.MakeConfigFile();
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].text,
              FromUtf8(f) + u"は保存できませんでした\r\n接点メッセージ3に設定ファイルに書けない文字「😀」があります。");
    EXPECT_FALSE(std::filesystem::exists(f));
    EXPECT_TRUE(IsSettingsChanged());
}

// A folder where the backup belongs makes the save refuse, naming the backup path. The original
// file keeps its old bytes.
TEST_F(FileCommandsTest, BackupThatCannotBeWrittenIsNamed) {
    const std::string f = MakeSettingsFile("f.ini", kTypeA, u"0311112222");
    ASSERT_TRUE(commands_.OpenSettingsFile(f));
    const std::string old = TempDir::ReadBytes(f);
    // A folder where the backup copy should go: no one can replace it with a file.
    std::filesystem::create_directory(dir_.File("backup.ini"));
    MakeChange();
    commands_.OverwriteFile();
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].text, FromUtf8(f) + u"は保存できませんでした\r\nバックアップファイル " +
                                         FromUtf8(dir_.File("backup.ini")) +
                                         u" に書き込めません。\r\n同じ名前のフォルダがあります。\r\n"
                                         u"このファイルを書き込めるようにしてから、もう一度保存してください。");
    EXPECT_EQ(TempDir::ReadBytes(f), old);
    EXPECT_TRUE(IsSettingsChanged());
}

// Error 0 gives no text. EACCES and EPERM share a reason, as do ENOSPC and EDQUOT.
TEST(FileErrorReasonTest, CommonFailuresInWords) {
    const std::pair<int, std::u16string> cases[] = {
        {0, u""},
        {EACCES, u"アクセス権がありません。"},
        {EPERM, u"アクセス権がありません。"},
        {EROFS, u"読み取り専用の場所です。"},
        {ENOSPC, u"ディスクの空き容量が足りません。"},
        {EDQUOT, u"ディスクの空き容量が足りません。"},
        {ENOENT, u"フォルダが見つかりません。"},
        {EIO, u"I/Oデバイス エラーのため要求を実行できませんでした。"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(FileErrorReason(error), text) << error;
}

// The first open fails on a value of the wrong type and names its key. The second takes the next
// queued file, which does not exist.
TEST_F(FileCommandsTest, FileThatWillNotOpenSaysWhy) {
    const std::string f = dir_.File("typed.ini");
    TempDir::WriteBytes(f, test::Sjis("[設定]\r\nSentovarin の機種=3\r\n通報種別1=abc\r\n"));
    prompt_.files = {f, dir_.File("gone.ini")};
    commands_.OpenConfigFile();
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].text, FromUtf8(f) + u"は開けませんでした\r\n型が一致しません。 (通報種別1)");
    commands_.OpenConfigFile();
    ASSERT_EQ(prompt_.boxes.size(), 2u);
    EXPECT_EQ(prompt_.boxes[1].text,
              FromUtf8(dir_.File("gone.ini")) + u"は開けませんでした\r\nファイルが見つかりません。");
}

// Declining the writer's overwrite question is the whole answer, so no failure box follows.
TEST_F(FileCommandsTest, DeclinedOverwriteSaysNothingMore) {
    const std::string f = MakeSettingsFile("f.ini", kTypeA, u"0311112222");
    MakeChange();
    prompt_.answers = {PromptAnswer::No};
    prompt_.files = {f};
    commands_.MakeConfigFile();
    ASSERT_EQ(prompt_.boxes.size(), 1u);  // the writer's overwrite question only
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(CurrentFilePath, "");
}

// The list holds ten entries. After eleven adds it runs f11 down to f2, then the upper-case F5
// path removes f5 and goes to the top, which gives the expected order.
TEST_F(FileCommandsTest, RecentFilesMostRecentFirstAtMostTen) {
    for (int i = 1; i <= 11; ++i) commands_.AddRecentFile("/s/f" + std::to_string(i) + ".ini");
    commands_.AddRecentFile("/S/F5.INI");  // same file, other case: moves to the top
    const CStringList& r = commands_.RecentFiles();
    ASSERT_EQ(r.Count(), 10);
    EXPECT_EQ(r.Strings(0), u"/S/F5.INI");
    EXPECT_EQ(r.Strings(1), u"/s/f11.ini");
    EXPECT_EQ(r.Strings(9), u"/s/f2.ini");  // f1 pushed out, f5 not listed twice
    const std::vector<std::u16string> captions = commands_.RecentMenuCaptions();
    ASSERT_EQ(captions.size(), 10u);
    EXPECT_EQ(captions[0], u"&1 /S/F5.INI");
    EXPECT_EQ(captions[9], u"&0 /s/f2.ini");
    commands_.AddRecentFile("/s/R&D.ini");
    // A & in a path is doubled in its menu caption.
    EXPECT_EQ(commands_.RecentMenuCaptions()[0], u"&1 /s/R&&D.ini");
}

// Saving keeps the other keys of the preferences file. It writes [履歴] with FILE0 as the most
// recent entry, and a fresh FileCommands reads the entries back in that order.
TEST_F(FileCommandsTest, RecentFilesKeptInThePreferencesFile) {
    TempDir::WriteBytes(PreferencesFilePath(), test::Sjis("[SV21設定]\r\nCOMポート=3\r\n"));
    commands_.AddRecentFile("/s/b.ini");
    commands_.AddRecentFile("/s/設定.ini");
    commands_.SaveRecentFiles();
    const std::string text = TempDir::ReadBytes(PreferencesFilePath());
    EXPECT_NE(text.find(test::Sjis("COMポート=3")), std::string::npos);
    EXPECT_NE(text.find(test::Sjis("[履歴]")), std::string::npos);
    EXPECT_NE(text.find(test::Sjis("FILE0=/s/設定.ini\r\nFILE1=/s/b.ini")), std::string::npos);

    FileCommands again(view_);
    again.LoadRecentFiles();
    ASSERT_EQ(again.RecentFiles().Count(), 2);
    EXPECT_EQ(again.RecentFiles().Strings(0), u"/s/設定.ini");
}

// Twelve entries load as ten. A gap after FILE0 stops loading, so FILE2 is ignored.
TEST_F(FileCommandsTest, LoadStopsAtTheFirstGapAndAfterTen) {
    std::string text = test::Sjis("[履歴]\r\n");
    for (int i = 0; i < 12; ++i) text += "FILE" + std::to_string(i) + "=/f" + std::to_string(i) + "\r\n";
    TempDir::WriteBytes(PreferencesFilePath(), text);
    commands_.LoadRecentFiles();
    EXPECT_EQ(commands_.RecentFiles().Count(), 10);
    TempDir::WriteBytes(PreferencesFilePath(), test::Sjis("[履歴]\r\nFILE0=/a\r\nFILE2=/c\r\n"));
    commands_.LoadRecentFiles();
    EXPECT_EQ(commands_.RecentFiles().Count(), 1);
}

// Bytes that do not read as a preferences file are left exactly as they were.
TEST_F(FileCommandsTest, UnreadablePreferencesFileIsNotReplaced) {
    const std::string junk("\x81\x20\xff\xfe not text", 13);
    TempDir::WriteBytes(PreferencesFilePath(), junk);
    commands_.AddRecentFile("/s/a.ini");
    commands_.SaveRecentFiles();
    EXPECT_EQ(TempDir::ReadBytes(PreferencesFilePath()), junk);
}

// An entry that fails to open stays listed. Adding f pushes it to index 1, and an index past the
// end does nothing.
TEST_F(FileCommandsTest, RecentEntryThatFailsStaysInTheList) {
    commands_.AddRecentFile(dir_.File("gone.ini"));
    commands_.FileRef(0);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].text,
              FromUtf8(dir_.File("gone.ini")) + u"は開けませんでした\r\nファイルが見つかりません。");
    EXPECT_EQ(commands_.RecentFiles().Count(), 1);

    const std::string f = MakeSettingsFile("f.ini", kTypeD, u"0311112222");
    commands_.AddRecentFile(f);
    commands_.FileRef(1);  // gone.ini is now second
    EXPECT_EQ(prompt_.boxes.size(), 2u);
    commands_.FileRef(0);
    EXPECT_EQ(CurrentFilePath, f);
    EXPECT_EQ(CurrentType, kTypeD);
    commands_.FileRef(7);  // no such entry: nothing happens
    EXPECT_EQ(prompt_.boxes.size(), 2u);
}

// With nothing changed, ChangeType starts new settings for type D with contact 1 unused. Cancel
// then keeps D and the edit, and No switches back to A.
TEST_F(FileCommandsTest, ChangeOfTypeStartsNewSettingsForTheOtherType) {
    const std::string f = MakeSettingsFile("f.ini", kTypeA, u"0311112222");
    ASSERT_TRUE(commands_.OpenSettingsFile(f));
    commands_.ChangeType();
    EXPECT_EQ(CurrentType, kTypeD);
    EXPECT_EQ(CurrentFilePath, "");
    EXPECT_EQ(Settings.ModelCode, kTypeD);
    EXPECT_EQ(Settings.TelType[1], kTelNotUsed);
    EXPECT_EQ(view_.newSettings, 1);
    EXPECT_EQ(view_.shown, 1);

    MakeChange();
    prompt_.answers = {PromptAnswer::Cancel};
    commands_.ChangeType();
    EXPECT_EQ(CurrentType, kTypeD);
    EXPECT_EQ(Settings.TelNum[2], u"0123");

    prompt_.answers = {PromptAnswer::No};
    commands_.ChangeType();
    EXPECT_EQ(CurrentType, kTypeA);
    EXPECT_FALSE(IsSettingsChanged());
}

TEST_F(FileCommandsTest, NewSettingsAfterAQuestion) {
    MakeChange();
    prompt_.answers = {PromptAnswer::No};
    commands_.NewConfigFile();
    EXPECT_EQ(view_.newSettings, 1);
    EXPECT_EQ(view_.shown, 1);
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(CurrentFilePath, "");
}

// A completed read makes the read data the saved state of an untitled configuration. It keeps the
// type the read set.
TEST_F(FileCommandsTest, CompletedReadIsTheSavedStateOfAnUntitledConfiguration) {
    CurrentFilePath = MakeSettingsFile("bound.ini", kTypeA, u"0311112222");
    // What the wizard leaves behind after a completed read from a D-type device.
    CurrentType = kTypeD;
    ResetSettings(Settings);
    Settings.TelNum[1] = u"09012345678";
    commands_.DataReaded(true);
    EXPECT_EQ(CurrentFilePath, "");
    EXPECT_EQ(CurrentType, kTypeD);
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(view_.shown, 1);
}

// After a failed read the file stays current and the edit stays unsaved. The type is expected back
// at A, the value the fixture set before the switch.
TEST_F(FileCommandsTest, FailedOrCancelledReadKeepsEditsUnsaved) {
    const std::string file = MakeSettingsFile("bound.ini", kTypeA, u"0311112222");
    CurrentFilePath = file;
    MakeChange();
    // The port search switched the type before the read failed.
    CurrentType = kTypeD;
    commands_.DataReaded(false);
    EXPECT_EQ(CurrentFilePath, file);
    EXPECT_EQ(CurrentType, kTypeA);
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(Settings.TelNum[2], u"0123");
    EXPECT_EQ(view_.shown, 1);
}

}  // namespace
}  // namespace du21r
