/*
 * Tests how device settings files are read into the global Settings record and written back from
 * it. ReadSettingsFile expects code page 932 text with CRLF line ends and a [設定] section. It
 * either accepts the file or reports why it refused, showing a box only for files that are not
 * settings files. WriteSettingsFile asks before replacing an existing file, copies the old file to
 * backup.ini in the program folder, and keeps the mode and owner of the file it replaces. The
 * fixture selects type D and marks Settings.Password as "untouched", so a refused or failed read
 * can be shown to leave the record alone. ScriptedPrompt records each message box and supplies
 * queued answers, and settings_written.ini holds the exact bytes written from SampleRecord.
 */
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

using test::ScriptedPrompt;
using test::Sjis;
using test::TempDir;

// The title and the not-a-settings-file text are shared by several tests that check the read-error
// box.
const std::u16string kReadErrorTitle = u"設定ファイル読み込みエラー";
const std::u16string kNotSettingsText =
    u"指定されたファイルは、Sentovarin 21V の設定ファイルではありません。";

// Formats an int as UTF-16 decimal text; for example, N(1111) gives u"1111".
std::u16string N(int n) { return FromUtf8(std::to_string(n)); }

// The record the fixture "settings_written.ini" holds, every field set.
DeviceSettings SampleRecord() {
    // Edge values are chosen so the round trip covers them: AbortTimer -1, CallTimer 32767 (the
    // largest 16-bit signed value), chatter time 2147483647 for input 8 (the largest 32-bit signed
    // value), messages containing '=', and mixed full- and half-width text.
    DeviceSettings s;
    s.ModelCode = kTypeD;
    s.AllClearCall = true;
    s.EachClearCall = false;
    s.PowerFailReport = true;
    s.DialType = 2;
    // n % 2 alternates the input types: input 1 gets 1, input 2 gets 0, input 3 gets 1, and so on.
    for (int n = 1; n <= kInputs; ++n) s.InputType[n] = static_cast<int16_t>(n % 2);
    for (int n = 1; n <= kDestinations; ++n) {
        s.MustCall[n] = n <= 2;
        // The first three destinations get types 0, 1 and 2, and all the others are marked unused.
        s.TelType[n] = n <= 3 ? static_cast<int16_t>(n - 1) : kTelNotUsed;
    }
    s.TelNum[1] = u"0312345678";
    s.TelNum[2] = u"09012345678";
    s.TelNum[3] = u"0,,0452221111";
    s.MaxFullWidth = 20;
    s.MaxHalfWidth = 40;
    s.AllowFree = true;
    s.AllowExt = false;
    s.AllowKuten = true;
    s.MojiLimitNo = 2;
    s.IgnoreInputAtPowerOn = true;
    s.AllowIncoming = true;
    s.CharSendWait = 15;
    s.AbortTimer = -1;
    s.CallTimer = 32767;
    s.Password = u"0123";
    // 1000 + 111 * n gives "1111" for n = 1 and "2332" for n = 12, so every command is distinct.
    for (int n = 1; n <= kTeleconCmds; ++n) s.TeleconCmd[n] = N(1000 + 111 * n);
    for (int n = 1; n <= kInputs; ++n) s.ChatterTime[n] = n == 8 ? 2147483647 : 100 * n;
    s.IdCode = u"ＩＤ-ｶﾅ";
    s.ContactMessage[1] = u"火災発生 a=b";
    s.ContactMessage[2] = u"侵入=警報=";
    s.ContactMessage[9] = u"全解除";
    s.ContactMessage[10] = u"停電";
    s.ContactMessage[11] = u"復電";
    s.CenterNumber[2] = u"D9,,1234#*";
    return s;
}

