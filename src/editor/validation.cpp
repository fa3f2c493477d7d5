#include "editor/validation.h"

#include "editor/main_window_texts.h"
#include "encoding/device_image.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "support/du_error.h"
#include "support/user_prompt.h"
#include "text/cp932.h"

namespace du21r {
namespace {

constexpr size_t kMaxTelNumLength = 24;
constexpr size_t kNgCompareLength = 8;
constexpr int32_t kOnOffSuffixRoom = 4;  // " OFF", the longer of the two suffixes
// What the settings image can hold and the main window can show.
constexpr size_t kCodeLength = 4;              // password and telecontrol commands
constexpr int32_t kMaxTimer = 255;             // one byte each
constexpr int32_t kMaxChatterTime = 1310700;   // the spin range; 65535 steps of 20 ms
constexpr int16_t kMaxDialType = 2;            // 0 automatic, 1 tone, 2 pulse
constexpr int16_t kMaxTelType = kTelNotUsed;   // 0 voice .. 3 not used
constexpr size_t kMessageImageMax = kOutsideMemorySize;

std::u16string Destination(int n) { return u"通報先" + DecimalText(n); }

// True when every character has a dial symbol: any other character would be
// stored as the end mark and cut the string short in the device.
bool AllDialSymbols(const std::u16string& text) {
    for (char16_t c : text)
        if (DialCharToNibble(c) == 0xF) return false;
    return true;
}

bool AllDigits(const std::u16string& text) {
    for (char16_t c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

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

    // Without the code tables and the banned numbers nothing below can be
    // judged: 110 would pass as a destination.
    if (!ReferenceListsUsable())
        add(u"コード変換用ファイル：コード表または登録不可番号がないため、設定内容を確認できません。",
            kDestinationTab, "", 0);

    bool hasMail = false;
    for (int n = 1; n <= kDestinations; ++n) {
        if (s.TelType[n] == kTelNotUsed) continue;
        if (s.TelType[n] < 0 || s.TelType[n] > kMaxTelType) {
            // The device would take the destination as not used.
            add(Destination(n) + u"：通報先の種類を選択してください。", kDestinationTab, "cmbTelType", n);
            continue;
        }
        const std::u16string& tel = s.TelNum[n];
        if (tel.empty()) {
            add(Destination(n) + u"：電話番号を入力してください。", kDestinationTab, "txtTelNum", n);
        } else if (!AllDialSymbols(tel)) {
            add(Destination(n) + u"：電話番号に使用できない文字があります。", kDestinationTab, "txtTelNum", n);
        } else if (tel.size() > kMaxTelNumLength) {
            add(Destination(n) + u"：電話番号は" + DecimalText(kMaxTelNumLength) + u"桁まで設定できます。",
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
            else if (!AllDialSymbols(s.CenterNumber[n]))
                add(Destination(n) + u"：携帯メールセンターの手順に使用できない文字があります。",
                    kDestinationTab, "cmdCenter", n);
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
        // Limits taken from a file can be wider than the device's memory.
        std::vector<uint8_t> image(kMessageImageMax);
        try {
            (void)MakeOutsideEEPROMData(s, image);
        } catch (const DuError&) {
            add(u"送信メッセージ：メッセージの合計が本体のメモリーに入りきりません。メッセージを短くしてください。",
                kMessageTab, "txtMessage", 1);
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
    } else {
        // Not used for telecontrol now, but still stored: the password must be
        // digits (the image holds it as four BCD digits, a shorter one padded
        // with zeros), and a command must not hold a character that would end
        // it early. Its length is left alone: the device takes no command while
        // incoming calls are refused, and a file without command keys gives
        // commands 10-12 five digits.
        if (!AllDigits(s.Password) || s.Password.size() > kCodeLength)
            add(u"パスワード：数字４桁を入力してください。", kGeneralTab, "txtPassword", 0);
        for (int a = 1; a <= kTeleconCmds; ++a)
            if (!AllDialSymbols(s.TeleconCmd[a]))
                add(CommandLabelCaption(a) + u"：数字４桁を入力してください。", kGeneralTab, "txtCmd", a);
    }

    // Values a settings file can hold but the settings image cannot.
    if (s.DialType < 0 || s.DialType > kMaxDialType)
        add(std::u16string(kFrame3Caption) + u"：" + CircuitCaption(0) + u"、" + CircuitCaption(1) + u"、" +
                CircuitCaption(2) + u"のいずれかを選択してください。",
            kGeneralTab, "optCircuit", 0);
    for (int n = 1; n <= kInputs; ++n)
        if (s.InputType[n] != 0 && s.InputType[n] != 1)
            add(InputTypeCaption(n) + u"の接点仕様：0（チェックなし）か1（チェックあり）を設定してください。",
                kGeneralTab, "chkInputType", n);
    for (int n = 1; n <= kInputs; ++n)
        if (s.ChatterTime[n] < 0 || s.ChatterTime[n] > kMaxChatterTime)
            add(ChatterLabelCaption(n) + u"のチャタリング時間：0～" + DecimalText(kMaxChatterTime) +
                    u"ミリ秒の範囲で設定してください。",
                kGeneralTab, "txtCT", n);
    const struct {
        const char16_t* name;
        int16_t value;
    } timers[] = {{u"文字送信待ち時間", s.CharSendWait}, {u"アボートタイマー", s.AbortTimer}, {u"呼出タイマー", s.CallTimer}};
    for (const auto& t : timers)
        if (t.value < 0 || t.value > kMaxTimer)
            add(std::u16string(t.name) + u"：0～" + DecimalText(kMaxTimer) + u"の範囲で設定してください。", kGeneralTab,
                "", 0);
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
