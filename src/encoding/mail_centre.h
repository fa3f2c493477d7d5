// Mail-centre procedures: the small command language in which a destination's
// mobile-mail centre is dialled (explained line by line for the user), the
// choice of the centre a destination's dialog opens on, and the rules of the
// mail-centre dialog frmEditCenter, kept free of any window toolkit so that
// they can be driven without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cstring_list.h"

namespace du21r {

// Longest procedure the device stores for one destination.
inline constexpr size_t kMaxProcedureLength = 50;

// The lines of the language summary shown in the dialog, in display order.
const std::vector<std::u16string>& LanguageSummaryLines();

// Tool-tip texts of the dialog's controls.
std::u16string CenterChoiceTip();   // cmbCenter
std::u16string ProcedureTextTip();  // txtCmd
std::u16string CommandListTip();    // lstCommand

// Turns a procedure into its action list: "A" + dial run, "T" + seconds,
// "F" (forced disconnect), "M" (message), "S" (destination's phone number).
CStringList ParseProcedure(const std::u16string& procedure);

// The explanation line of one action ("" for a text that is not an action).
std::u16string ExplainAction(const std::u16string& action);

// One explanation line per action of the procedure.
std::vector<std::u16string> ExplainProcedure(const std::u16string& procedure);

// True when every character is one the procedure language accepts:
// "0"-"9", "#", "*", ",", "E" or "D". The empty procedure is valid.
bool IsValidProcedure(const std::u16string& procedure);

// Position in `centres` of the first entry from 1 whose procedure equals
// `procedure` exactly; 0 when none does.
int32_t FindCenterIndex(const CStringList& centres, const std::u16string& procedure);

// The centre of the longest number prefix of `telNum` listed in
// TelNumInfoList, mapped through CompanyInfoList to its position in `centres`;
// 0 when the number matches no prefix, the carrier is not listed or its centre
// is not in `centres`.
int32_t GuessCenterFromTelNum(const CStringList& centres, const std::u16string& telNum);

// The entry the dialog of a destination opens on. With a dialable phone number
// and no procedure yet, the centre is guessed from the number; otherwise the
// destination's procedure becomes the object of entry 0 ("(ユーザー設定)") of
// `centres` and the first listed centre with that exact procedure is chosen,
// entry 0 when none has it.
int32_t ChooseInitialCenter(CStringList& centres, const std::u16string& telNum,
                            const std::u16string& centerNumber);

// The same for destination n (1..6) of Settings, on CurrentCenterList().
int32_t ChooseInitialCenter(int destination);

// What closing the dialog does for destination n: on OK the destination's
// CenterNumber becomes the chosen procedure; in every case the centre lists are
// loaded again, which drops whatever the dialog changed in them.
void FinishCenterEdit(int destination, bool result, const std::u16string& userCmdString);

// The state and rules of the mail-centre dialog. The centre list is edited in
// place: the procedure text always shows, and edits, the object of the
// selected entry.
class MailCentreEditor {
public:
    // Works on CurrentCenterList(), CenterHelpList and CurrentType.
    MailCentreEditor();
    MailCentreEditor(CStringList& centres, const CStringList& centreHelp, int16_t deviceType);

    // Clears Result and selects the entry at `position` (entry 0 when the
    // position is not in the list).
    void Init(int32_t position);

    // Names for cmbCenter, in list order.
    std::vector<std::u16string> CenterNames() const;
    // Selected entry; -1 only while the list is empty.
    int32_t Selected() const { return selected_; }

    // cmbCenter click: shows the entry's procedure.
    void SelectCenter(int32_t index);
    // txtCmd change: the text becomes the selected entry's procedure.
    void EditProcedure(const std::u16string& text);
    // The procedure txtCmd shows: the selected entry's object.
    std::u16string Procedure() const;

    // Refresh rules.
    bool ProcedureEditable() const;                 // txtCmd enabled
    std::vector<std::u16string> CommandLines() const;  // lstCommand
    std::u16string CenterInfo() const;              // lblInfo
    bool OkEnabled() const;                         // cmdOK enabled
    bool CmdLabelRed() const { return !OkEnabled(); }  // lblCmd drawn red
    bool OuterEnabled() const;                      // cmdOuter enabled

    // cmdOK: the selected procedure becomes UserCmdString and Result true.
    void Ok();

    bool Result() const { return result_; }
    const std::u16string& UserCmdString() const { return userCmdString_; }

private:
    bool HasSelection() const;

    CStringList& centres_;
    const CStringList& centreHelp_;
    int16_t deviceType_;
    int32_t selected_ = -1;
    bool result_ = false;
    std::u16string userCmdString_;
};

}  // namespace du21r
