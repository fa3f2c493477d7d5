// The fixed texts of the transfer wizard frmSendData21: captions, the step
// instructions, the closing page and the messages of its own failures.
#pragma once

#include <cstdint>
#include <string>

namespace du21r {

inline constexpr char16_t kWizardCaptionWrite[] = u"設定内容の転送";
inline constexpr char16_t kWizardCaptionRead[] = u"設定内容を読み込む";
inline constexpr char16_t kWizardNext[] = u"次へ";
inline constexpr char16_t kWizardCancel[] = u"ｷｬﾝｾﾙ";
inline constexpr char16_t kWizardClose[] = u"閉じる";
inline constexpr char16_t kWizardProgressLabel[] = u"進行状況";
inline constexpr char16_t kWizardProgressFull[] = u"100%";
inline constexpr char16_t kWizardStep1[] = u"STEP 1";
inline constexpr char16_t kWizardStep2[] = u"STEP 2";
inline constexpr char16_t kWizardStep3[] = u"STEP 3";
inline constexpr char16_t kWizardClosingTitle[] = u"転送終了後の確認";
inline constexpr char16_t kWizardPortErrorTitle[] = u"ポートオープンエラー";

// Colours of the CTS lamp shpCts.
inline constexpr int32_t kCtsLampOn = 65280;  // green
inline constexpr int32_t kCtsLampOff = 255;   // red

// Source of the failures a page routine reports.
inline constexpr char kWizardErrorSource[] = "frmSendData21.";

// Window caption by mode.
std::u16string WizardCaption(bool readMode);
// lblMainMsg: the model of `type` (A type when 3, D type otherwise) and what is done.
std::u16string WizardMainMessage(int16_t type, bool readMode);
std::u16string WizardStep1Message();
std::u16string WizardStep2Message();
// STEP 3 after a transfer that ended well.
std::u16string WizardStep3Message();
// The failure page and its bottom line.
std::u16string WizardFailureMessage();
std::u16string WizardFailureBottom();
// The closing page.
std::u16string WizardClosingMessage(bool readMode);
// The chosen port cannot be used when the window loads.
std::u16string WizardPortBusyMessage();

}  // namespace du21r