std::string Fixture(const std::string& name) {
    // DU21R_TEST_DATA_DIR comes from the build and names the folder that holds the expected files.
    return TempDir::ReadBytes(std::string(DU21R_TEST_DATA_DIR) + "/core/" + name);
}

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProgramFolder(dir.Path());
        // A type must be chosen, because reading and writing both refuse when CurrentType is
        // kTypeNone, as the later tests show.
        CurrentType = kTypeD;
        Settings = DeviceSettings{};
        // This sentinel value shows whether a read that should fail changed the record anyway.
        Settings.Password = u"untouched";
    }
    void TearDown() override {
        SetProgramFolder("");
        // The globals are restored so that no state leaks into the next test.
        CurrentType = kTypeNone;
        Settings = DeviceSettings{};
    }
    // A file whose contents are `bytes`; returns its path.
    std::string File(const std::string& name, const std::string& bytes) {
        TempDir::WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }
    std::string Backup() const { return TempDir::ReadBytes(dir.File("backup.ini")); }
    bool HasBackup() const { return std::filesystem::exists(dir.File("backup.ini")); }

    TempDir dir;
    ScriptedPrompt prompt;
};

TEST_F(SettingsFileTest, WrittenFileHoldsExactlyTheSectionAndTheKeys) {
    Settings = SampleRecord();
    std::string path = dir.File("site.ini");
    ASSERT_TRUE(WriteSettingsFile(path, false));
    EXPECT_EQ(path, dir.File("site.ini"));
    EXPECT_EQ(TempDir::ReadBytes(path), Fixture("settings_written.ini"));
    EXPECT_TRUE(prompt.boxes.empty());
    // A backup is made only when an existing file is replaced.
    EXPECT_FALSE(HasBackup());  // a new name leaves the backup alone
}

TEST_F(SettingsFileTest, ReadBackGivesTheRecordFieldForField) {
    std::string path = File("site.ini", Fixture("settings_written.ini"));
    ASSERT_TRUE(ReadSettingsFile(path));
    EXPECT_EQ(Settings, SampleRecord());
    EXPECT_TRUE(prompt.boxes.empty());

    // And what is written from it reads back the same again.
    Settings.ContactMessage[3] = u"=先頭も=";
    const DeviceSettings written = Settings;
    std::string copy = dir.File("copy.ini");
    ASSERT_TRUE(WriteSettingsFile(copy, false));
    Settings = DeviceSettings{};
    ASSERT_TRUE(ReadSettingsFile(copy));
    EXPECT_EQ(Settings, written);
}

TEST_F(SettingsFileTest, MissingKeysTakeTheirMissingValues) {
    // Only the model key is present; the defaults checked below are not all zero, for example
    // MaxFullWidth 50, AbortTimer 120, ChatterTime 700 and Password "7391".
    std::string path = File("min.ini", Sjis("[設定]\r\nSentovarin の機種=4\r\n"));
    ASSERT_TRUE(ReadSettingsFile(path));
    const DeviceSettings& s = Settings;
    EXPECT_EQ(s.ModelCode, kTypeD);
    EXPECT_EQ(s.DialType, 0);
    for (int n = 1; n <= kDestinations; ++n) {
        EXPECT_EQ(s.TelType[n], 0);
        EXPECT_FALSE(s.MustCall[n]);
        EXPECT_EQ(s.TelNum[n], u"");
        EXPECT_EQ(s.CenterNumber[n], u"");
    }
    EXPECT_EQ(s.MaxFullWidth, 50);
    EXPECT_EQ(s.MaxHalfWidth, 50);
    EXPECT_FALSE(s.AllowFree);
    EXPECT_FALSE(s.AllowKuten);
    EXPECT_EQ(s.CharSendWait, 10);
    EXPECT_EQ(s.AbortTimer, 120);
    EXPECT_EQ(s.CallTimer, 30);
    EXPECT_EQ(s.Password, u"7391");
    for (int n = 1; n <= kInputs; ++n) EXPECT_EQ(s.ChatterTime[n], 700);
    // A fixed three-digit piece and the command's number: four digits for 1-9, five for 10-12.
    for (int n = 1; n <= kTeleconCmds; ++n) {
        EXPECT_EQ(s.TeleconCmd[n].size(), n <= 9 ? 4u : 5u);
        EXPECT_EQ(s.TeleconCmd[n], s.TeleconCmd[1].substr(0, 3) + N(n));
    }
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SettingsFileTest, FileOfTheOtherTypeIsAccepted) {
    std::string path = File("a.ini", Sjis("[設定]\r\nSentovarin の機種=3\r\n"));
    ASSERT_TRUE(ReadSettingsFile(path));
    EXPECT_EQ(Settings.ModelCode, kTypeA);
    // Reading a file of the other type changes only Settings.ModelCode and leaves CurrentType as
    // it was.
    EXPECT_EQ(CurrentType, kTypeD);  // switching is the caller's business
}

