// du21r-cli image, load-image and report, run as a support script runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/run_program.h"
#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "encoding/device_image.h"
#include "encoding/reference_data.h"
#include "link/settings_report.h"
#include "support/app_paths.h"
#include "support/atomic_file.h"

namespace du21r::test {
namespace {

using CliRun = ProgramRun;

// Wraps a path in single quotes so it stays one argument on the command line passed to RunCli.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A D-type settings file with a mail destination, messages and procedures.
std::string MailSettingsFile(const std::string& extra = "") {
    // The file text is converted with Sjis before being written. `extra` is appended to the [設定]
    // section, so a test can add one more key, such as a password, to the same D-type settings.
    return Sjis(
        "[設定]\r\nSentovarin の機種=4\r\n"
        "通報種別1=0\r\n電話番号1=0312345678\r\n"
        "通報種別2=1\r\n電話番号2=09012345678\r\nセンター番号2=0570000201D1D9#D1D8#D0D7\r\n"
        "通報種別3=3\r\n通報種別4=3\r\n通報種別5=3\r\n通報種別6=3\r\n"
        "識別コード=ｱｲ\r\n接点メッセージ1=火災発生\r\n接点メッセージ9=ABC\r\n"
        "フリーメッセージ=True\r\n区点コード=True\r\n入力チャタリング時間3=1000\r\n" +
        extra);
}

// Concatenates two hex digits for each of the first `count` bytes, with no separator, in the form
// the CLI prints. For example, {0x12, 0x34} with count 2 gives "1234".
std::string HexOf(const std::vector<uint8_t>& bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += ToUtf8(ByteToHex2(bytes[i]));
    return text;
}

class ImageCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is the temp folder, so files the CLI places beside its program copy,
        // such as backup.ini, land there rather than beside the built programs.
        SetProgramFolder(dir_.Path());
        LoadCodeTables(std::string(DU21R_PROGRAM_DIR) + "/DEFAULT.CFG");
        settingsPath_ = dir_.File("a.INI");
        TempDir::WriteBytes(settingsPath_, MailSettingsFile());
    }
    // The program folder is reset so later tests do not point at the removed temp folder.
    void TearDown() override { SetProgramFolder(""); }

    // The images the libraries build from the settings file, read in-process.
    void ExpectedImages(const std::string& path, std::vector<uint8_t>& inside, std::vector<uint8_t>& outside,
                        int& length) {
        // The settings are read with type A chosen, and CurrentType is then taken from the file's
        // ModelCode. The images are thus built for the model the file names, as the CLI builds
        // them.
        CurrentType = kTypeA;
        ASSERT_TRUE(ReadSettingsFile(path));
        CurrentType = Settings.ModelCode;
        inside.assign(kInsideBufferSize, 0);
        outside.assign(kOutsideBufferSize, 0);
        ASSERT_EQ(MakeInsideEEPROMData(inside), kInsideImageLength);
        length = MakeOutsideEEPROMData(outside);
    }

    TempDir dir_;
    ScriptedPrompt prompt_;
    std::string settingsPath_;
};

TEST_F(ImageCommandTest, ImagePrintsBothImagesAndWritesDumps) {
    std::vector<uint8_t> inside, outside;
    int length = 0;
    ExpectedImages(settingsPath_, inside, outside, length);
    // The message image must be longer than its header, so the comparison covers actual messages
    // and not only the header.
    ASSERT_GT(length, kOutsideHeaderLength);

    const std::string in = dir_.File("in.bin"), ex = dir_.File("ex.bin");
    CliRun run = RunCli("image " + Quoted(settingsPath_) + " --internal-out " + Quoted(in) + " --external-out " +
                        Quoted(ex));
    ASSERT_EQ(run.exitCode, 0);
    // The CLI prints two lines: the inside image's kInsideImageLength bytes, then the outside
    // image's `length` bytes, both in hex. The dump files, by contrast, hold the full 256- and
    // 4096-byte buffers.
    EXPECT_EQ(run.out, HexOf(inside, kInsideImageLength) + "\n" + HexOf(outside, static_cast<size_t>(length)) + "\n");
    EXPECT_EQ(TempDir::ReadBytes(in), std::string(reinterpret_cast<const char*>(inside.data()), 256));
    EXPECT_EQ(TempDir::ReadBytes(ex), std::string(reinterpret_cast<const char*>(outside.data()), 4096));
}

