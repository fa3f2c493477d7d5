// The display sample of the message page: sample text and its layout in rows
// of 20 half-width columns with unconvertible characters in red.
#include "editor/display_sample.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "encoding/reference_data.h"

namespace du21r {
namespace {

class DisplaySampleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // ｱ and ア share code 11 shown as ｱ; code 12 has the two-character display form "ｲｲ".
        const std::string file =
            "[" + test::Sjis("フリーメッセージコード") + "]\r\n11=" + test::Sjis("\"ｱ ｱア\"") +
            "\r\n12=" + test::Sjis("\"ｲｲｲ\"") + "\r\n16=" + test::Sjis("A A") + "\r\n[" +
            test::Sjis("拡張フリーメッセージコード") + "]\r\n11=" + test::Sjis("ｧ ｧ") + "\r\n";
        test::TempDir::WriteBytes(dir_.File("DEFAULT.CFG"), file);
        LoadCodeTables(dir_.File("DEFAULT.CFG"));
        CurrentType = kTypeA;
        ResetSettings(Settings);
    }
    void TearDown() override {
        FreeMsgCodeList.Clear();
        FreeMsgCharList.Clear();
        ExtMsgCodeList.Clear();
        ExtMsgCharList.Clear();
        CurrentType = kTypeNone;
    }
    test::TempDir dir_;
};

TEST_F(DisplaySampleTest, SampleTextJoinsIdCodeMessageAndSuffix) {
    Settings.IdCode = u"ABC";
    Settings.ContactMessage[1] = u"X";
    Settings.ContactMessage[9] = u"Y";
    Settings.EachClearCall = true;
    Settings.AllowFree = true;
    EXPECT_EQ(BuildSampleText(1), u"ABC)X OFF");
    EXPECT_EQ(BuildSampleText(9), u"ABC)Y");  // no suffix after the all-clear message
    Settings.AllowFree = false;
    EXPECT_EQ(BuildSampleText(1), u"ABC）X OFF");
    Settings.EachClearCall = false;
    Settings.IdCode.clear();
    EXPECT_EQ(BuildSampleText(1), u"X");
}

TEST_F(DisplaySampleTest, CharactersShowAsTheDeviceShowsThem) {
    Settings.AllowFree = true;
    Settings.AllowExt = false;
    Settings.AllowKuten = true;
    Settings.ContactMessage[1] = u"亜アｲ€";
    const std::vector<SampleCell> cells = LayoutDisplaySample(1);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].ch, u'亜');  // kuten: the character itself, two columns
    EXPECT_TRUE(cells[0].wide);
    EXPECT_EQ(cells[1].ch, u'ア');  // a double-byte character goes as kuten before the tables
    EXPECT_EQ(cells[1].column, 2);
    EXPECT_EQ(cells[2].ch, u'ｲ');  // code 12 is shown by its display form "ｲｲ"
    EXPECT_EQ(cells[3].ch, u'ｲ');
    EXPECT_EQ(cells[3].column, 5);
    EXPECT_FALSE(cells[3].red);
    EXPECT_EQ(cells[4].ch, u'€');  // not representable: drawn red as it is
    EXPECT_TRUE(cells[4].red);
    EXPECT_FALSE(cells[4].wide);

    Settings.AllowKuten = false;
    const std::vector<SampleCell> free = LayoutDisplaySample(1);
    EXPECT_TRUE(free[0].red);     // 亜 without kuten codes
    EXPECT_EQ(free[1].ch, u'ｱ');  // ア by the free table, shown as ｱ
    EXPECT_FALSE(free[1].wide);
    Settings.AllowExt = true;
    Settings.ContactMessage[1] = u"ｧ";
    EXPECT_FALSE(LayoutDisplaySample(1)[0].red);
}

TEST_F(DisplaySampleTest, RowsHoldTwentyColumnsAndWideCharactersNeverStraddle) {
    Settings.AllowKuten = true;
    Settings.ContactMessage[3] = std::u16string(19, u'A') + u"亜" + u"B";
    const std::vector<SampleCell> cells = LayoutDisplaySample(3);
    ASSERT_EQ(cells.size(), 21u);
    EXPECT_EQ(cells[18].row, 0);
    EXPECT_EQ(cells[18].column, 18);
    EXPECT_EQ(cells[19].row, 1);  // 亜 would start in column 19: next row
    EXPECT_EQ(cells[19].column, 0);
    EXPECT_EQ(cells[20].column, 2);

    Settings.ContactMessage[3] = std::u16string(20, u'A') + u"B";
    const std::vector<SampleCell> full = LayoutDisplaySample(3);
    EXPECT_EQ(full[19].row, 0);
    EXPECT_EQ(full[20].row, 1);
    EXPECT_EQ(full[20].column, 0);

    Settings.ContactMessage[3] = std::u16string(18, u'A') + u"亜B";
    const std::vector<SampleCell> fits = LayoutDisplaySample(3);
    EXPECT_EQ(fits[18].row, 0);  // 亜 in columns 18-19
    EXPECT_EQ(fits[19].row, 1);
}

TEST_F(DisplaySampleTest, IndexOutsideTheMessagesShowsMessageOne) {
    Settings.ContactMessage[1] = u"A";
    for (int index : {0, -1, 12}) {
        const std::vector<SampleCell> cells = LayoutDisplaySample(index);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].ch, u'A');
    }
}

TEST_F(DisplaySampleTest, LongPastedTextAndSurrogatesAreLaidOut) {
    Settings.ContactMessage[1] = std::u16string(10000, u'A') + u"\U0001F600\r\n";
    const std::vector<SampleCell> cells = LayoutDisplaySample(1);
    ASSERT_EQ(cells.size(), 10004u);
    EXPECT_EQ(cells[9999].row, 499);
    EXPECT_TRUE(cells[10000].red);
    EXPECT_TRUE(cells[10003].red);
}

}  // namespace
}  // namespace du21r