// Both [設定] sections are read as one: the first occurrence of each key wins, so the second model
// line is ignored but the CallTimer of 45, which appears only in the second section, is still
// read.
TEST_F(SettingsFileTest, DuplicatedKeysAndSectionsReadTheFirst) {
    std::string path =
        File("dup.ini", Sjis("[設定]\r\nSentovarin の機種=4\r\nダイヤル種別=1\r\nダイヤル種別=2\r\n"
                             "[設定]\r\nSentovarin の機種=3\r\n呼出タイマー=45\r\n"));
    ASSERT_TRUE(ReadSettingsFile(path));
    EXPECT_EQ(Settings.ModelCode, kTypeD);
    EXPECT_EQ(Settings.DialType, 1);
    EXPECT_EQ(Settings.CallTimer, 45);
}

// Cases in order: an empty file, a file with no [設定] section, an unknown model number, no model
// key, bytes that are not code page 932, binary data, and a file with LF-only line ends.
TEST_F(SettingsFileTest, FilesThatAreNoSettingsFilesAreTurnedAwayWithTheMessage) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.ini", ""},
        {"other.ini", "[Window]\r\nLeft=10\r\nSentovarin \x82\xCC\x8B\x40\x8E\xED=4\r\n"},
        {"model5.ini", Sjis("[設定]\r\nSentovarin の機種=5\r\n")},
        {"nomodel.ini", Sjis("[設定]\r\nダイヤル種別=1\r\n")},
        {"notcp932.ini", std::string("[\xFF\xFE]\r\n\x80\x80=1\r\n")},
        {"binary.ini", std::string("\x7F"
                                   "ELF\x02\x01\x01\x00\x00\x00\xFD\xFE\xFF",
                                   13)},
        {"lf-only.ini", Sjis("[設定]\nSentovarin の機種=4\n")},
    };
    for (const auto& c : cases) {
        prompt.boxes.clear();
        SettingsReadResult result;
        // Every case must be refused as NotSettings with exactly one box, and Settings must be
        // left unchanged.
        EXPECT_FALSE(ReadSettingsFile(File(c.name, c.bytes), &result)) << c.name;
        EXPECT_EQ(result.failure, SettingsReadFailure::NotSettings) << c.name;
        ASSERT_EQ(prompt.boxes.size(), 1u) << c.name;
        // A file saved with LF line ends also gets the reason, in the same box.
        const bool lfOnly = std::string(c.name) == "lf-only.ini";
        // For LF-only files the box adds a second line that names the file and tells the user how
        // to convert it.
        const std::u16string reason =
            lfOnly ? u"\r\n改行がLFだけです。改行をCR LFにして保存し直して下さい（例: unix2dos " + FromUtf8(dir.File(c.name)) + u"）。"
                   : u"";
        EXPECT_EQ(prompt.boxes[0].text, kNotSettingsText + reason) << c.name;
        EXPECT_EQ(prompt.boxes[0].title, kReadErrorTitle);
        EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Information);
        EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::OK);
        EXPECT_EQ(Settings.Password, u"untouched");
    }
}

// A value that cannot be converted makes the read fail as Unreadable, with no box, and
// result.detail names the key at fault.
TEST_F(SettingsFileTest, UnconvertibleValuesFailSilentlyAndAreLogged) {
    struct Case {
        const char* line;
    } cases[] = {
        {"ダイヤル種別=abc"},
        {"ダイヤル種別=70000"},                // beyond 16 bits
        {"入力チャタリング時間3=2147483648"},  // beyond 32 bits
        {"全解除呼出=はい"},
        {"Sentovarin の機種="},
    };
    for (const auto& c : cases) {
        prompt.boxes.clear();
        SettingsReadResult result;
        std::string path =
            File("bad.ini", Sjis(std::string("[設定]\r\n") + c.line + "\r\nSentovarin の機種=4\r\n"));
        EXPECT_FALSE(ReadSettingsFile(path, &result)) << c.line;
        EXPECT_EQ(result.failure, SettingsReadFailure::Unreadable) << c.line;
        // The key is the text before the first '='; for example, "ダイヤル種別=70000" gives "ダイヤル種別".
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find('='));
        EXPECT_NE(result.detail.find(FromUtf8(key)), std::u16string::npos) << c.line;
        EXPECT_TRUE(prompt.boxes.empty()) << c.line;
        EXPECT_EQ(Settings.Password, u"untouched");
    }
    // The failures went to the system log, nowhere else.
    const std::string log = TempDir::ReadBytes(dir.File("SYSTEM.LOG"));
    EXPECT_NE(log.find(Sjis("型が一致しません。")), std::string::npos);
    EXPECT_NE(log.find(Sjis("オーバーフローしました。")), std::string::npos);
}

