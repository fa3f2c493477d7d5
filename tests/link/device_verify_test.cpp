// Comparing a device's memories with the images of a settings record.
#include <gtest/gtest.h>

#include "encoding/device_image.h"
#include "link/device_verify.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

class DeviceVerifyTest : public LinkTest {
protected:
    // The memories a device holds after a write of `s`.
    void Memories(const DeviceSettings& s) {
        // Both memories start as 0xFF throughout, so any byte the copied images below do not cover
        // keeps the fill value, as on a device that was written once and never erased.
        internal_.assign(256, 0xFF);
        external_.assign(4096, 0xFF);
        std::vector<uint8_t> in(kInsideBufferSize, 0), ex(kOutsideBufferSize, 0);
        // The inside image must build to its full length of 123. An ASSERT in this void helper
        // returns only from Memories, and the test body then goes on with whatever has been filled
        // in so far.
        ASSERT_EQ(MakeInsideEEPROMData(s, in), 123);
        const int le = MakeOutsideEEPROMData(s, ex);
        // Only the first 128 bytes of the inside image reach the internal memory, matching what a
        // write leaves on the simulator, where byte 128 is still 0xFF. The external memory takes
        // exactly `le` bytes of the message image.
        std::copy_n(in.begin(), 128, internal_.begin());
        std::copy_n(ex.begin(), le, external_.begin());
    }
    VerifyReport Compare(const DeviceSettings& s) {
        VerifyReport r;
        // EXPECT rather than ASSERT, so the report is still handed back for the caller's checks
        // even when the comparison itself reports failure.
        EXPECT_TRUE(CompareDeviceWithSettings(s, internal_, external_, r));
        return r;
    }
    std::vector<uint8_t> internal_, external_;
};

TEST_F(DeviceVerifyTest, EqualWhenTheDeviceHoldsWhatAWriteWouldSend) {
    const DeviceSettings s = FullSettings(1);
    Memories(s);
    const VerifyReport r = Compare(s);
    EXPECT_TRUE(r.equal);
    EXPECT_TRUE(r.differences.empty());
    EXPECT_EQ(VerifyReportText(r), u"本体の設定は設定内容と一致しています。");
}

TEST_F(DeviceVerifyTest, DifferencesAreListedBySetting) {
    const DeviceSettings device = FullSettings(1);
    Memories(device);
    DeviceSettings file = device;
    file.TelNum[3] = u"0459999999";
    file.ContactMessage[10] = u"ﾃｲﾃﾞﾝ ﾃﾞｽ";
    file.ChatterTime[1] = 2000;
    const VerifyReport r = Compare(file);
    EXPECT_FALSE(r.equal);
    // The three edits were made as phone number, message, chatter time, yet the report lists them
    // as phone number, chatter time, message. So the comparer's own order of settings decides the
    // order of differences, not the order of the edits.
    ASSERT_EQ(r.differences.size(), 3u);
    EXPECT_EQ(r.differences[0].key, u"電話番号3");
    EXPECT_EQ(r.differences[0].settingsValue, u"0459999999");
    EXPECT_EQ(r.differences[0].deviceValue, u"0451234567");
    EXPECT_EQ(r.differences[1].key, u"入力チャタリング時間1");
    EXPECT_EQ(r.differences[1].settingsValue, u"2000");
    EXPECT_EQ(r.differences[1].deviceValue, u"1020");
    EXPECT_EQ(r.differences[2].key, u"接点メッセージ10");
    EXPECT_EQ(r.differences[2].deviceValue, u"ﾃｲﾃﾞﾝ");
    EXPECT_NE(VerifyReportText(r).find(u"電話番号3：設定 「0459999999」、本体 「0451234567」"), std::u16string::npos);
}

TEST_F(DeviceVerifyTest, BytesNoSettingShowsAndDevicesWithoutSettings) {
    const DeviceSettings s = FullSettings(2);
    Memories(s);
    // The expected report shows the built image holds 0xF0 at byte 1. A byte that maps to no
    // setting is listed by its position as 内部メモリ[1], with both values as two-digit hex.
    internal_[1] = 0x00;  // a byte the reader does not use
    VerifyReport r = Compare(s);
    EXPECT_FALSE(r.equal);
    ASSERT_EQ(r.differences.size(), 1u);
    EXPECT_EQ(r.differences[0].key, u"内部メモリ[1]");
    EXPECT_EQ(r.differences[0].settingsValue, u"F0");
    EXPECT_EQ(r.differences[0].deviceValue, u"00");

    // An internal memory left all 0xFF is reported as a device holding no settings, rather than as
    // a list of differing bytes.
    internal_.assign(256, 0xFF);
    r = Compare(s);
    EXPECT_FALSE(r.equal);
    EXPECT_TRUE(r.deviceHeldNoSettings);
    EXPECT_EQ(VerifyReportText(r), u"本体には設定が書き込まれていません。");
}

}  // namespace
}  // namespace du21r::test
