/*
 * Computes from the global Settings and CurrentType what each frmSV21 page shows, enables, bolds
 * and inks, and turns tab clicks, clear-call clicks, chatter-time text and spin presses into
 * results. The Compute* functions return plain views for the window to copy onto its widgets; of
 * them only ComputeGeneralPage writes Settings. Every tab decision goes through DecideTab, which
 * refuses tab 3 while HasMailDestination is false.
 */
#include "editor/screen_rules.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "encoding/message_code.h"

namespace du21r {

Rgb RgbOf(Ink ink) {
    switch (ink) {
        case Ink::ButtonText:
            return {0, 0, 0};
        case Ink::GreyText:
            return {128, 128, 128};
        case Ink::Red:
            return {255, 0, 0};
        case Ink::Voice:
            return {64, 64, 128};
        case Ink::Mail:
            return {128, 64, 64};
        case Ink::RingOnly:
            return {64, 128, 64};
    }
    return {0, 0, 0};
}

// AllClearCall is tested first, so both flags set shows button 1.
int ClearCallButtonOf(const DeviceSettings& s) {
    if (s.AllClearCall) return 1;
    if (s.EachClearCall) return 2;
    return 3;
}

bool HasMailDestination() {
    for (int n = 1; n <= kDestinations; ++n)
        if (Settings.TelType[n] == kTelMail) return true;
    return false;
}

DestinationPageView ComputeDestinationPage() {
    DestinationPageView v;
    bool firstUnused = true;
    for (int n = 1; n <= kDestinations; ++n) {
        DestinationView& f = v.frames[n];
        // A kind outside the four choices (a hand-edited file) shows as an unused destination.
        const int16_t t = Settings.TelType[n];
        f.kind = (t >= kTelVoice && t <= kTelNotUsed) ? t : kTelNotUsed;
        const bool validNumber = IsValidTelNum(n);
        // Set before the unused branch, so it follows the number's validity even on unused frames.
        f.centerEnabled = validNumber;
        if (f.kind == kTelNotUsed) {
            f.captionInk = Ink::GreyText;
            // Only the first unused destination shows lblInfo: with 2 and 5 unused, frame 2 shows
            // it and frame 5 does not.
            f.infoVisible = firstUnused;
            firstUnused = false;
            continue;
        }
        f.telNumVisible = true;
        f.telNumInk = validNumber ? Ink::ButtonText : Ink::Red;
        f.outerVisible = true;
        f.callChoiceVisible = true;
        f.captionBold = Settings.MustCall[n];
        switch (f.kind) {
            case kTelVoice:
                f.captionInk = Ink::Voice;
                f.outerEnabled = CurrentType == kTypeA;
                break;
            case kTelMail:
                f.captionInk = Ink::Mail;
                f.mailCenterVisible = true;
                f.mailCenterInk = Settings.CenterNumber[n].empty() ? Ink::Red : Ink::ButtonText;
                // A mail destination gets the outer button only on type A with a centre procedure
                // that StartsWithD9 accepts.
                f.outerEnabled = CurrentType == kTypeA && StartsWithD9(Settings.CenterNumber[n]);
                break;
            default:
                f.captionInk = Ink::RingOnly;
                f.outerEnabled = CurrentType == kTypeA;
                break;
        }
    }
    return v;
}

GeneralPageView ComputeGeneralPage() {
    GeneralPageView v;
    bool hasMail = false;
    bool noCallDest = true;
    for (int n = 1; n <= kDestinations; ++n) {
        if (Settings.TelType[n] == kTelMail) hasMail = true;
        if (Settings.TelType[n] == kTelVoice || Settings.TelType[n] == kTelRingOnly) noCallDest = false;
    }
    v.clearCall2Enabled = hasMail && noCallDest;
    // Writes Settings: if button 2 is in force but no longer allowed, both flags are cleared and
    // button 3 is shown. Example: mail on 1 and voice on 2 makes noCallDest false, so button 2 is
    // disabled.
    if (!v.clearCall2Enabled && ClearCallButtonOf(Settings) == 2) {
        Settings.AllClearCall = false;
        Settings.EachClearCall = false;
    }
    v.clearCallButton = ClearCallButtonOf(Settings);
    v.circuitEnabled = CurrentType == kTypeA;
    v.teleconEnabled = Settings.AllowIncoming;
    v.markersComputed = Settings.AllowIncoming;
    if (v.markersComputed) {
        v.passwordInk = IsFourDigitCode(Settings.Password) ? Ink::ButtonText : Ink::Red;
        for (int a = 1; a <= kTeleconCmds; ++a) {
            bool ok = IsFourDigitCode(Settings.TeleconCmd[a]);
            // Only the later of two equal commands is marked: commands 2 and 5 both 1234 leave 2
            // normal and mark 5 red.
            for (int b = 1; ok && b < a; ++b)
                if (Settings.TeleconCmd[b] == Settings.TeleconCmd[a]) ok = false;
            v.commandInk[a] = ok ? Ink::ButtonText : Ink::Red;
        }
    }
    return v;
}

MessagePageView ComputeMessagePage(int currentMessageIndex) {
    MessagePageView v;
    const bool f = Settings.AllowFree, e = Settings.AllowExt, k = Settings.AllowKuten;
    v.idCodeInk = CanEncodeMessage(Settings.IdCode, f, e, k) ? Ink::ButtonText : Ink::Red;
    for (int n = 1; n <= kMessages; ++n) {
        const std::u16string& text = Settings.ContactMessage[n];
        v.messageInk[n] = CanEncodeMessage(text, f, e, k) ? Ink::ButtonText : Ink::Red;
        v.messageBold[n] = n == currentMessageIndex;
        v.count[n] = MessageLength(text);
        v.countInk[n] = v.count[n] > Settings.MaxHalfWidth ? Ink::Red : Ink::ButtonText;
    }
    return v;
}

TabDecision DecideTab(int selectedTab, int currentTab) {
    if (selectedTab == 3 && !HasMailDestination()) return {true, currentTab};
    return {false, selectedTab};
}

// currentTab is tried as the click with tab 1 as the fallback: tab 3 with no mail destination
// gives 1, any other tab stays.
int TabAfterSettingsReplaced(int currentTab) { return DecideTab(currentTab, 1).tab; }

int NeighbourTab(int currentTab, int step) {
    int tab = currentTab;
    for (int tries = 0; tries < 3; ++tries) {
        // The +3 keeps the sum non-negative for step -1 and the result wraps within 1..3: from 3
        // with +1, (2+1+3)%3+1 = 1; from 1 with -1, (0-1+3)%3+1 = 3. Three tries reach each tab,
        // so a refused tab 3 is passed over.
        tab = (tab - 1 + step + 3) % 3 + 1;
        if (!DecideTab(tab, currentTab).refused) return tab;
    }
    return currentTab;
}

bool ApplyClearCallChoice(int k) {
    bool notice = false;
    // The notice is due only on the change into button 2, not on a repeat click; any k other than
    // 1 or 2 acts as button 3.
    switch (k) {
        case 1:
            Settings.AllClearCall = true;
            Settings.EachClearCall = false;
            break;
        case 2:
            notice = !Settings.EachClearCall;
            Settings.AllClearCall = false;
            Settings.EachClearCall = true;
            break;
        default:
            Settings.AllClearCall = false;
            Settings.EachClearCall = false;
            break;
    }
    return notice;
}

// Reads a strtod-style leading number: blanks and tabs, a sign, digits with an optional fraction
// and exponent; the rest is ignored. "  12.6ms" gives 13; "-", "." and "abc" have no mantissa
// digits and give 0.
int32_t ChatterTimeFromText(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number += static_cast<char>(text[i++]);
    auto digits = [&] {
        size_t n = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            number += static_cast<char>(text[i++]);
            ++n;
        }
        return n;
    };
    size_t mantissa = digits();
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        const size_t mark = i;
        std::string exponent = "e";
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) exponent += static_cast<char>(text[i++]);
        const std::string before = number;
        number += exponent;
        if (digits() == 0) {  // "12e" reads as 12
            number = before;
            i = mark;
        }
    }
    // nearbyint rounds in the current rounding mode, by default to even on ties, so "2.5" gives 2;
    // "1e12" is held at the int32 maximum.
    const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));
    if (!(value >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(value <= std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// count_ is tested before it grows, so from count 0 and step 100 the first 19 calls return 100 and
// the 20th returns 500; past 100 calls the step stays 50000.
int32_t SpinAccelerator::ValueChanged() {
    switch (count_) {
        case 19:
            step_ = 500;
            break;
        case 39:
            step_ = 1000;
            break;
        case 59:
            step_ = 5000;
            break;
        case 79:
            step_ = 10000;
            break;
        case 99:
            step_ = 50000;
            break;
        default:
            break;
    }
    ++count_;
    return step_;
}

std::u16string TextForMessageBox(const std::u16string& text) {
    // Without a NUL the whole text is kept; only spaces are trimmed at the end, not tabs.
    std::u16string t = text.substr(0, text.find(u'\0'));
    while (!t.empty() && t.back() == u' ') t.pop_back();
    return t;
}

}  // namespace du21r