TEST_F(SettingsFileTest, MissingFileOrFolderFailsWithoutMessage) {
    SettingsReadResult result;
    EXPECT_FALSE(ReadSettingsFile(dir.File("none.ini"), &result));
    EXPECT_EQ(result.failure, SettingsReadFailure::NotFound);
    // A path that names a folder is reported as NotFound, just like a missing file.
    EXPECT_FALSE(ReadSettingsFile(dir.Path(), &result));
    EXPECT_EQ(result.failure, SettingsReadFailure::NotFound);
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SettingsFileTest, NoTypeChosenRefusesEveryFile) {
    CurrentType = kTypeNone;
    SettingsReadResult result;
    EXPECT_FALSE(ReadSettingsFile(File("site.ini", Fixture("settings_written.ini")), &result));
    EXPECT_EQ(result.failure, SettingsReadFailure::NoTypeChosen);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    // This text differs from kNotSettingsText: with no type chosen, every file is refused with the
    // same message.
    EXPECT_EQ(prompt.boxes[0].text, u"指定されたファイルは、本ソフトウェアの設定ファイルではありません。");
    EXPECT_EQ(prompt.boxes[0].title, kReadErrorTitle);
    EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Information);
    EXPECT_EQ(Settings.Password, u"untouched");
}

TEST_F(SettingsFileTest, OverwriteAsksThenBacksUpTheOldFile) {
    std::string path = File("site.ini", "old contents\r\n");
    Settings = SampleRecord();
    prompt.answers.push_back(PromptAnswer::Yes);
    ASSERT_TRUE(WriteSettingsFile(path, false));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    // The question names the full path and offers Yes and No; after Yes, the old bytes move to
    // backup.ini and the file takes the fixture's bytes.
    EXPECT_EQ(prompt.boxes[0].text, u"既に " + FromUtf8(path) + u" は存在します。\r\n上書きしますか？");
    EXPECT_EQ(prompt.boxes[0].title, u"設定ファイルの保存");
    EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(Backup(), "old contents\r\n");
    EXPECT_EQ(TempDir::ReadBytes(path), Fixture("settings_written.ini"));

    // Silently: no question, and the backup follows the file again.
    Settings.DialType = 1;
    // A silent overwrite asks nothing, so the box count stays at 1, and the backup now holds the
    // previous save.
    ASSERT_TRUE(WriteSettingsFile(path, true));
    EXPECT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(Backup(), Fixture("settings_written.ini"));
}

TEST_F(SettingsFileTest, AnsweringNoLeavesEverythingAlone) {
    TempDir::WriteBytes(dir.File("backup.ini"), "previous backup");
    std::string path = File("site.ini", "old contents\r\n");
    Settings = SampleRecord();
    prompt.answers.push_back(PromptAnswer::No);
    // After No, the call returns false and clears the path it was given; neither the file nor the
    // existing backup is touched.
    EXPECT_FALSE(WriteSettingsFile(path, false));
    EXPECT_EQ(path, "");
    EXPECT_EQ(TempDir::ReadBytes(dir.File("site.ini")), "old contents\r\n");
    EXPECT_EQ(Backup(), "previous backup");
}

TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFileAndReportsFailure) {
    std::string path = File("site.ini", "old contents\r\n");
    Settings = SampleRecord();
    // The write fails after the backup has already been made, which is why backup.ini below holds
    // the old contents.
    Settings.ContactMessage[4] = u"€";  // code page 932 has no euro sign
    EXPECT_FALSE(WriteSettingsFile(path, true));
    EXPECT_EQ(path, dir.File("site.ini"));  // only a declined overwrite empties the path
    EXPECT_EQ(TempDir::ReadBytes(path), "old contents\r\n");
    EXPECT_EQ(Backup(), "old contents\r\n");
    EXPECT_TRUE(prompt.boxes.empty());
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 3u);  // site.ini, backup.ini, SYSTEM.LOG: no temporary file left

    std::string nowhere = dir.File("no/such/folder.ini");
    // A path in a folder that does not exist also fails.
    EXPECT_FALSE(WriteSettingsFile(nowhere, false));
}

// Why a write failed, so the caller can name the file at fault.
TEST_F(SettingsFileTest, WriteResultTellsWhichStepFailed) {
    Settings = SampleRecord();
    struct Case {
        const char* name;
        std::function<std::string()> arrange;  // returns the path to save to
        bool overwriteSilently;
        SettingsWriteFailure failure;
    };
    // The cases run in order in one directory: the fourth case first removes the backup.ini folder
    // left by the third, so that its failure comes from writing and not from the backup.
    const std::vector<Case> cases = {
        {"a new file", [&] { return dir.File("new.ini"); }, false, SettingsWriteFailure::None},
        {"declined", [&] { prompt.answers.push_back(PromptAnswer::No); return File("a.ini", "old\r\n"); }, false,
         SettingsWriteFailure::Declined},
        {"backup.ini is a folder",
         [&] {
             std::filesystem::create_directory(dir.File("backup.ini"));
             return File("b.ini", "old\r\n");
         },
         true, SettingsWriteFailure::Backup},
        {"the old file is a folder",
         [&] {
             std::filesystem::remove(dir.File("backup.ini"));
             std::filesystem::create_directory(dir.File("c.ini"));
             return dir.File("c.ini");
         },
         true, SettingsWriteFailure::Write},
        {"no such folder", [&] { return dir.File("no/such.ini"); }, false, SettingsWriteFailure::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.arrange();
        SettingsWriteResult result;
        // The call returns true only for the case where failure is None.
        EXPECT_EQ(WriteSettingsFile(path, c.overwriteSilently, &result), c.failure == SettingsWriteFailure::None);
        EXPECT_EQ(result.failure, c.failure);
        if (c.failure == SettingsWriteFailure::Write) {
            EXPECT_EQ(result.file, path);
        }
        if (c.failure == SettingsWriteFailure::Backup) {
            EXPECT_EQ(result.file, BackupFilePath());
            EXPECT_EQ(BackupFilePath(), dir.File("backup.ini"));
            // A failed backup also reports a nonzero error value alongside the backup path.
            EXPECT_NE(result.error, 0);
            EXPECT_EQ(TempDir::ReadBytes(path), "old\r\n");  // the old file is untouched
        }
    }
}

TEST_F(SettingsFileTest, TypeOfAFileIsReadQuietly) {
    // SettingsFileType works with no type chosen, returns 0 for anything that is not a known type,
    // and never shows a box.
    CurrentType = kTypeNone;  // no type chosen yet: the selection window asks before one is
    Settings = SampleRecord();
    const std::string d = File("d.ini", Fixture("settings_written.ini"));
    EXPECT_EQ(SettingsFileType(d), kTypeD);
    EXPECT_EQ(SettingsFileType(File("a.ini", Sjis("[設定]\r\nSentovarin の機種=3\r\n"))), kTypeA);
    EXPECT_EQ(SettingsFileType(File("x.ini", Sjis("[設定]\r\nSentovarin の機種=5\r\n"))), 0);
    EXPECT_EQ(SettingsFileType(File("y.ini", Sjis("[設定]\r\nSentovarin の機種=abc\r\n"))), 0);
    EXPECT_EQ(SettingsFileType(File("z.ini", "")), 0);
    EXPECT_EQ(SettingsFileType(dir.File("missing.ini")), 0);
    EXPECT_EQ(SettingsFileType(dir.Path()), 0);
    EXPECT_TRUE(prompt.boxes.empty());
}

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    return st.st_mode & 07777;
}

