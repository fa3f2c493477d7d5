// The port selection rules: which ports can be chosen, the automatic-mode
// display rule, and what OK stores in the preferences.
#include "link/port_selection.h"

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Installs the simulated backend before each test. No port is available until a test attaches a
// device to it.
class PortSelectionTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        SetSerialBackend(&backend_);
    }
    SimSerialBackend backend_;
    DeviceSim device_;
};

TEST(PortSelectionTextTest, Captions) {
    EXPECT_EQ(PortSelectionComment(), u"Sentovarin 21V に設定内容を送信するシリアルポートを選択して下さい。");
    // The port digit in a caption is full-width.
    EXPECT_EQ(PortOptionCaption(1), u"COM１");
    EXPECT_EQ(PortOptionCaption(9), u"COM９");
}

// With no device attached, every option is disabled and keeps black captions. Ok keeps the stored
// port 4 and manual mode as they were.
TEST_F(PortSelectionTest, WithoutPortsEveryOptionIsOffAndTheStoredPortStays) {
    ASSERT_TRUE(SetComPort(4));
    ASSERT_TRUE(SetComAuto(false));
    PortSelection s;
    s.Load();
    for (int16_t p = 1; p <= 9; ++p) {
        EXPECT_FALSE(s.Available(p)) << p;
        EXPECT_FALSE(s.OptionEnabled(p)) << p;
        EXPECT_EQ(s.CaptionColour(p), PortCaptionColour::Black) << p;
    }
    EXPECT_EQ(s.SelectedPort(), 4);
    EXPECT_FALSE(s.ComAuto());
    EXPECT_TRUE(s.FrameEnabled());
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(GetComPort(), 4);
    EXPECT_FALSE(GetComAuto());
}

// Only port 2 counts as available. Port 5 is busy in another program, and port 7 is already open
// in this one through G_CommOpen.
TEST_F(PortSelectionTest, AvailablePortsAndTheirPaths) {
    backend_.Attach(2, &device_);
    backend_.Attach(5, &device_);
    backend_.SetBusy(5, true);  // held by another program
    backend_.Attach(7, &device_);
    ASSERT_EQ(G_CommOpen(7), 0);  // held by this program
    PortSelection s;
    s.Load();
    for (int16_t p = 1; p <= 9; ++p) EXPECT_EQ(s.Available(p), p == 2) << p;
    EXPECT_EQ(s.DevicePath(2), "simulated device on COM2");
    EXPECT_EQ(s.DevicePath(0), "");
    // Closes port 7 so the handle does not stay open after the test.
    G_CommClose(7);
}

TEST_F(PortSelectionTest, AutomaticModeGreysTheAvailableCaptionsAndLocksTheFrame) {
    backend_.Attach(3, &device_);
    PortSelection s;
    // Without a preferences file the dialog starts in automatic mode on port 1 and disables the
    // frame.
    s.Load();  // no preferences file: automatic mode, port 1
    EXPECT_TRUE(s.ComAuto());
    EXPECT_EQ(s.SelectedPort(), 1);
    EXPECT_FALSE(s.FrameEnabled());
    EXPECT_EQ(s.CaptionColour(3), PortCaptionColour::GrayText);
    EXPECT_EQ(s.CaptionColour(4), PortCaptionColour::Black) << "an unavailable port keeps its disabled look";
    s.SetComAuto(false);
    EXPECT_TRUE(s.FrameEnabled());
    EXPECT_EQ(s.CaptionColour(3), PortCaptionColour::Black);
}

// Ok stores the selected port 6 only while CurrentType is a device type. With kTypeNone the stored
// port stays 1, while manual mode is stored in every case.
TEST_F(PortSelectionTest, OkStoresThePortOnlyWhileADeviceTypeIsChosen) {
    struct Case {
        int16_t type;
        int16_t storedPort;
    } cases[] = {{kTypeA, 6}, {kTypeD, 6}, {kTypeNone, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetComPort(1));
        ASSERT_TRUE(SetComAuto(true));
        CurrentType = c.type;
        PortSelection s;
        s.Load();
        s.Select(6);
        s.SetComAuto(false);
        EXPECT_TRUE(s.Ok());
        EXPECT_EQ(GetComPort(), c.storedPort) << c.type;
        EXPECT_FALSE(GetComAuto()) << c.type;
    }
}

// A stored 12 lies outside 1 to 9, so nothing is selected. Select(10) is ignored, and Ok leaves 12
// in the file.
TEST_F(PortSelectionTest, AStoredPortOutsideOneToNineSelectsNothing) {
    TempDir::WriteBytes(dir_.File("DU21R.CFG"), Sjis("[SV21設定]\r\nCOMポート=12\r\n"));
    PortSelection s;
    s.Load();
    EXPECT_EQ(s.SelectedPort(), 0);
    s.Select(10);
    EXPECT_EQ(s.SelectedPort(), 0);
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(GetComPort(), 12) << "nothing selected, nothing stored";
}

}  // namespace
}  // namespace du21r::test
