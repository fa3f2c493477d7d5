// Mail-centre procedures: language, explanation, initial centre and the rules
// of the mail-centre dialog.
#include "encoding/mail_centre.h"

#include "core/device_settings.h"
#include "encoding/reference_data.h"
#include "text/cp932.h"

namespace du21r {

namespace {

// Digits, '#', '*' and ',' form dial runs; 'D' and 'E' are accepted in procedures but never join a
// run.
bool IsDialRunChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'#' || c == u'*' || c == u',';
}

}  // namespace

const std::vector<std::u16string>& LanguageSummaryLines() {
    static const std::vector<std::u16string> lines = {
        u"0～9*#…文字そのものをダイヤルします.",
        u",…0.5秒待ちます.",
        u"D0…1秒待ちます.",
        u"D1…5秒待ちます.",
        u"D2…10秒待ちます.",
        u"D7…強制切断.",
        u"D8…メッセージを送信します.",
        u"D9…通報先電話番号を送信します.",
    };
    return lines;
}

std::u16string CenterChoiceTip() {
    return std::u16string(u"携帯メールセンターを選択します。「ユーザー設定」を選ぶと") +
           u"メールセンターへの送信手順を編集できます。";
}

std::u16string ProcedureTextTip() {
    return u"携帯メールセンターの電話番号とメッセージ送信手順の文字列です。50文字まで入力できます。";
}

std::u16string CommandListTip() { return u"手順文字列が実際に行う動作が表示されます。"; }

// Produces actions: "A" plus a dial run, "T" plus summed seconds, and "F", "M" and "S" for D7, D8
// and D9. For example, "0312D0D1D8" gives "A0312", "T6", "M".
CStringList ParseProcedure(const std::u16string& procedure) {
    CStringList actions;
    std::u16string run;
    int wait = 0;
    auto flushWait = [&] {
        if (wait > 0) {
            actions.Add(u"T" + DecimalText(wait));
            wait = 0;
        }
    };
    auto flushRun = [&] {
        if (!run.empty()) {
            actions.Add(u"A" + run);
            run.clear();
        }
    };

    size_t i = 0;
    while (true) {
        // The end of the text or an 'F' stops parsing after flushing any pending wait or run.
        if (i >= procedure.size() || procedure[i] == u'F') {
            flushWait();
            flushRun();
            break;
        }
        const char16_t c = procedure[i];
        if (c == u'D') {
            const char16_t next = i + 1 < procedure.size() ? procedure[i + 1] : u'\0';
            switch (next) {
                // Consecutive waits add up, so D0 followed by D2 gives one "T11".
                case u'0': flushRun(); wait += 1; break;
                case u'1': flushRun(); wait += 5; break;
                case u'2': flushRun(); wait += 10; break;
                case u'7': flushWait(); flushRun(); actions.Add(u"F"); break;
                case u'8': flushWait(); flushRun(); actions.Add(u"M"); break;
                case u'9': flushWait(); flushRun(); actions.Add(u"S"); break;
                default: break;  // an unknown command does nothing
            }
            // Every 'D' consumes two characters, even a trailing one or an unknown command.
            i += 2;
            continue;
        }
        if (IsDialRunChar(c)) {
            // A dial character closes a pending wait first, so "12D034" gives "A12", "T1", "A34".
            flushWait();
            run += c;
        }
        // "E" and characters outside the language are passed over.
        ++i;
    }
    return actions;
}

std::u16string ExplainAction(const std::u16string& action) {
    if (action.empty()) return u"";
    const std::u16string argument = action.substr(1);
    switch (action[0]) {
        case u'A': return argument + u"をダイヤル";
        case u'T': return argument + u"秒待つ";
        case u'F': return u"強制切断";
        case u'M': return u"メッセージ送信";
        case u'S': return u"通報先電話番号送信";
        default: return u"";
    }
}

std::vector<std::u16string> ExplainProcedure(const std::u16string& procedure) {
    const CStringList actions = ParseProcedure(procedure);
    std::vector<std::u16string> lines;
    lines.reserve(static_cast<size_t>(actions.Count()));
    // One line per action, in the order ParseProcedure found them.
    for (int32_t i = 0; i < actions.Count(); ++i) lines.push_back(ExplainAction(actions.Strings(i)));
    return lines;
}

// Only the characters are checked: a 'D' followed by anything passes, and an empty procedure is
// valid.
bool IsValidProcedure(const std::u16string& procedure) {
    for (char16_t c : procedure) {
        if (!IsDialRunChar(c) && c != u'E' && c != u'D') return false;
    }
    return true;
}

int32_t FindCenterIndex(const CStringList& centres, const std::u16string& procedure) {
    // The search starts at 1, so entry 0, which holds the stored procedure, never matches; with no
    // match the result is 0.
    for (int32_t i = 1; i < centres.Count(); ++i) {
        if (centres.ObjectString(i) == procedure) return i;
    }
    return 0;
}