// The saved file keeps the mode of the file it replaces; "backup.ini" is never
// readable by more users than the file it copies, whatever it was before.
TEST_F(SettingsFileTest, SavedFileAndBackupKeepTheModeOfTheReplacedFile) {
    struct Case {
        mode_t file;
        mode_t oldBackup;
    } cases[] = {{0600, 0644}, {0640, 0600}, {0644, 0666}, {0660, 0604}};
    Settings = SampleRecord();
    for (const auto& c : cases) {
        std::string path = File("site.ini", "old contents\r\n");
        ASSERT_EQ(::chmod(path.c_str(), c.file), 0);
        TempDir::WriteBytes(dir.File("backup.ini"), "previous backup");
        ASSERT_EQ(::chmod(dir.File("backup.ini").c_str(), c.oldBackup), 0);
        ASSERT_TRUE(WriteSettingsFile(path, true)) << std::oct << c.file;
        EXPECT_EQ(ModeOf(path), c.file) << std::oct << c.file;
        EXPECT_EQ(ModeOf(dir.File("backup.ini")), c.file) << std::oct << c.file;
        EXPECT_EQ(Backup(), "old contents\r\n");
    }
}

TEST_F(SettingsFileTest, SavedFileKeepsItsOwnerWhereThatMayBeSet) {
    std::string path = File("site.ini", "old contents\r\n");
    // Root may hand the file to another user; an ordinary user keeps his own.
    const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    Settings = SampleRecord();
    ASSERT_TRUE(WriteSettingsFile(path, true));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(TempDir::ReadBytes(path), Fixture("settings_written.ini"));
}

// A file that may not be written is never replaced, asked or silent; the
// mode without any write bit stops root too.
TEST_F(SettingsFileTest, AFileWithoutWritePermissionIsNotReplaced) {
    // Each loop pass rebuilds the locked file and the backup, so the silent and the asked runs
    // start from the same state.
    for (bool silently : {true, false}) {
        std::string path = File("locked.ini", "locked contents\r\n");
        // Mode 0444 has no write bit for anyone.
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        TempDir::WriteBytes(dir.File("backup.ini"), "previous backup");
        Settings = SampleRecord();
        prompt.boxes.clear();
        EXPECT_TRUE(SettingsFileWriteProtected(path));
        SettingsWriteResult result;
        EXPECT_FALSE(WriteSettingsFile(path, silently, &result));
        EXPECT_EQ(result.failure, SettingsWriteFailure::NotWritable);
        EXPECT_EQ(path, dir.File("locked.ini")) << "not a declined overwrite";
        EXPECT_TRUE(prompt.boxes.empty()) << "refused before any question";
        EXPECT_EQ(TempDir::ReadBytes(path), "locked contents\r\n");
        EXPECT_EQ(ModeOf(path), 0444u);
        EXPECT_EQ(Backup(), "previous backup");
        // Write permission is restored so the next pass can rewrite the file, and
        // SettingsFileWriteProtected then reports false.
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        EXPECT_FALSE(SettingsFileWriteProtected(path));
    }
    // A file that does not exist is not write-protected.
    EXPECT_FALSE(SettingsFileWriteProtected(dir.File("new.ini")));
}

TEST_F(SettingsFileTest, NothingIsWrittenWithoutADeviceType) {
    CurrentType = kTypeNone;
    std::string path = File("site.ini", "old contents\r\n");
    EXPECT_FALSE(WriteSettingsFile(path, true));
    EXPECT_EQ(TempDir::ReadBytes(path), "old contents\r\n");
    // A write refused for lack of a device type makes no backup either.
    EXPECT_FALSE(HasBackup());
    std::string fresh = dir.File("fresh.ini");
    EXPECT_FALSE(WriteSettingsFile(fresh, false));
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(SettingsFileTest, EntriesFollowTheFileKeyOrder) {
    const auto entries = SettingsFileEntries(SampleRecord());
    // Wrapping the entries in a [設定] section gives the fixture byte for byte, so the entries are
    // in file order and the section header is the only other line.
    ASSERT_EQ(entries.size(), 81u);
    std::string text = "[設定]\r\n";
    for (const auto& [key, value] : entries) text += ToUtf8(key) + "=" + ToUtf8(value) + "\r\n";
    EXPECT_EQ(Sjis(text), Fixture("settings_written.ini"));
}

}  // namespace
}  // namespace du21r