TEST_F(ImageCommandTest, LoadImageGivesSettingsThatBuildTheSameImages) {
    const std::string in = dir_.File("in.bin"), ex = dir_.File("ex.bin"), out = dir_.File("out.INI");
    CliRun first = RunCli("image " + Quoted(settingsPath_) + " --internal-out " + Quoted(in) + " --external-out " +
                          Quoted(ex));
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(RunCli("load-image --type D " + Quoted(in) + " " + Quoted(ex) + " " + Quoted(out)).exitCode, 0);

    CurrentType = kTypeD;
    ASSERT_TRUE(ReadSettingsFile(out));
    EXPECT_EQ(Settings.ModelCode, kTypeD);
    EXPECT_EQ(Settings.TelNum[2], u"09012345678");
    EXPECT_EQ(Settings.ContactMessage[1], u"火災発生");
    EXPECT_EQ(Settings.CenterNumber[2], u"0570000201D1D9#D1D8#D0D7");
    EXPECT_EQ(Settings.ChatterTime[3], 1000);
    // Written back into images, the loaded settings give the same bytes.
    EXPECT_EQ(RunCli("image " + Quoted(out)).out, first.out);
}

TEST_F(ImageCommandTest, LoadImageKeepsAnExistingFileUnlessForced) {
    const std::string in = dir_.File("in.bin"), ex = dir_.File("ex.bin"), out = dir_.File("out.INI");
    ASSERT_EQ(RunCli("image " + Quoted(settingsPath_) + " --internal-out " + Quoted(in) + " --external-out " +
                     Quoted(ex)).exitCode, 0);
    TempDir::WriteBytes(out, "keep me");
    const std::string args = "load-image --type A " + Quoted(in) + " " + Quoted(ex) + " " + Quoted(out);
    // Without --force an existing output file is kept, the command exits with 2, and the file's
    // text is unchanged.
    EXPECT_EQ(RunCli(args).exitCode, 2);
    EXPECT_EQ(TempDir::ReadBytes(out), "keep me");
    // This records whether a backup.ini already existed beside the built programs, so the later
    // check proves this run added none there.
    const bool builtHadBackup = FileExists(std::string(DU21R_PROGRAM_DIR) + "/backup.ini");
    EXPECT_EQ(RunCli(args + " --force").exitCode, 0);
    CurrentType = kTypeA;
    ASSERT_TRUE(ReadSettingsFile(out));
    EXPECT_EQ(Settings.ModelCode, kTypeA);
    // The replaced file went to the backup of the program's copy, not beside the built programs.
    EXPECT_EQ(TempDir::ReadBytes(ProgramCopyFolder() + "/backup.ini"), "keep me");
    EXPECT_EQ(FileExists(std::string(DU21R_PROGRAM_DIR) + "/backup.ini"), builtHadBackup);
}

TEST_F(ImageCommandTest, LoadImageWritesNothingFromDamagedOrEmptyDumps) {
    const std::string in = dir_.File("in.bin"), ex = dir_.File("ex.bin"), out = dir_.File("out.INI");
    ASSERT_EQ(RunCli("image " + Quoted(settingsPath_) + " --internal-out " + Quoted(in) + " --external-out " +
                     Quoted(ex)).exitCode, 0);
    const std::string goodIn = TempDir::ReadBytes(in), goodEx = TempDir::ReadBytes(ex);
    struct Case { const char* what; std::string in, ex; int exitCode; };
    // Bytes 2 and 3 become 0xFF and 0x7F. Read in either byte order, they give a pointer of at
    // least 0x7FFF, far past a 4096-byte dump.
    std::string pointerBeyond = goodEx;
    pointerBeyond[2] = '\xFF';
    pointerBeyond[3] = '\x7F';
    std::string noSettings = goodIn;
    // Internal byte 0 set to 0xFF marks a device that holds no settings.
    noSettings[0] = '\xFF';
    // Dumps whose contents cannot be decoded exit with 1, while dumps one byte too long (257 or
    // 4097 bytes) exit with 2. In every case no output file may appear.
    const Case cases[] = {
        {"message pointer beyond the image", goodIn, pointerBeyond, 1},
        {"settings image cut short", goodIn.substr(0, 100), goodEx, 1},
        {"device without settings", noSettings, goodEx, 1},
        {"internal dump too long", goodIn + "x", goodEx, 2},
        {"external dump too long", goodIn, goodEx + "x", 2},
    };
    for (const Case& c : cases) {
        TempDir::WriteBytes(in, c.in);
        TempDir::WriteBytes(ex, c.ex);
        EXPECT_EQ(RunCli("load-image --type D " + Quoted(in) + " " + Quoted(ex) + " " + Quoted(out)).exitCode,
                  c.exitCode)
            << c.what;
        EXPECT_FALSE(FileExists(out)) << c.what;
    }
}

