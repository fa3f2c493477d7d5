// Rules of the main settings window: what each page shows, enables and marks.
#include "editor/screen_rules.h"

#include <gtest/gtest.h>

#include "core/device_settings.h"

namespace du21r {
namespace {

// CurrentType and Settings are globals that the rule functions read. SetUp selects type A and
// resets every destination to unused, and TearDown sets the type back to kTypeNone so later suites
// don't inherit type A.
class ScreenRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CurrentType = kTypeA;
        ResetSettings(Settings);
    }
    void TearDown() override { CurrentType = kTypeNone; }
};

// Frames are indexed from 1 to kDestinations. With all destinations unused, only frame 1 shows the
// guidance, and every other control stays hidden with a grey, non-bold caption.
TEST_F(ScreenRulesTest, AllDestinationsUnusedShowGuidanceInFirstFrameOnly) {
    const DestinationPageView v = ComputeDestinationPage();
    for (int n = 1; n <= kDestinations; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(v.frames[n].infoVisible, n == 1);
        EXPECT_EQ(v.frames[n].captionInk, Ink::GreyText);
        EXPECT_FALSE(v.frames[n].captionBold);
        EXPECT_FALSE(v.frames[n].telNumVisible);
        EXPECT_FALSE(v.frames[n].mailCenterVisible);
        EXPECT_FALSE(v.frames[n].outerVisible);
        EXPECT_FALSE(v.frames[n].callChoiceVisible);
    }
}

// Destinations 1 and 2 are in use, so the guidance moves to frame 3, the first unused one; frame 4
// is unused too but gets none.
TEST_F(ScreenRulesTest, GuidanceGoesToFirstUnusedFrame) {
    Settings.TelType[1] = kTelVoice;
    Settings.TelType[2] = kTelMail;
    const DestinationPageView v = ComputeDestinationPage();
    EXPECT_FALSE(v.frames[1].infoVisible);
    EXPECT_FALSE(v.frames[2].infoVisible);
    EXPECT_TRUE(v.frames[3].infoVisible);
    EXPECT_FALSE(v.frames[4].infoVisible);
}

// The kind chooses only the caption colour and whether the mail-centre control shows, which is
// mail only. Every other control is the same for all three used kinds.
TEST_F(ScreenRulesTest, DestinationKindsDecideControlsAndColours) {
    struct Case {
        int16_t kind;
        Ink caption;
        bool mailCenter;
    };
    for (const Case c : {Case{kTelVoice, Ink::Voice, false}, Case{kTelMail, Ink::Mail, true},
                         Case{kTelRingOnly, Ink::RingOnly, false}}) {
        SCOPED_TRACE(c.kind);
        Settings.TelType[3] = c.kind;
        // A ten-digit number and a centre procedure starting with D9 keep every marker in
        // ButtonText and leave the centre and outside-line buttons enabled.
        Settings.TelNum[3] = u"0312345678";
        Settings.CenterNumber[3] = u"D9123";
        Settings.MustCall[3] = true;
        const DestinationView f = ComputeDestinationPage().frames[3];
        EXPECT_TRUE(f.telNumVisible);
        EXPECT_EQ(f.telNumInk, Ink::ButtonText);
        EXPECT_EQ(f.mailCenterVisible, c.mailCenter);
        EXPECT_EQ(f.captionInk, c.caption);
        EXPECT_TRUE(f.captionBold);
        EXPECT_TRUE(f.outerVisible);
        EXPECT_TRUE(f.outerEnabled);
        EXPECT_TRUE(f.callChoiceVisible);
        EXPECT_TRUE(f.centerEnabled);
        EXPECT_FALSE(f.infoVisible);
    }
    // Each kind's colour has 128 in a different channel (blue, red, green), and Red has 255 in
    // red; only those channels are checked.
    EXPECT_EQ(RgbOf(Ink::Voice).b, 128);
    EXPECT_EQ(RgbOf(Ink::Mail).r, 128);
    EXPECT_EQ(RgbOf(Ink::RingOnly).g, 128);
    EXPECT_EQ(RgbOf(Ink::Red).r, 255);
}

