// The communication status, "転送LOG.TXT" and the recorded-voice lengths.
#include "link/transfer_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "link_test_support.h"

namespace du21r::test {
namespace {

// Records every callback, so a test can check what an observer receives and how often.
class Recorder : public TransferLogObserver {
public:
    void OnStatusLine(const std::u16string& line) override { lines.push_back(line); }
    void OnStatusCleared() override { ++cleared; }
    void OnVoiceLengths(const std::array<int32_t, kVoiceSlots>& v) override { voice = v; }
    void OnSystemLogRefresh() override { ++refreshed; }
    std::vector<std::u16string> lines;
    int cleared = 0;
    int refreshed = 0;
    std::array<int32_t, kVoiceSlots> voice{};
};

class TransferLogTest : public LinkTest {};

TEST_F(TransferLogTest, StatusLinesGoToTheBoxTheObserversAndTheFile) {
    Recorder r;
    AddTransferLogObserver(&r);
    // An empty comment gives the bare title with no full-width colon after it.
    G_viewComuniStatus(u"受信", u"");
    G_viewComuniStatus(u"ポートオープン", u"1");
    // 32 bytes shown as 64 upper-case hex digits, two per byte: 0x0A as 0A and the last, 0xFF, as
    // FF.
    std::vector<uint8_t> bytes(32, 0x0A);
    bytes[31] = 0xFF;
    G_viewComuniStatusBytes(u"受信", bytes);
    // U+2603 has no Shift-JIS code. The file therefore holds the text <U+2603> in its place, while
    // the status text keeps the character.
    G_viewComuniStatus(u"受信", u"☃");
    // Lines after removal still reach the status text and the file but not this observer, so it
    // sees four lines, not five.
    RemoveTransferLogObserver(&r);
    G_viewComuniStatus(u"結果", u"成功");

    std::u16string expectedHex;
    for (int i = 0; i < 31; ++i) expectedHex += u"0A";
    expectedHex = u"受信：" + expectedHex + u"FF";
    EXPECT_EQ(ComuniStatusText(),
              u"受信\r\nポートオープン：1\r\n" + expectedHex + u"\r\n受信：☃\r\n結果：成功\r\n");
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], u"受信");
    // 受信 and the full-width colon are three UTF-16 units, followed by the 64 hex digits.
    EXPECT_EQ(r.lines[2].size(), 3u + 64u);
    EXPECT_EQ(TempDir::ReadBytes(dir_.File("転送LOG.TXT")),
              Sjis("受信\r\nポートオープン：1\r\n" + ToUtf8(expectedHex) + "\r\n受信：<U+2603>\r\n結果：成功\r\n"));
}

TEST_F(TransferLogTest, ClearingEmptiesTheStatusAndDeletesTheFileOnly) {
    Recorder r;
    AddTransferLogObserver(&r);
    G_viewComuniStatus(u"日時", u"2004/05/10 14:32");
    // One clear empties the text, tells each observer once and removes the log file.
    clearComuniStatus();
    EXPECT_EQ(ComuniStatusText(), u"");
    EXPECT_EQ(r.cleared, 1);
    struct stat st{};
    EXPECT_NE(stat(dir_.File("転送LOG.TXT").c_str(), &st), 0);
    // A folder of that name is left alone.
    ASSERT_EQ(mkdir(dir_.File("転送LOG.TXT").c_str(), 0755), 0);
    clearComuniStatus();
    EXPECT_EQ(stat(dir_.File("転送LOG.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    RemoveTransferLogObserver(&r);
}

TEST_F(TransferLogTest, UnwritableLogIsReportedOncePerTransferAndTheStatusStays) {
    ASSERT_EQ(mkdir(dir_.File("転送LOG.TXT").c_str(), 0755), 0);  // cannot be opened as a file
    G_viewComuniStatus(u"送信", u"V");
    G_viewComuniStatus(u"受信", u"300/300");
    EXPECT_EQ(ComuniStatusText(), u"送信：V\r\n受信：300/300\r\n");
    // Two status lines but a single box: the failure is reported once until the status is cleared,
    // and the text still builds up.
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_NE(prompt_.boxes[0].text.find(u"frmDontShow.(0)"), std::u16string::npos);
    clearComuniStatus();  // the next transfer reports again
    G_viewComuniStatus(u"送信", u"V");
    EXPECT_EQ(prompt_.boxes.size(), 2u);
}

TEST_F(TransferLogTest, VoiceLengthsSubtractEachSlotsBase) {
    Recorder r;
    AddTransferLogObserver(&r);
    std::vector<uint8_t> image(256, 0);
    // The slot bases run in groups of four, 320 apart, and each group starts 2048 after the
    // previous one.
    const int32_t bases[16] = {0, 320, 640, 960, 2048, 2368, 2688, 3008, 4096, 4416, 4736, 5056, 6144, 6464, 6784, 7104};
    for (int k = 0; k < 16; ++k) {
        int32_t end = bases[k] + k * 10;
        // Each slot's end address is split across the image: high byte at 224 + k, low byte at 240
        // + k. For slot 5, end 2368 + 50 = 2418 gives 0x09 and 0x72. The length comes back as 2418
        // - 2368 = 50.
        image[224 + k] = static_cast<uint8_t>(end >> 8);
        image[240 + k] = static_cast<uint8_t>(end & 0xFF);
    }
    SetVoiceLength(image);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(VoiceSlotBase(k), bases[k]);
        EXPECT_EQ(VoiceLengths()[k], k * 10) << k;
    }
    EXPECT_EQ(r.voice, VoiceLengths());
    RemoveTransferLogObserver(&r);

    // With a width of 160 and a height of 304 for 16 slots, each column is 10 wide, so slot 15
    // spans 150 to 160. The expectations fit a full scale of 304, where a length of 304 reaches
    // the top.
    VoiceColumn empty = VoiceLengthColumn(0, 0, 160, 304);
    EXPECT_EQ(empty.top, empty.bottom);
    VoiceColumn full = VoiceLengthColumn(15, 304, 160, 304);
    EXPECT_EQ(full.left, 150);
    EXPECT_EQ(full.right, 160);
    EXPECT_EQ(full.top, 0);
    // Width 100 gives 6.25 per slot, so slot 3 spans 18.75 to 25 and the left edge rounds to 19.
    // Length 152 is half of 304, so the top sits at 100 in a height of 200.
    VoiceColumn half = VoiceLengthColumn(3, 152, 100, 200);
    EXPECT_EQ(half.left, 19);  // 18.75
    EXPECT_EQ(half.right, 25);
    EXPECT_EQ(half.top, 100);
    EXPECT_EQ(VoiceLengthColumn(1, 5000, 100, 200).top, 0);  // never above the area
}

TEST_F(TransferLogTest, ShowLogAsksTheWindowToRefill) {
    Recorder r;
    AddTransferLogObserver(&r);
    // Showing the log only asks observers to refill: one refresh, nothing else.
    G_showLogMsg();
    EXPECT_EQ(r.refreshed, 1);
    RemoveTransferLogObserver(&r);
}

}  // namespace
}  // namespace du21r::test