TEST_F(ImageCommandTest, ReportIsTheLogWindowText) {
    CurrentType = kTypeA;
    ASSERT_TRUE(ReadSettingsFile(settingsPath_));
    CurrentType = Settings.ModelCode;
    std::u16string text;
    // The same settings are reported in-process, and the CLI's output must be that text converted
    // to UTF-8.
    ASSERT_TRUE(BuildSettingsReport(text));
    CliRun run = RunCli("report " + Quoted(settingsPath_));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ToUtf8(text));
    EXPECT_NE(run.out.find("入力１：B1848B2650B4015B3224FF\r\n火災発生\r\n"), std::string::npos);
}

TEST_F(ImageCommandTest, UnbuildableSettingsGiveNoImageAndNoReport) {
    const std::string bad = dir_.File("bad.INI");
    // A password holding a letter makes the settings unbuildable. `image` then exits 1 without
    // printing anything or creating the dump, and `report` likewise prints nothing.
    TempDir::WriteBytes(bad, MailSettingsFile("パスワード=12a4\r\n"));
    const std::string in = dir_.File("in.bin");
    CliRun image = RunCli("image " + Quoted(bad) + " --internal-out " + Quoted(in));
    EXPECT_EQ(image.exitCode, 1);
    EXPECT_EQ(image.out, "");
    EXPECT_FALSE(FileExists(in));
    CliRun report = RunCli("report " + Quoted(bad));
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.out, "");
}

// Dumps named on the command line only ever become regular files: a symbolic
// link, a pipe or a folder at the name is refused and left as it was.
TEST_F(ImageCommandTest, DumpsNeverReplaceALinkADeviceOrAFolder) {
    TempDir::WriteBytes(dir_.File("victim"), "victim");
    ASSERT_EQ(::symlink(dir_.File("victim").c_str(), dir_.File("link.bin").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir_.File("fifo.bin").c_str(), 0600), 0);
    // A symbolic link to a victim file, a pipe and a folder each sit at a name later given as a
    // dump path.
    ASSERT_EQ(::mkdir(dir_.File("folder.bin").c_str(), 0700), 0);
    struct Case {
        const char* name;
        const char* says;
        PathKind kind;
    } cases[] = {
        {"link.bin", "is a symbolic link", PathKind::Symlink},
        {"fifo.bin", "is a device, pipe or socket", PathKind::Other},
        {"folder.bin", "is a folder", PathKind::Directory},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--internal-out", "--external-out"}) {
            CliRun run = RunCli("image " + Quoted(settingsPath_) + " " + option + " " + Quoted(dir_.File(c.name)));
            EXPECT_EQ(run.exitCode, 2) << c.name;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // After each refusal the path is still of its original kind. The victim check below
            // shows nothing was written through the link.
            EXPECT_EQ(KindOfPath(dir_.File(c.name)), c.kind) << c.name;
        }
    }
    EXPECT_EQ(TempDir::ReadBytes(dir_.File("victim")), "victim");
    // A regular file is replaced.
    TempDir::WriteBytes(dir_.File("old.bin"), "old");
    EXPECT_EQ(RunCli("image " + Quoted(settingsPath_) + " --internal-out " + Quoted(dir_.File("old.bin"))).exitCode, 0);
    // A regular file at the name is overwritten with the full 256-byte internal dump.
    EXPECT_EQ(TempDir::ReadBytes(dir_.File("old.bin")).size(), 256u);
}

// --force replaces a file the user may write; it never overrides a missing
// write permission.
TEST_F(ImageCommandTest, ForceDoesNotOverrideAMissingWritePermission) {
    const std::string in = dir_.File("in.bin"), ex = dir_.File("ex.bin"), out = dir_.File("out.INI");
    ASSERT_EQ(RunCli("image " + Quoted(settingsPath_) + " --internal-out " + Quoted(in) + " --external-out " +
                     Quoted(ex)).exitCode, 0);
    TempDir::WriteBytes(out, "locked");
    // The output is made read-only. Even with --force, load-image must exit 2 with a permission
    // error and leave "locked" in place.
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    CliRun run = RunCli("load-image --force --type D " + Quoted(in) + " " + Quoted(ex) + " " + Quoted(out));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no write permission"), std::string::npos) << run.err;
    EXPECT_EQ(TempDir::ReadBytes(out), "locked");
}

TEST_F(ImageCommandTest, UsageErrors) {
    // Missing files, an extra argument, an unknown type, a load-image without --type and a report
    // without a file all exit with 2.
    for (const char* args : {"image", "image a b", "load-image --type X a b c", "load-image a b c", "report"})
        EXPECT_EQ(RunCli(args).exitCode, 2) << args;
}

}  // namespace
}  // namespace du21r::test