// For a mail destination, an empty number, one with a hyphen and one of 25 digits all turn the
// number red and disable the centre button.
TEST_F(ScreenRulesTest, PhoneAndCentreMarkers) {
    Settings.TelType[1] = kTelMail;
    for (const std::u16string& bad :
         {std::u16string(), std::u16string(u"03-1234"), std::u16string(25, u'1')}) {
        Settings.TelNum[1] = bad;
        const DestinationView f = ComputeDestinationPage().frames[1];
        EXPECT_EQ(f.telNumInk, Ink::Red);
        EXPECT_FALSE(f.centerEnabled);
    }
    // 24 digits is the longest number left unmarked.
    Settings.TelNum[1] = std::u16string(24, u'1');
    EXPECT_EQ(ComputeDestinationPage().frames[1].telNumInk, Ink::ButtonText);
    Settings.CenterNumber[1].clear();
    EXPECT_EQ(ComputeDestinationPage().frames[1].mailCenterInk, Ink::Red);
    Settings.CenterNumber[1] = u"0*1";
    EXPECT_EQ(ComputeDestinationPage().frames[1].mailCenterInk, Ink::ButtonText);
}

// On type A the outside-line button follows each frame. A voice frame has it, and a mail frame has
// it only when its procedure begins with D9. Type D turns it off everywhere and also disables the
// line-type control on the general page.
TEST_F(ScreenRulesTest, OutsideLineButtonOnlyOnTheAType) {
    Settings.TelType[1] = kTelVoice;
    Settings.TelType[2] = kTelMail;
    Settings.CenterNumber[2] = u"0*1";
    EXPECT_TRUE(ComputeDestinationPage().frames[1].outerEnabled);
    EXPECT_FALSE(ComputeDestinationPage().frames[2].outerEnabled);  // procedure does not begin with D9
    Settings.CenterNumber[2] = u"D91";
    EXPECT_TRUE(ComputeDestinationPage().frames[2].outerEnabled);
    CurrentType = kTypeD;
    EXPECT_FALSE(ComputeDestinationPage().frames[1].outerEnabled);
    EXPECT_FALSE(ComputeDestinationPage().frames[2].outerEnabled);
    EXPECT_FALSE(ComputeGeneralPage().circuitEnabled);
    CurrentType = kTypeA;
    EXPECT_TRUE(ComputeGeneralPage().circuitEnabled);
}

// Kind 7 is shown as unused and its controls are hidden, while the stored value stays 7.
TEST_F(ScreenRulesTest, KindOutsideTheChoicesShowsAsUnused) {
    Settings.TelType[2] = 7;
    const DestinationView f = ComputeDestinationPage().frames[2];
    EXPECT_EQ(f.kind, kTelNotUsed);
    EXPECT_FALSE(f.telNumVisible);
    EXPECT_EQ(Settings.TelType[2], 7);  // the record is not touched
}

// Unlike the destination page, ComputeGeneralPage writes to Settings: when button 2 becomes
// disabled while selected, the selection falls to button 3 and both clear-call flags are cleared.
TEST_F(ScreenRulesTest, ClearCallPerInputOnlyWithMailAlone) {
    Settings.TelType[1] = kTelMail;
    Settings.EachClearCall = true;
    GeneralPageView v = ComputeGeneralPage();
    EXPECT_TRUE(v.clearCall2Enabled);
    EXPECT_EQ(v.clearCallButton, 2);
    EXPECT_TRUE(Settings.EachClearCall);

    Settings.TelType[2] = kTelRingOnly;  // a calling destination appears
    v = ComputeGeneralPage();
    EXPECT_FALSE(v.clearCall2Enabled);
    EXPECT_EQ(v.clearCallButton, 3);
    EXPECT_FALSE(Settings.EachClearCall);
    EXPECT_FALSE(Settings.AllClearCall);
}

// Button 1 comes before button 2 when both flags are set, so disabling button 2 changes nothing
// and neither flag is cleared.
TEST_F(ScreenRulesTest, ClearCallForAllInputsSurvivesWhenPerInputIsDisabled) {
    Settings.TelType[1] = kTelVoice;
    Settings.AllClearCall = true;
    Settings.EachClearCall = true;  // button 1 wins, so button 2 is not selected
    const GeneralPageView v = ComputeGeneralPage();
    EXPECT_EQ(v.clearCallButton, 1);
    EXPECT_TRUE(Settings.AllClearCall);
    EXPECT_TRUE(Settings.EachClearCall);
}