int32_t GuessCenterFromTelNum(const CStringList& centres, const std::u16string& telNum) {
    // Longest-prefix match: digits are dropped from the end until TelNumInfoList knows the prefix.
    std::u16string digits = DigitsOnly(telNum);
    while (!digits.empty()) {
        const int32_t numberIndex = TelNumInfoList.IndexOf(digits);
        if (numberIndex >= 0) {
            const std::u16string carrier = TelNumInfoList.ObjectString(numberIndex);
            const int32_t companyIndex = CompanyInfoList.IndexOf(carrier);
            // The prefix's object names a CompanyInfoList entry, whose object is then sought among
            // the centre names. Any miss gives 0.
            if (companyIndex < 0) return 0;
            const int32_t position = centres.IndexOf(CompanyInfoList.ObjectString(companyIndex));
            return position < 0 ? 0 : position;
        }
        digits.pop_back();
    }
    return 0;
}

int32_t ChooseInitialCenter(CStringList& centres, const std::u16string& telNum,
                            const std::u16string& centerNumber) {
    // A valid number with no stored procedure suggests a centre from the number; otherwise the
    // stored procedure decides.
    if (IsDialString(telNum) && centerNumber.empty()) return GuessCenterFromTelNum(centres, telNum);
    if (centres.Count() == 0) return 0;
    // Entry 0 receives the stored procedure, so when no other entry has the same text, returning 0
    // shows it for editing.
    centres.PutObject(0, centerNumber);
    return FindCenterIndex(centres, centerNumber);
}

int32_t ChooseInitialCenter(int destination) {
    // Destinations outside 1..kDestinations give entry 0 without indexing Settings.
    if (destination < 1 || destination > kDestinations) return 0;
    return ChooseInitialCenter(CurrentCenterList(), Settings.TelNum[destination],
                               Settings.CenterNumber[destination]);
}

void FinishCenterEdit(int destination, bool result, const std::u16string& userCmdString) {
    // Only an accepted dialog stores the procedure, but the lists are reloaded either way.
    if (result && destination >= 1 && destination <= kDestinations)
        Settings.CenterNumber[destination] = userCmdString;
    LoadCenterLists();
}

// Binds to the shared current centre list, which EditProcedure changes in place.
MailCentreEditor::MailCentreEditor() : MailCentreEditor(CurrentCenterList(), CenterHelpList, CurrentType) {}

MailCentreEditor::MailCentreEditor(CStringList& centres, const CStringList& centreHelp, int16_t deviceType)
    : centres_(centres), centreHelp_(centreHelp), deviceType_(deviceType) {}

void MailCentreEditor::Init(int32_t position) {
    result_ = false;
    if (centres_.Count() == 0) {
        // -1 marks no selection, so HasSelection is false and Procedure returns empty.
        selected_ = -1;
        return;
    }
    // An out-of-range position falls back to entry 0.
    selected_ = (position >= 0 && position < centres_.Count()) ? position : 0;
}

std::vector<std::u16string> MailCentreEditor::CenterNames() const {
    std::vector<std::u16string> names;
    names.reserve(static_cast<size_t>(centres_.Count()));
    for (int32_t i = 0; i < centres_.Count(); ++i) names.push_back(centres_.Strings(i));
    return names;
}

bool MailCentreEditor::HasSelection() const { return selected_ >= 0 && selected_ < centres_.Count(); }

void MailCentreEditor::SelectCenter(int32_t index) {
    // Out-of-range indexes are ignored and the previous selection is kept.
    if (index >= 0 && index < centres_.Count()) selected_ = index;
}

void MailCentreEditor::EditProcedure(const std::u16string& text) {
    if (HasSelection()) centres_.PutObject(selected_, text);
}

std::u16string MailCentreEditor::Procedure() const {
    return HasSelection() ? centres_.ObjectString(selected_) : std::u16string();
}

// Only entry 0 is editable, the entry ChooseInitialCenter fills with the stored procedure.
bool MailCentreEditor::ProcedureEditable() const { return selected_ == 0; }

std::vector<std::u16string> MailCentreEditor::CommandLines() const { return ExplainProcedure(Procedure()); }

std::u16string MailCentreEditor::CenterInfo() const {
    // A centre without a description shows none, rather than the description
    // of the centre selected before it.
    if (!HasSelection()) return u"";
    // Help is looked up by the centre's name, not its index.
    const int32_t index = centreHelp_.IndexOf(centres_.Strings(selected_));
    return index < 0 ? std::u16string() : centreHelp_.ObjectString(index);
}

bool MailCentreEditor::OkEnabled() const {
    const std::u16string procedure = Procedure();
    // An empty procedure also enables OK, since IsValidProcedure accepts it.
    return IsValidProcedure(procedure) && procedure.size() <= kMaxProcedureLength;
}

// Requires device type kTypeA and a procedure for which StartsWithD9 is false.
bool MailCentreEditor::OuterEnabled() const { return deviceType_ == kTypeA && !StartsWithD9(Procedure()); }

void MailCentreEditor::Ok() {
    // Keeps the procedure for FinishCenterEdit; Init clears result_ before the next use.
    userCmdString_ = Procedure();
    result_ = true;
}

}  // namespace du21r
