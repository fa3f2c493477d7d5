// The check of a whole settings record before it is sent to a device: every
// error as one line, in the order the user reads them, each tied to the tab and
// control where it can be put right, plus the message totals the count labels
// show while the errors are listed. The main window shows the lines in one box
// and moves the user to the first error; du21r-cli check prints them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/device_settings.h"

namespace du21r {

// Tabs of TabStrip1.
inline constexpr int kDestinationTab = 1;
inline constexpr int kGeneralTab = 2;
inline constexpr int kMessageTab = 3;

struct ValidationError {
    std::u16string text;  // the line, without its line end
    int tab = 0;          // 1..3: the tab that holds the control
    std::string control;  // object name of the control ("txtTelNum", "cmbTelType", "txtCT", ...); "" for none
    int index = 0;        // element of a control array (1-based); 0 for a single control
};

struct ValidationResult {
    std::vector<ValidationError> errors;
    // The message totals (identification code and on/off room included) are
    // computed only when some destination is a mobile mail; lblMojiSuu(n) then
    // shows messageTotals[n] until page 3 is next recomputed.
    bool totalsComputed = false;
    Arr1<int32_t, kMessages> messageTotals{};

    bool HasErrors() const { return !errors.empty(); }
};

// Title and frame of the error box.
inline constexpr char16_t kValidationTitle[] = u"設定エラー";
inline constexpr char16_t kValidationHeader[] = u"以下の内容に誤りがあります";
inline constexpr char16_t kValidationFooter[] = u"[OK]ボタンを選択して、設定内容を修正して下さい。";

// Checks `s` against the device's rules; changes nothing. Messages are judged
// with the current code tables and the record's own permissions and maxima;
// numbers against NgNumberList.
ValidationResult ValidateSettings(const DeviceSettings& s);

// The text of the error box: header, blank line, one line per error, blank line, footer.
std::u16string ValidationMessageText(const std::vector<ValidationError>& errors);

// Shows the error box (warning icon, OK, "設定エラー") when there are errors;
// returns true when it did. The caller selects the first error's tab and focus.
bool ShowValidationErrors(const ValidationResult& result);

}  // namespace du21r
