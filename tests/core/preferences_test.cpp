/*
 * Tests the preferences store, a file named DU21R.CFG in the program folder, written as code page
 * 932 text with CRLF line ends. SetUp points the program folder at a fresh temporary directory, so
 * every getter and setter in a test reads and writes only that directory's file. The tests cover
 * the defaults when no file exists, setters that keep sections they do not own, hand-edited values
 * with spaces around them, and values that cannot be converted falling back to their defaults.
 * They also check that a file that is not code page 932 text is never rewritten, and that port
 * assignments can be added and removed.
 */
#include "core/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override { SetProgramFolder(dir.Path()); }
    // The folder is reset to empty so no later test reads or writes a directory that belongs to
    // this fixture.
    void TearDown() override { SetProgramFolder(""); }
    // Sjis turns the UTF-8 literal into code page 932 bytes, the encoding the store reads and
    // writes.
    void WritePrefs(const std::string& utf8) { TempDir::WriteBytes(dir.File("DU21R.CFG"), Sjis(utf8)); }
    std::string Prefs() const { return TempDir::ReadBytes(dir.File("DU21R.CFG")); }

    TempDir dir;
};

TEST_F(PreferencesTest, FileLivesInTheProgramFolderUnderTheProgramName) {
    EXPECT_EQ(PreferencesFilePath(), dir.File("DU21R.CFG"));
}

TEST_F(PreferencesTest, WithoutAFileEveryPreferenceHasItsDefault) {
    EXPECT_TRUE(GetComAuto());
    EXPECT_EQ(GetComPort(), 1);
    EXPECT_FALSE(GetIgnoreErrors());
    EXPECT_EQ(GetPortAssignment(1), "");
    // Getters only read: asking for every default must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("DU21R.CFG")));
}

TEST_F(PreferencesTest, SettersKeepTheRecentFiles) {
    WritePrefs("[履歴]\r\nFILE0=C:\\現場\\A.INI\r\nFILE1=B.INI\r\n");
    ASSERT_TRUE(SetComPort(3));
    ASSERT_TRUE(SetComAuto(false));
    EXPECT_EQ(GetComPort(), 3);
    EXPECT_FALSE(GetComAuto());
    // The setters keep the recent-files section byte for byte, append their own section after a
    // blank line, and write the boolean as False.
    EXPECT_EQ(Prefs(), Sjis("[履歴]\r\nFILE0=C:\\現場\\A.INI\r\nFILE1=B.INI\r\n\r\n[SV21設定]\r\nCOMポート="
                            "3\r\nCOM自動=False\r\n"));
}

TEST_F(PreferencesTest, HandWrittenValuesAreRead) {
    WritePrefs(
        ";手で書いた\r\n[SV21設定]\r\nIgnoreErrors=True\r\nCOM自動=0\r\nCOMポート= 4 \r\n"
        "[ポート割当]\r\nCOM1= /dev/ttyUSB0 \r\nCOM2=/dev/ttyS0\r\n");
    EXPECT_TRUE(GetIgnoreErrors());
    // "0" reads as false, and the spaces around " 4 " and " /dev/ttyUSB0 " are dropped before the
    // values are converted.
    EXPECT_FALSE(GetComAuto());
    EXPECT_EQ(GetComPort(), 4);
    EXPECT_EQ(GetPortAssignment(1), "/dev/ttyUSB0");
    EXPECT_EQ(GetPortAssignment(2), "/dev/ttyS0");
    // A port with no entry in the assignment section gives an empty string.
    EXPECT_EQ(GetPortAssignment(3), "");
}

TEST_F(PreferencesTest, ValuesThatCannotBeConvertedGiveTheDefaults) {
    struct Case {
        const char* comAuto;
        const char* comPort;
        const char* ignoreErrors;
    } cases[] = {
        {"maybe", "COM3", "sometimes"},
        {"", "", ""},
        {"True False", "70000", "1e999x"},
    };
    for (const auto& c : cases) {
        // Each case rewrites the whole file, so no value from an earlier case can carry over.
        WritePrefs(std::string("[SV21設定]\r\nCOM自動=") + c.comAuto + "\r\nCOMポート=" + c.comPort +
                   "\r\nIgnoreErrors=" + c.ignoreErrors + "\r\n");
        EXPECT_TRUE(GetComAuto()) << c.comAuto;
        EXPECT_EQ(GetComPort(), 1) << c.comPort;
        EXPECT_FALSE(GetIgnoreErrors()) << c.ignoreErrors;
    }
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // Written by an editor in UTF-8: no code page 932 text.
    const std::string utf8 = "[SV21設定]\r\nCOMポート=5\r\n[ポート割当]\r\nCOM1=/dev/ttyACM0\r\n";
    TempDir::WriteBytes(dir.File("DU21R.CFG"), utf8);
    EXPECT_EQ(GetComPort(), 1);
    // Because the file could not be read, every setter returns false, and the unchanged bytes
    // checked below show that nothing was written.
    EXPECT_FALSE(SetComPort(2));
    EXPECT_FALSE(SetComAuto(true));
    EXPECT_FALSE(SetPortAssignment(1, "/dev/ttyUSB1"));
    EXPECT_EQ(TempDir::ReadBytes(dir.File("DU21R.CFG")), utf8);
}

TEST_F(PreferencesTest, PortAssignmentsArePinnedAndRemoved) {
    ASSERT_TRUE(SetPortAssignment(1, "/dev/ttyUSB0"));
    ASSERT_TRUE(SetPortAssignment(9, "/dev/serial/by-id/usb-Prolific-if00-port0"));
    EXPECT_EQ(GetPortAssignment(1), "/dev/ttyUSB0");
    EXPECT_EQ(GetPortAssignment(9), "/dev/serial/by-id/usb-Prolific-if00-port0");
    // Assigning an empty string removes the key, so the section written below holds only COM9.
    ASSERT_TRUE(SetPortAssignment(1, ""));
    EXPECT_EQ(GetPortAssignment(1), "");
    EXPECT_EQ(GetPortAssignment(9), "/dev/serial/by-id/usb-Prolific-if00-port0");
    EXPECT_EQ(Prefs(), Sjis("[ポート割当]\r\nCOM9=/dev/serial/by-id/usb-Prolific-if00-port0\r\n"));
}

}  // namespace
}  // namespace du21r