// Returns true only when choice 2 comes into force from another state; choosing it again returns
// false. Choice 1 sets only AllClearCall, and choice 3 clears both.
TEST_F(ScreenRulesTest, ClearCallChoiceAndItsNotice) {
    EXPECT_TRUE(ApplyClearCallChoice(2));
    EXPECT_FALSE(Settings.AllClearCall);
    EXPECT_TRUE(Settings.EachClearCall);
    EXPECT_FALSE(ApplyClearCallChoice(2));  // already in force: no second notice
    EXPECT_FALSE(ApplyClearCallChoice(1));
    EXPECT_TRUE(Settings.AllClearCall);
    EXPECT_FALSE(Settings.EachClearCall);
    EXPECT_FALSE(ApplyClearCallChoice(3));
    EXPECT_FALSE(Settings.AllClearCall || Settings.EachClearCall);
}

// With telecontrol off, no marker is computed even for the bad password "12a". With it on, the
// password turns red, commands 2 and 3 (copies of 1) and the empty command 12 turn red, and the
// untouched reset command 4 stays ButtonText.
TEST_F(ScreenRulesTest, TeleconMarkersOnlyWhileTeleconIsOn) {
    Settings.AllowIncoming = false;
    Settings.Password = u"12a";
    GeneralPageView v = ComputeGeneralPage();
    EXPECT_FALSE(v.teleconEnabled);
    EXPECT_FALSE(v.markersComputed);

    Settings.AllowIncoming = true;
    Settings.TeleconCmd[2] = Settings.TeleconCmd[1];
    Settings.TeleconCmd[3] = Settings.TeleconCmd[1];
    Settings.TeleconCmd[12] = u"";
    v = ComputeGeneralPage();
    EXPECT_TRUE(v.teleconEnabled);
    EXPECT_TRUE(v.markersComputed);
    EXPECT_EQ(v.passwordInk, Ink::Red);
    EXPECT_EQ(v.commandInk[1], Ink::ButtonText);  // only the later ones of equal commands are red
    EXPECT_EQ(v.commandInk[2], Ink::Red);
    EXPECT_EQ(v.commandInk[3], Ink::Red);
    EXPECT_EQ(v.commandInk[4], Ink::ButtonText);
    EXPECT_EQ(v.commandInk[12], Ink::Red);
}

// With MaxHalfWidth 5, "123456" counts 6 and turns red while "12345" counts 5 and passes. With
// every code table disallowed, message 1 is red, but message 3 at its reset value is not. The
// argument is the one message to show bold, and 0 bolds none.
TEST_F(ScreenRulesTest, MessageMarkersCountsAndBold) {
    Settings.MaxFullWidth = 10;
    Settings.MaxHalfWidth = 5;
    Settings.ContactMessage[1] = u"123456";
    Settings.ContactMessage[2] = u"12345";
    Settings.AllowFree = Settings.AllowExt = Settings.AllowKuten = false;
    Settings.IdCode = u"";
    MessagePageView v = ComputeMessagePage(2);
    EXPECT_EQ(v.idCodeInk, Ink::ButtonText);  // the empty text can always be sent
    EXPECT_EQ(v.count[1], 6);
    EXPECT_EQ(v.countInk[1], Ink::Red);
    EXPECT_EQ(v.count[2], 5);
    EXPECT_EQ(v.countInk[2], Ink::ButtonText);
    EXPECT_EQ(v.messageInk[1], Ink::Red);  // no code table permitted
    EXPECT_EQ(v.messageInk[3], Ink::ButtonText);
    for (int n = 1; n <= kMessages; ++n) EXPECT_EQ(v.messageBold[n], n == 2);
    v = ComputeMessagePage(0);
    for (int n = 1; n <= kMessages; ++n) EXPECT_FALSE(v.messageBold[n]);
}

// The first argument is the tab asked for and the second the current one. Tab 3 is refused without
// a mail destination and the current tab is kept; mail in destination 6 opens it.
TEST_F(ScreenRulesTest, TabThreeNeedsAMailDestination) {
    TabDecision d = DecideTab(3, 2);
    EXPECT_TRUE(d.refused);
    EXPECT_EQ(d.tab, 2);
    d = DecideTab(2, 1);
    EXPECT_FALSE(d.refused);
    EXPECT_EQ(d.tab, 2);
    Settings.TelType[6] = kTelMail;
    d = DecideTab(3, 1);
    EXPECT_FALSE(d.refused);
    EXPECT_EQ(d.tab, 3);
}

