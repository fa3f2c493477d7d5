#include "editor/validation.h"

#include "editor/main_window_texts.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

constexpr size_t kMaxTelNumLength = 24;
constexpr size_t kNgCompareLength = 8;
constexpr int32_t kOnOffSuffixRoom = 4;  // " OFF", the longer of the two suffixes

std::u16string Decimal(int n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::u16string Destination(int n) { return u"通報先" + Decimal(n); }

bool IsNgNumber(const std::u16string& number) {
    // Exact entries only: the list's own comparison ignores case.
    for (int32_t i = 0; i < NgNumberList.Count(); ++i)
        if (NgNumberList.Strings(i) == number) return true;
    return false;
}

}  // namespace

ValidationResult ValidateSettings(const DeviceSettings& s) {
    ValidationResult r;
    auto add = [&r](std::u16string text, int tab, const char* control, int index) {
        r.errors.push_back(ValidationError{std::move(text), tab, control, index});
    };

    bool hasMail = false;
    for (int n = 1; n <= kDestinations; ++n) {
        if (s.TelType[n] == kTelNotUsed) continue;
        const std::u16string& tel = s.TelNum[n];
        if (tel.empty()) {
            add(Destination(n) + u"：電話番号を入力してください。", kDestinationTab, "txtTelNum", n);
        } else if (tel.size() > kMaxTelNumLength) {
            add(Destination(n) + u"：電話番号は" + Decimal(kMaxTelNumLength) + u"桁まで設定できます。",
                kDestinationTab, "txtTelNum", n);
        } else {
            std::u16string tail =
                tel.size() > kNgCompareLength ? tel.substr(tel.size() - kNgCompareLength) : tel;
            if (IsNgNumber(tail))
                add(Destination(n) + u"：この電話番号は登録できません。", kDestinationTab, "txtTelNum", n);
        }
        if (s.TelType[n] == kTelMail) {
            hasMail = true;
            if (s.CenterNumber[n].empty())
                add(Destination(n) + u"：携帯メールセンターを設定してください。", kDestinationTab,
                    "cmdCenter", n);
        }
    }

    if (hasMail) {
        if (!CanEncodeMessage(s.IdCode, s.AllowFree, s.AllowExt, s.AllowKuten))
            add(u"識別コード：使用できない文字があります。", kMessageTab, "txtSikibetu", 0);
        for (int n = 1; n <= kMessages; ++n)
            if (!CanEncodeMessage(s.ContactMessage[n], s.AllowFree, s.AllowExt, s.AllowKuten))
                add(MessageLabelCaption(n) + u"：使用できない文字があります。", kMessageTab, "txtMessage", n);

        int32_t idLen = MessageLength(s.IdCode, s.MaxFullWidth, s.MaxHalfWidth);
        if (idLen != 0) idLen += 1;  // the separator between identification code and message
        r.totalsComputed = true;
        for (int n = 1; n <= kMessages; ++n) {
            int32_t total = MessageLength(s.ContactMessage[n], s.MaxFullWidth, s.MaxHalfWidth) + idLen;
            if (s.EachClearCall && n <= kInputs) total += kOnOffSuffixRoom;
            r.messageTotals[n] = total;
            if (total > s.MaxHalfWidth)
                add(MessageLabelCaption(n) + u"：文字数が設定数を超えています。", kMessageTab, "txtMessage",
                    n);
        }
    }

    if (s.AllowIncoming) {
        if (!IsFourDigitCode(s.Password))
            add(u"パスワード：数字４桁を入力してください。", kGeneralTab, "txtPassword", 0);
        for (int a = 1; a <= kTeleconCmds; ++a) {
            if (!IsFourDigitCode(s.TeleconCmd[a])) {
                add(CommandLabelCaption(a) + u"：数字４桁を入力してください。", kGeneralTab, "txtCmd", a);
                continue;
            }
            for (int i = a + 1; i <= kTeleconCmds; ++i)
                if (s.TeleconCmd[i] == s.TeleconCmd[a])
                    add(CommandLabelCaption(i) + u"：" + CommandLabelCaption(a) + u"と同じです。",
                        kGeneralTab, "txtCmd", i);
        }
    }
    return r;
}

std::u16string ValidationMessageText(const std::vector<ValidationError>& errors) {
    std::u16string text = kValidationHeader;
    text += u"\r\n\r\n";
    for (const auto& e : errors) text += e.text + u"\r\n";
    text += u"\r\n";
    text += kValidationFooter;
    return text;
}

bool ShowValidationErrors(const ValidationResult& result) {
    if (!result.HasErrors()) return false;
    MsgBox(ValidationMessageText(result.errors), PromptButtons::OK, PromptIcon::Exclamation,
           kValidationTitle);
    return true;
}

}  // namespace du21r
