/*
 * Tests the device-settings module, which keeps its state in globals: the chosen device type, the
 * working and saved settings, the device version and two centre command lists. The fixture puts
 * those globals back to their start-up values before each test, and partly again after it, because
 * the tests write them directly. The tests cover the defaults ResetSettings fills in, change
 * detection between working and saved settings, choosing and remapping centre procedures by type
 * and version, and parsing the device's version reply. They also cover dial-string checks, packing
 * dial characters into nibbles, the hex helpers, and file paths and DOS-style file times under the
 * program folder.
 */
#include "core/device_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <array>
#include <ctime>
#include <set>

#include "common/temp_dir.h"
#include "support/app_paths.h"

namespace du21r {
namespace {

// Every test starts from the start-up state of the module.
class DeviceSettingsTest : public ::testing::Test {
  protected:
    // The start-up state has no type chosen, default settings, version 300 and empty centre lists.
    void SetUp() override {
        CurrentType = kTypeNone;
        CurrentFilePath.clear();
        Settings = DeviceSettings{};
        SavedSettings = DeviceSettings{};
        DeviceVersion = 300;
        DeviceVersionText.clear();
        CenterCmdList.Clear();
        CenterCmdListV2.Clear();
    }
    // After each test only the type, the version and both lists are reset; the settings are left
    // for the next SetUp.
    void TearDown() override {
        CurrentType = kTypeNone;
        DeviceVersion = 300;
        CenterCmdList.Clear();
        CenterCmdListV2.Clear();
    }
};

TEST_F(DeviceSettingsTest, TypeAndModelNames) {
    EXPECT_EQ(TypeName(kTypeA), u"Ａタイプ");
    EXPECT_EQ(TypeName(kTypeD), u"Ｄタイプ");
    EXPECT_EQ(ModelName(kTypeA), u"Sentovarin 21NA");
    EXPECT_EQ(ModelName(kTypeD), u"Sentovarin 21ND");
    // An unknown type, kTypeNone or 7, gives an empty name rather than an error.
    EXPECT_EQ(TypeName(kTypeNone), u"");
    EXPECT_EQ(ModelName(7), u"");
}

TEST_F(DeviceSettingsTest, ResetGivesTheNewSettingsDefaults) {
    CurrentType = kTypeD;
    // s starts with a few fields set by hand, so the test shows that the reset clears them.
    DeviceSettings s;
    s.TelNum[2] = u"0312345678";
    s.ContactMessage[11] = u"復電";
    s.AllowExt = true;
    ResetSettings(s);

    // The model code comes from CurrentType, not from the settings passed in.
    EXPECT_EQ(s.ModelCode, kTypeD);
    EXPECT_FALSE(s.AllClearCall || s.EachClearCall || s.PowerFailReport || s.AllowIncoming ||
                 s.IgnoreInputAtPowerOn);
    EXPECT_EQ(s.DialType, 1);
    // The per-input and per-destination arrays are indexed from 1 up to their count.
    for (int i = 1; i <= kInputs; ++i) {
        EXPECT_EQ(s.InputType[i], 0);
        EXPECT_EQ(s.ChatterTime[i], 700);
    }
    for (int i = 1; i <= kDestinations; ++i) {
        EXPECT_EQ(s.TelType[i], kTelNotUsed);
        EXPECT_FALSE(s.MustCall[i]);
        EXPECT_TRUE(s.TelNum[i].empty());
        EXPECT_TRUE(s.CenterNumber[i].empty());
    }
    EXPECT_EQ(s.MaxFullWidth, 50);
    EXPECT_EQ(s.MaxHalfWidth, 50);
    EXPECT_TRUE(s.AllowFree);
    EXPECT_FALSE(s.AllowExt);
    EXPECT_TRUE(s.AllowKuten);
    EXPECT_EQ(s.MojiLimitNo, 0);
    EXPECT_EQ(s.Password, u"7391");
    EXPECT_EQ(s.CharSendWait, 10);
    EXPECT_EQ(s.AbortTimer, 120);
    EXPECT_EQ(s.CallTimer, 30);
    EXPECT_TRUE(s.IdCode.empty());
    for (int i = 1; i <= kMessages; ++i) EXPECT_TRUE(s.ContactMessage[i].empty());

    // Twelve distinct four-digit commands, none equal to the password.
    std::set<std::u16string> codes;
    for (int a = 1; a <= kTeleconCmds; ++a) {
        EXPECT_TRUE(IsFourDigitCode(s.TeleconCmd[a])) << a;
        EXPECT_NE(s.TeleconCmd[a], s.Password);
        codes.insert(s.TeleconCmd[a]);
    }
    // A set of size twelve means no two commands repeat.
    EXPECT_EQ(codes.size(), 12u);
}

TEST_F(DeviceSettingsTest, IsSettingsChanged) {
    EXPECT_FALSE(IsSettingsChanged());  // nothing chosen yet

    CurrentType = kTypeA;
    ResetSettings(Settings);
    // Copying into SavedSettings makes the two identical, which is the unchanged starting point.
    SavedSettings = Settings;
    EXPECT_FALSE(IsSettingsChanged());

    Settings.ModelCode = kTypeD;  // the model code is not compared
    EXPECT_FALSE(IsSettingsChanged());

    struct Edit {
        const char* what;
        void (*apply)(DeviceSettings&);
    } edits[] = {
        {"flag", [](DeviceSettings& s) { s.PowerFailReport = true; }},
        {"integer", [](DeviceSettings& s) { s.DialType = 2; }},
        {"last input type", [](DeviceSettings& s) { s.InputType[8] = 1; }},
        {"chatter", [](DeviceSettings& s) { s.ChatterTime[3] = 701; }},
        {"last message", [](DeviceSettings& s) { s.ContactMessage[11] = u"x"; }},
        {"centre", [](DeviceSettings& s) { s.CenterNumber[6] = u"D9"; }},
        {"command", [](DeviceSettings& s) { s.TeleconCmd[12] = u"0000"; }},
        {"id code", [](DeviceSettings& s) { s.IdCode = u"A"; }},
    };
    // Each edit starts again from the saved copy, so exactly one field differs and each field is
    // shown to be compared on its own.
    for (const auto& e : edits) {
        Settings = SavedSettings;
        e.apply(Settings);
        EXPECT_TRUE(IsSettingsChanged()) << e.what;
    }

    // Same text in another case is a change.
    SavedSettings.CenterNumber[1] = u"D9,123";
    Settings = SavedSettings;
    Settings.CenterNumber[1] = u"d9,123";
    EXPECT_TRUE(IsSettingsChanged());

    // With no type chosen, the function reports no change whatever the settings hold.
    CurrentType = kTypeNone;
    EXPECT_FALSE(IsSettingsChanged());
}

// Both lists get the same entry names in the same order, so index k pairs a procedure in one list
// with its counterpart in the other; entry 0 has an empty procedure in both.
void FillCentreLists() {
    CenterCmdList.AddObject(u"(ユーザー設定)", std::u16string());
    CenterCmdListV2.AddObject(u"(ユーザー設定)", std::u16string());
    for (int k = 1; k <= 6; ++k) {
        std::u16string n(1, char16_t(u'0' + k));
        CenterCmdList.AddObject(u"centre" + n, u"D9," + n + u"#");
        CenterCmdListV2.AddObject(u"centre" + n, u"E" + n + u",,#");
    }
}

TEST_F(DeviceSettingsTest, CurrentCenterListFollowsTypeAndVersion) {
    struct Case {
        int16_t type;
        int16_t version;
        bool v2;
    } cases[] = {
        {kTypeA, 299, true},  {kTypeA, 300, false}, {kTypeA, 312, false},
        {kTypeD, 100, false}, {kTypeD, 299, false}, {kTypeNone, 299, false},
    };
    // Only type A below version 300 selects CenterCmdListV2, and the address comparison checks
    // that the global list itself is returned, not a copy of it.
    for (const auto& c : cases) {
        CurrentType = c.type;
        DeviceVersion = c.version;
        EXPECT_EQ(&CurrentCenterList(), c.v2 ? &CenterCmdListV2 : &CenterCmdList)
            << c.type << "/" << c.version;
    }
}

TEST_F(DeviceSettingsTest, RemapCenterNumbers) {
    FillCentreLists();
    CurrentType = kTypeA;

    // Below version 300, each procedure found in CenterCmdList is replaced by the procedure at the
    // same index in CenterCmdListV2. Empty entries, text found in neither list and text already
    // taken from CenterCmdListV2 stay as they are.
    DeviceVersion = 299;
    Settings.CenterNumber[1] = CenterCmdList.ObjectString(5);
    Settings.CenterNumber[2] = u"";
    Settings.CenterNumber[3] = u"123#";                          // user procedure
    Settings.CenterNumber[4] = CenterCmdListV2.ObjectString(2);  // already old form
    RemapCenterNumbers();
    EXPECT_EQ(Settings.CenterNumber[1], CenterCmdListV2.ObjectString(5));
    EXPECT_EQ(Settings.CenterNumber[2], u"");
    EXPECT_EQ(Settings.CenterNumber[3], u"123#");
    EXPECT_EQ(Settings.CenterNumber[4], CenterCmdListV2.ObjectString(2));

    // From version 300 the mapping runs the other way, from CenterCmdListV2 back to CenterCmdList.
    DeviceVersion = 300;
    RemapCenterNumbers();
    EXPECT_EQ(Settings.CenterNumber[1], CenterCmdList.ObjectString(5));
    EXPECT_EQ(Settings.CenterNumber[2], u"");
    EXPECT_EQ(Settings.CenterNumber[3], u"123#");
    EXPECT_EQ(Settings.CenterNumber[4], CenterCmdList.ObjectString(2));

    // Nothing changes for the D type.
    CurrentType = kTypeD;
    DeviceVersion = 299;
    RemapCenterNumbers();
    EXPECT_EQ(Settings.CenterNumber[1], CenterCmdList.ObjectString(5));
}

TEST_F(DeviceSettingsTest, RemapLeavesEmptyElementsEmptyEvenWhenAListHasAnEmptyProcedure) {
    FillCentreLists();
    // Entry 7 has an empty procedure in CenterCmdList, so an empty centre number could match it;
    // the test expects every empty entry to stay empty rather than take E7.
    CenterCmdList.AddObject(u"centre7", std::u16string());
    CenterCmdListV2.AddObject(u"centre7", u"E7");
    CurrentType = kTypeA;
    DeviceVersion = 299;
    RemapCenterNumbers();
    for (int i = 1; i <= kDestinations; ++i) EXPECT_EQ(Settings.CenterNumber[i], u"") << i;
}

TEST_F(DeviceSettingsTest, RemapLeavesAProcedureWithoutCounterpartAlone) {
    FillCentreLists();
    CenterCmdList.AddObject(u"centre7", u"D9,7#");  // the old list has no entry 7
    CurrentType = kTypeA;
    DeviceVersion = 299;
    Settings.CenterNumber[1] = u"D9,7#";
    // CenterCmdListV2 has no entry 7 to map to, so the procedure is left as it was.
    RemapCenterNumbers();
    EXPECT_EQ(Settings.CenterNumber[1], u"D9,7#");
}

TEST_F(DeviceSettingsTest, ParseDeviceVersion) {
    struct Case {
        std::u16string reply;
        int32_t result;
        std::u16string text;  // DeviceVersionText afterwards (starts as "old")
        int16_t version;      // DeviceVersion afterwards (starts as 300)
    } cases[] = {
        {u"312/305", 312, u"3.12/305", 305},
        {u"ABC/305", 0, u"old", 305},
        {u"312", 312, u"3.12", 300},
        {u"31", 0, u"old", 300},
        {u"", 0, u"old", 300},
        {u"299/29x", 299, u"2.99/29x", 300},
        {u"１２３/299", 0, u"old", 299},  // full-width digits are not digits
    };
    // Each case starts from the same text and version. The part before '/' must be three ASCII
    // digits; it is then returned and shown as d.dd, with anything after it copied as is. The part
    // after '/' sets DeviceVersion only when it is three digits, whatever the first part holds, as
    // "ABC/305" and the full-width case show.
    for (const auto& c : cases) {
        DeviceVersionText = u"old";
        DeviceVersion = 300;
        EXPECT_EQ(ParseDeviceVersion(c.reply), c.result);
        EXPECT_EQ(DeviceVersionText, c.text);
        EXPECT_EQ(DeviceVersion, c.version);
    }
    // 300 is the first version that counts as 300 or later.
    EXPECT_FALSE(IsVersion300OrLater(299));
    EXPECT_TRUE(IsVersion300OrLater(300));
}

TEST_F(DeviceSettingsTest, DialStringAndCodeChecks) {
    struct Case {
        std::u16string text;
        bool dial, four, d9, digit;
    } cases[] = {
        {u"", false, false, false, false},         {u"0312345678", true, false, false, false},
        {u"03-1234", false, false, false, false},  {u"*2*2#,", true, false, false, false},
        {u"D9,123", false, false, true, false},    {u"d9", false, false, false, false},
        {u"1234", true, true, false, false},       {u"123", true, false, false, false},
        {u"12345", true, false, false, false},     {u"12a4", false, false, false, false},
        {u"１２３４", false, false, false, false}, {u"7", true, false, false, true},
        {u"D", false, false, false, false},
    };
    // IsDialString accepts only ASCII digits, '*', '#' and ','. IsFourDigitCode needs exactly four
    // ASCII digits, StartsWithD9 matches only an upper-case D9 prefix, and IsDigitChar is true
    // only for a single ASCII digit.
    for (const auto& c : cases) {
        EXPECT_EQ(IsDialString(c.text), c.dial);
        EXPECT_EQ(IsFourDigitCode(c.text), c.four);
        EXPECT_EQ(StartsWithD9(c.text), c.d9);
        EXPECT_EQ(IsDigitChar(c.text), c.digit);
    }
    // DigitsOnly keeps the ASCII digits, including the 9 of D9, and drops letters, punctuation and
    // full-width digits.
    EXPECT_EQ(DigitsOnly(u"D9,1a2#3４"), u"9123");
}

TEST_F(DeviceSettingsTest, IsValidTelNum) {
    Settings.TelNum[1] = std::u16string(24, u'1');
    Settings.TelNum[2] = std::u16string(25, u'1');
    Settings.TelNum[3] = u"";
    Settings.TelNum[4] = u"03-1234";
    Settings.TelNum[5] = u"0,,03*#";
    // 24 dial characters pass and 25 fail; empty text and text with non-dial characters fail,
    // while commas, '*' and '#' are allowed.
    EXPECT_TRUE(IsValidTelNum(1));
    EXPECT_FALSE(IsValidTelNum(2));
    EXPECT_FALSE(IsValidTelNum(3));
    EXPECT_FALSE(IsValidTelNum(4));
    EXPECT_TRUE(IsValidTelNum(5));
    // Indices 0 and 7 give false rather than an error.
    EXPECT_FALSE(IsValidTelNum(0));
    EXPECT_FALSE(IsValidTelNum(7));
}

TEST_F(DeviceSettingsTest, SplitOutsideLinePrefix) {
    struct Case {
        std::u16string in;
        int16_t prefix;
        std::u16string out;
    } cases[] = {
        {u"0,,03123", 0, u"03123"},
        {u"0,0312", 15, u"0,0312"},
        {u"9,,", 9, u""},
        {u"0,", 15, u"0,"},
        {u"", 15, u""},
        {u"#,,1", 15, u"#,,1"},
    };
    // A leading ASCII digit followed by two commas is returned and those three characters are
    // removed. Anything else returns 15 and leaves tel unchanged, including a single comma or a
    // leading '#'.
    for (auto c : cases) {
        std::u16string tel = c.in;
        EXPECT_EQ(SplitOutsideLinePrefix(tel), c.prefix) << std::string(c.in.begin(), c.in.end());
        EXPECT_EQ(tel, c.out);
    }
}

TEST_F(DeviceSettingsTest, DialNibblesAndPacking) {
    const std::u16string chars = u"0123456789*#,DEx";
    // Digits map to their own value, '*' to 10, '#' to 11, ',' to 12, 'D' to 13, 'E' to 14, and
    // any other character, lower-case d included, to 15.
    for (size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(DialCharToNibble(chars[i]), int(i));
    EXPECT_EQ(DialCharToNibble(u'd'), 15);

    struct Case {
        std::u16string text;
        std::array<uint8_t, 4> bytes;
    } cases[] = {
        {u"12#", {0x12, 0xBF, 0xFF, 0xFF}},
        {u"", {0xFF, 0xFF, 0xFF, 0xFF}},
        {u"*,DE", {0xAC, 0xDE, 0xFF, 0xFF}},
        {u"1234567890", {0x12, 0x34, 0x56, 0x78}},  // the rest does not fit
        {u"1234567", {0x12, 0x34, 0x56, 0x7F}},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 6> buf{0, 0, 0, 0, 0x55, 0x55};  // guard bytes after the field
        // Characters are packed two per byte, the first in the high nibble, and unused nibbles are
        // filled with F, so "12#" gives 0x12 and then 0xBF. Packing stops at the field length:
        // eight characters fill the four bytes and the guard bytes keep 0x55.
        PackDialString(buf.data(), 4, c.text);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i], c.bytes[i]) << i;
        EXPECT_EQ(buf[4], 0x55);
        EXPECT_EQ(buf[5], 0x55);
    }
}

TEST_F(DeviceSettingsTest, HexHelpers) {
    // Bytes become two upper-case hex digits, zero-padded.
    EXPECT_EQ(ByteToHex2(0x00), u"00");
    EXPECT_EQ(ByteToHex2(0x0A), u"0A");
    EXPECT_EQ(ByteToHex2(0xBF), u"BF");
    EXPECT_EQ(ByteToHex2(0xFF), u"FF");
    // HexToDialString maps the nibbles back: A to '*', B to '#', C to ','. D and E stay as
    // letters, and the first F ends the text, so the 99 after it is dropped and a leading F gives
    // an empty string.
    EXPECT_EQ(HexToDialString(u"12AB3CF99"), u"12*#3,");
    EXPECT_EQ(HexToDialString(u"D9E0"), u"D9E0");
    EXPECT_EQ(HexToDialString(u"F123"), u"");
    EXPECT_EQ(HexToDialString(u""), u"");
}

TEST_F(DeviceSettingsTest, ProgramFolderFiles) {
    test::TempDir dir;
    // Both paths are built from the folder set here, and the preferences file is named after the
    // program.
    SetProgramFolder(dir.Path());
    EXPECT_EQ(PreferencesFilePath(), dir.Path() + "/" + ProgramName() + ".CFG");
    EXPECT_EQ(ReferenceDataFilePath(), dir.Path() + "/DEFAULT.CFG");

    EXPECT_FALSE(FileExists(ReferenceDataFilePath()));
    // A missing file gives FileAge -1.
    EXPECT_EQ(FileAge(ReferenceDataFilePath()), -1);
    EXPECT_FALSE(FileExists(dir.Path()));  // a directory is not a file
    EXPECT_FALSE(FileExists(""));

    test::TempDir::WriteBytes(ReferenceDataFilePath(), "x");
    std::tm when{};
    when.tm_year = 2004 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 1;
    when.tm_hour = 10;
    when.tm_min = 15;
    when.tm_sec = 31;
    // tm_isdst -1 lets mktime decide daylight saving for local time, and tm_mon counts from zero,
    // so 5 is month 6 in the stamp.
    when.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&when);
    ASSERT_EQ(::utime(ReferenceDataFilePath().c_str(), &times), 0);
    // The DOS stamp puts the date word in the high 16 bits as (year - 1980) << 9 | month << 5 |
    // day, and the time word in the low 16 bits as hour << 11 | minute << 5 | seconds / 2; 31
    // seconds become 15 two-second units.
    const int32_t expected = (((2004 - 1980) << 9 | 6 << 5 | 1) << 16) | (10 << 11 | 15 << 5 | 15);
    EXPECT_EQ(FileAge(ReferenceDataFilePath()), expected);
    EXPECT_TRUE(FileExists(ReferenceDataFilePath()));

    // Times a DOS stamp cannot hold still count as an existing file.
    for (int year : {1975, 2060}) {
        when.tm_year = year - 1900;
        times.actime = times.modtime = std::mktime(&when);
        ASSERT_EQ(::utime(ReferenceDataFilePath().c_str(), &times), 0);
        // Only a non-negative result is required, since -1 stands for a missing file.
        EXPECT_GE(FileAge(ReferenceDataFilePath()), 0) << year;
    }
    // Clearing the folder keeps later tests from building paths inside this temporary directory.
    SetProgramFolder("");
}

}  // namespace
}  // namespace du21r