// Tab 3 falls back to 1 when no mail destination remains, and tabs 1 and 2 stay as they are.
TEST_F(ScreenRulesTest, MessagePageGivesWayWhenNoMailIsLeft) {
    EXPECT_EQ(TabAfterSettingsReplaced(3), 1);
    EXPECT_EQ(TabAfterSettingsReplaced(2), 2);
    EXPECT_EQ(TabAfterSettingsReplaced(1), 1);
    Settings.TelType[2] = kTelMail;
    EXPECT_EQ(TabAfterSettingsReplaced(3), 3);
}

// With mail, three tabs wrap both ways (3 + 1 gives 1, 1 − 1 gives 3). Without mail, tab 3 is
// skipped, so 2 + 1 gives 1 and 1 − 1 gives 2.
TEST_F(ScreenRulesTest, NeighbourTabsGoRoundAndPassOverARefusedTab) {
    struct Case {
        bool mail;
        int from, step, to;
    };
    const Case cases[] = {
        {true, 1, +1, 2},  {true, 2, +1, 3},  {true, 3, +1, 1},  {true, 1, -1, 3},  {true, 3, -1, 2},
        {false, 1, +1, 2}, {false, 2, +1, 1}, {false, 1, -1, 2}, {false, 2, -1, 1},
    };
    for (const Case& c : cases) {
        Settings.TelType[4] = c.mail ? kTelMail : kTelNotUsed;
        EXPECT_EQ(NeighbourTab(c.from, c.step), c.to) << c.mail << " " << c.from << " " << c.step;
    }
}

// Reads the leading number after leading blanks, with a fraction and an exponent, and ignores
// trailing text. Halves go to the even integer (1.5 and 2.5 both give 2), a full-width digit gives
// 0, and values beyond int32 are clamped to its limits.
TEST(ChatterTimeText, LeadingNumberRounded) {
    const struct {
        std::u16string text;
        int32_t value;
    } cases[] = {
        {u"700", 700},
        {u"", 0},
        {u"abc", 0},
        {u"12ab", 12},
        {u"  35", 35},
        {u"1.5", 2},
        {u"2.5", 2},
        {u"-3", -3},
        {u"1e3", 1000},
        {u"12e", 12},
        {u"1310700ms", 1310700},
        {u"９", 0},
        {u".", 0},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ChatterTimeFromText(c.text), c.value);
    }
}

// After Press, the 19th value is still 100 and the 20th is 500. Indices 39, 59, 79 and 99 give
// 1000, 5000, 10000 and 50000, and index 100 stays at 50000. Release followed by Press brings the
// step back to 100 with a change count of 0.
TEST(SpinAcceleratorTest, StepGrowsWhileHeldAndStartsSlowAgain) {
    SpinAccelerator spin;
    spin.Press();
    std::vector<int32_t> steps;
    for (int i = 0; i < 101; ++i) steps.push_back(spin.ValueChanged());
    EXPECT_EQ(steps[18], 100);
    EXPECT_EQ(steps[19], 500);
    EXPECT_EQ(steps[39], 1000);
    EXPECT_EQ(steps[59], 5000);
    EXPECT_EQ(steps[79], 10000);
    EXPECT_EQ(steps[99], 50000);
    EXPECT_EQ(steps[100], 50000);
    spin.Release();
    spin.Press();
    EXPECT_EQ(spin.Step(), 100);
    EXPECT_EQ(spin.ChangeCount(), 0);
    EXPECT_EQ(spin.ValueChanged(), 100);
}

// The text is cut at the first NUL and trailing blanks are then removed, so "A \0B" gives "A ",
// then "A". A leading full-width space is kept.
TEST(MessageBoxText, CutAtNulAndTrailingBlanks) {
    EXPECT_EQ(TextForMessageBox(std::u16string(u"ABC\0\0\0", 6)), u"ABC");
    EXPECT_EQ(TextForMessageBox(u"AB C   "), u"AB C");
    EXPECT_EQ(TextForMessageBox(std::u16string(u"A \0B", 4)), u"A");
    EXPECT_EQ(TextForMessageBox(u"　全角"), u"　全角");
}

}  // namespace
}  // namespace du21r
