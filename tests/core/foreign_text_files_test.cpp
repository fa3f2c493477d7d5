// Settings files, the reference data file and the preferences file saved by a
// Linux editor (UTF-8, LF line ends): refused or left unused as before, with a
// message that says why and what to do, in the application and in du21r-cli.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/run_program.h"
#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "recording_startup_host.h"
#include "support/app_paths.h"
#include "text/cp932.h"

namespace du21r {
namespace {

using test::ScriptedPrompt;
using test::Sjis;
using test::TempDir;

// The same settings file as a Linux editor would save it.
struct Foreign {
    const char* what;
    std::string bytes;
    std::u16string says;  // in the application's message
    std::string saysCli;  // in du21r-cli's
};

std::vector<Foreign> ForeignSettingsFiles() {
    return {
        {"UTF-8, LF", "[設定]\nSentovarin の機種=3\n", u"文字コードがUTF-8です。", "is UTF-8 text"},
        {"UTF-8, CR LF", "[設定]\r\nSentovarin の機種=3\r\n", u"文字コードがUTF-8です。", "is UTF-8 text"},
        {"code page 932, LF", Sjis("[設定]\nSentovarin の機種=3\n"), u"改行がLFだけです。", "end in LF only"},
    };
}

class ForeignTextFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProgramFolder(dir.Path());
        dir.CopyShipped({"DEFAULT.CFG"});
        for (const char* name : {"Step1.bmp", "Step2.bmp", "Step3.bmp"})
            TempDir::WriteBytes(dir.File(name), "x");
        CurrentType = kTypeA;
        ResetSettings(Settings);
    }
    void TearDown() override { SetProgramFolder(""); }

    // du21r-cli from a copy in the scratch folder, beside its reference data file and logs.
    test::ProgramRun Cli(const std::vector<std::string>& args) {
        TempDir::WriteBytes(dir.File("du21r-cli"), TempDir::ReadBytes(test::BuiltProgram("du21r-cli")));
        EXPECT_EQ(::chmod(dir.File("du21r-cli").c_str(), 0755), 0);
        return test::RunProgram(dir.File("du21r-cli"), args);
    }

    TempDir dir;
};

TEST_F(ForeignTextFilesTest, ASettingsFileIsRefusedWithTheReasonInTheSameMessage) {
    for (const Foreign& f : ForeignSettingsFiles()) {
        SCOPED_TRACE(f.what);
        const std::string path = dir.File("site.ini");
        TempDir::WriteBytes(path, f.bytes);
        Settings.Password = u"1234";
        ScriptedPrompt prompt;
        SettingsReadResult read;
        EXPECT_FALSE(ReadSettingsFile(path, &read));
        EXPECT_EQ(read.failure, SettingsReadFailure::NotSettings);
        EXPECT_EQ(Settings.Password, u"1234");
        ASSERT_EQ(prompt.boxes.size(), 1u) << "one fault, one message";
        EXPECT_EQ(prompt.boxes[0].title, u"設定ファイル読み込みエラー");
        EXPECT_EQ(prompt.boxes[0].text.rfind(
                      u"指定されたファイルは、Sentovarin 21V の設定ファイルではありません。\r\n", 0),
                  0u);
        EXPECT_NE(prompt.boxes[0].text.find(f.says), std::u16string::npos);
        EXPECT_NE(prompt.boxes[0].text.find(FromUtf8(path)), std::u16string::npos);

        for (const char* command : {"show", "check"}) {
            const test::ProgramRun run = Cli({command, path});
            EXPECT_EQ(run.exitCode, 2) << command;
            EXPECT_NE(run.err.find(f.saysCli), std::string::npos) << run.err;
        }
    }
    // A file that is simply another program's is refused as before, without a reason it does not have.
    TempDir::WriteBytes(dir.File("other.ini"), "[Window]\r\nLeft=1\r\n");
    ScriptedPrompt prompt;
    EXPECT_FALSE(ReadSettingsFile(dir.File("other.ini")));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, u"指定されたファイルは、Sentovarin 21V の設定ファイルではありません。");
}

TEST_F(ForeignTextFilesTest, AReferenceDataFileFromAnotherEditorIsOneWarningSayingWhy) {
    // The shipped file with its line ends turned into LF.
    std::string lf;
    for (char c : TempDir::ReadBytes(dir.File("DEFAULT.CFG")))
        if (c != '\r') lf += c;
    const std::vector<Foreign> files = {
        {"code page 932, LF", lf, u"改行がLFだけです。", "end in LF only"},
        {"UTF-8, CR LF", "[フリーメッセージコード]\r\n11=\"ｱ ｱア\"\r\n", u"文字コードがUTF-8です。",
         "is UTF-8 text"},
    };
    for (const Foreign& f : files) {
        SCOPED_TRACE(f.what);
        TempDir::WriteBytes(dir.File("DEFAULT.CFG"), f.bytes);
        ScriptedPrompt prompt;
        test::RecordingStartupHost host;
        // Start-up goes on (settings can still be edited and saved); sending is refused.
        EXPECT_EQ(RunStartup(host), StartupResult::Running);
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_EQ(prompt.boxes[0].title, u"DU21R設定");
        EXPECT_NE(prompt.boxes[0].text.find(f.says), std::u16string::npos);

        TempDir::WriteBytes(dir.File("site.ini"), Sjis("[設定]\r\nSentovarin の機種=3\r\n"));
        const test::ProgramRun check = Cli({"check", dir.File("site.ini")});
        EXPECT_EQ(check.exitCode, 2);
        EXPECT_NE(check.err.find(dir.File("DEFAULT.CFG") + ": "), std::string::npos) << check.err;
        EXPECT_NE(check.err.find(f.saysCli), std::string::npos) << check.err;
    }
}

TEST_F(ForeignTextFilesTest, APreferencesFileFromAnotherEditorIsSaidOnceAtStartAndTheProgramGoesOn) {
    TempDir::WriteBytes(dir.File("DU21R.CFG"), "[ポート割当]\nCOM1=/home/you/sentovarin\n");
    ScriptedPrompt prompt;
    test::RecordingStartupHost host;
    EXPECT_EQ(RunStartup(host), StartupResult::Running);
    EXPECT_EQ(host.actions,
              (std::vector<std::string>{"busy", "codes", "normal", "select", "dontshow", "normal"}));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, u"DU21R設定");
    EXPECT_NE(prompt.boxes[0].text.find(u"ポート割当"), std::u16string::npos);
    EXPECT_NE(prompt.boxes[0].text.find(u"文字コードがUTF-8です。"), std::u16string::npos);
    EXPECT_NE(prompt.boxes[0].text.find(u"改行がLFだけです。"), std::u16string::npos);

    TempDir::WriteBytes(dir.File("DU21R.CFG"), Sjis("[ポート割当]\r\nCOM1=/home/you/sentovarin\r\n"));
    ScriptedPrompt quiet;
    test::RecordingStartupHost again;
    EXPECT_EQ(RunStartup(again), StartupResult::Running);
    EXPECT_TRUE(quiet.boxes.empty());
}

}  // namespace
}  // namespace du21r
