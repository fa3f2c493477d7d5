// The rules of the main settings window frmSV21, free of any toolkit: what each
// page shows, enables and marks red for the current Settings (RefreshScreen),
// what the tab strip does, and how the change handlers that are more than a
// plain store turn a control's value into a setting. The Qt window applies the
// views computed here to its widgets and nothing more.
#pragma once

#include <cstdint>
#include <string>

#include "core/device_settings.h"

namespace du21r {

// Colours the window draws captions and markers in. The system colours are
// named, the fixed ones carry their RGB value (RgbOf).
enum class Ink { ButtonText, GreyText, Red, Voice, Mail, RingOnly };

struct Rgb {
    int r, g, b;
};
// RGB of a fixed ink; ButtonText and GreyText are system colours (black and grey here).
Rgb RgbOf(Ink ink);

// Page 1: one destination frame.
struct DestinationView {
    int kind = kTelNotUsed;           // selected choice of cmbTelType (0..3)
    bool telNumVisible = false;       // lblTelNum, txtTelNum
    Ink telNumInk = Ink::ButtonText;  // lblTelNum marker
    bool mailCenterVisible = false;   // lblMailCenter, cmdCenter
    Ink mailCenterInk = Ink::ButtonText;
    bool centerEnabled = false;      // cmdCenter
    Ink captionInk = Ink::GreyText;  // Frame2 caption
    bool captionBold = false;
    bool infoVisible = false;   // lblInfo
    bool outerVisible = false;  // cmdOuter
    bool outerEnabled = false;
    bool callChoiceVisible = false;  // optMustCall, optAnyOne
};

struct DestinationPageView {
    Arr1<DestinationView, kDestinations> frames{};
};

// Page 2. ComputeGeneralPage may change Settings: a clear call per input is
// only possible while mobile mail is the only kind in use.
struct GeneralPageView {
    bool clearCall2Enabled = false;  // optClearCallType(2)
    int clearCallButton = 3;         // optClearCallType shown selected (1..3)
    bool circuitEnabled = false;     // Frame3, optCircuit(0..2)
    bool teleconEnabled = false;     // fraTelCome and everything in it
    bool markersComputed = false;    // false: the markers keep their colours
    Ink passwordInk = Ink::ButtonText;
    Arr1<Ink, kTeleconCmds> commandInk{};
};

// Page 3.
struct MessagePageView {
    Ink idCodeInk = Ink::ButtonText;      // lblMes(0)
    Arr1<Ink, kMessages> messageInk{};    // lblMes(1..11)
    Arr1<bool, kMessages> messageBold{};  // lblMes(n) of CurrentMessageIndex
    Arr1<int32_t, kMessages> count{};     // lblMojiSuu(1..11)
    Arr1<Ink, kMessages> countInk{};
};

// Which clear-call button shows the two flags: 1 wins over 2; none set is 3.
int ClearCallButtonOf(const DeviceSettings& s);

// Page computations of RefreshScreen over the working Settings and CurrentType.
DestinationPageView ComputeDestinationPage();
GeneralPageView ComputeGeneralPage();
MessagePageView ComputeMessagePage(int currentMessageIndex);

// True when some destination of Settings is a mobile mail.
bool HasMailDestination();

// Tab strip click: tab 3 is refused while no destination is a mobile mail.
struct TabDecision {
    bool refused = false;  // show kTab3RefusedText and select `tab` again
    int tab = 1;           // the tab that ends up selected
};
TabDecision DecideTab(int selectedTab, int currentTab);

// The tab to show once Settings were replaced behind the window (new settings,
// a change of type, an opened file, a read from the device): the tab shown
// when it may still be shown, else tab 1.
int TabAfterSettingsReplaced(int currentTab);

// The tab that Ctrl+Tab (step +1) or Ctrl+Shift+Tab (step -1) moves to from
// `currentTab`, going round and passing over tab 3 while it would be refused.
int NeighbourTab(int currentTab, int step);

// optClearCallType(k) click: stores the choice into Settings; true when the
// notice on the OFF/ON suffix is to be shown first (choosing button 2 while it
// was not in force).
bool ApplyClearCallChoice(int k);

// txtCT text: the leading decimal number of the text rounded to a whole
// number; 0 for text that does not start with a number. Numbers beyond the
// 32-bit range are held at its ends.
int32_t ChatterTimeFromText(const std::u16string& text);

// The accelerating step of a chattering-time spin control. A press-and-hold
// starts at 100; after 20, 40, 60, 80 and 100 value changes the step becomes
// 500, 1000, 5000, 10000 and 50000. Pressing and releasing start slow again.
class SpinAccelerator {
  public:
    static constexpr int32_t kMinimum = 0;
    static constexpr int32_t kMaximum = 1310700;

    void Press() { count_ = 0; }
    void Release() { step_ = 100; }
    // One value change; returns the step for the next one.
    int32_t ValueChanged();
    int32_t Step() const { return step_; }
    int32_t ChangeCount() const { return count_; }

  private:
    int32_t count_ = 0;  // SpinChangeCount
    int32_t step_ = 100;
};

// ShowMessageSettings: a text read from a device image may carry NUL fill;
// only the text before the first NUL, without trailing blanks, is shown.
std::u16string TextForMessageBox(const std::u16string& text);

}  // namespace du21r
