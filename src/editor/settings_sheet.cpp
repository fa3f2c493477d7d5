/*
 * Builds the handover sheet from a DeviceSettings: title and header lines, then five tables
 * (destinations, inputs, general settings, telecontrol commands, messages), then signature lines.
 * Each table is a heading, column captions and rows of cells, filled by one helper per table using
 * the main window's caption texts. SettingsSheetText flattens the same structure into
 * tab-separated lines; WorkingSheetOptions fills the options from the globals of the open
 * settings.
 */
#include "editor/settings_sheet.h"

#include <cstdio>

#include "editor/main_window_texts.h"
#include "encoding/mail_centre.h"
#include "encoding/message_code.h"
#include "text/cp932.h"

namespace du21r {
namespace {

// Widens byte by byte, so it suits ASCII text such as the formatted date.
std::u16string Ascii(const std::string& s) {
    std::u16string out;
    for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::u16string YesNo(bool value) { return value ? u"する" : u"しない"; }

// Only '/' is taken as a separator; an empty path gives the untitled text.
std::u16string FileName(const std::string& path) {
    if (path.empty()) return u"(無題)";
    const auto slash = path.find_last_of('/');
    return FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::u16string Joined(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& l : lines) text += (text.empty() ? u"" : u"\n") + l;
    return text;
}

// A text field as the main window shows it: cut at its first NUL.
std::u16string Shown(const std::u16string& text) { return text.substr(0, text.find(u'\0')); }

SheetTable Destinations(const DeviceSettings& s) {
    SheetTable t{u"通報先の設定", {u"通報先", u"通報先の種類", u"通報先の電話番号", u"携帯ﾒｰﾙｾﾝﾀｰ", u"ｾﾝﾀｰの手順", u"必ず通報"}, {}};
    const auto& kinds = TelTypeChoiceTexts();
    for (int n = 1; n <= kDestinations; ++n) {
        const int16_t kind = s.TelType[n];
        // Kinds 0..2 show number and call choice; kind 3 shows only its name, and a kind outside
        // 0..3 shows as its decimal value.
        const bool used = kind >= 0 && kind <= 2;
        std::u16string centre, procedure;
        if (kind == kTelMail) {
            const CStringList& list = CurrentCenterList();
            centre = list.Strings(FindCenterIndex(list, s.CenterNumber[n]));
            // The procedure cell is the centre number, a line break when it is not empty, then the
            // explanation lines.
            procedure = s.CenterNumber[n] + (s.CenterNumber[n].empty() ? u"" : u"\n") +
                        Joined(ExplainProcedure(s.CenterNumber[n]));
        }
        t.rows.push_back({DestinationFrameCaption(n), kind >= 0 && kind <= 3 ? kinds[kind] : DecimalText(kind),
                          used ? Shown(s.TelNum[n]) : u"", centre, procedure,
                          used ? (s.MustCall[n] ? kOptMustCallCaption : kOptAnyOneCaption) : u""});
    }
    return t;
}

SheetTable Inputs(const DeviceSettings& s) {
    SheetTable t{kFrame4Caption, {u"入力信号", u"接点仕様", u"チャタリング時間（ﾐﾘ秒）"}, {}};
    // Any nonzero InputType reads as checked.
    for (int n = 1; n <= kInputs; ++n)
        t.rows.push_back({InputTypeCaption(n), s.InputType[n] != 0 ? u"OFFで入力あり" : u"ONで入力あり",
                          DecimalText(s.ChatterTime[n]) + u" " + kLblCTMSCaption});
    return t;
}

SheetTable General(const DeviceSettings& s, int16_t type, bool showPassword) {
    SheetTable t{TabCaption(2), {u"項目", u"設定"}, {}};
    // A DialType outside 0 and 1 is shown with caption 2; types other than kTypeA show a fixed
    // digital-line text instead.
    const int circuit = s.DialType == 0 || s.DialType == 1 ? s.DialType : 2;
    t.rows.push_back({kFrame3Caption, type == kTypeA ? CircuitCaption(circuit) : u"(デジタル回線)"});
    t.rows.push_back({kChkWakeUpTimeCaption, YesNo(s.IgnoreInputAtPowerOn)});
    t.rows.push_back({kChkBlackOutCaption, YesNo(s.PowerFailReport)});
    const int clear = s.AllClearCall ? 1 : (s.EachClearCall ? 2 : 3);
    t.rows.push_back({kFrame7Caption, ClearCallCaption(clear)});
    t.rows.push_back({kChkTelComeCaption, YesNo(s.AllowIncoming)});
    // The masked password keeps its length as asterisks.
    t.rows.push_back({kLblPasswordCaption, showPassword ? s.Password : std::u16string(s.Password.size(), u'*')});
    return t;
}

SheetTable Commands(const DeviceSettings& s) {
    SheetTable t{u"テレコンコマンド", {u"出力", u"コマンド"}, {}};
    for (int n = 1; n <= kTeleconCmds; ++n) t.rows.push_back({CommandLabelCaption(n), s.TeleconCmd[n]});
    return t;
}

SheetTable Messages(const DeviceSettings& s) {
    SheetTable t{TabCaption(3), {u"項目", u"メッセージ", kLabel2Caption}, {}};
    // Counts use the three-argument MessageLength on the text cut at its first NUL, so NUL fill is
    // not counted.
    const auto count = [&s](const std::u16string& text) {
        return DecimalText(MessageLength(text, s.MaxFullWidth, s.MaxHalfWidth));
    };
    const std::u16string id = Shown(s.IdCode);
    t.rows.push_back({kIdCodeCaption, id, count(id)});
    for (int n = 1; n <= kMessages; ++n) {
        const std::u16string m = Shown(s.ContactMessage[n]);
        t.rows.push_back({MessageLabelCaption(n), m, count(m)});
    }
    return t;
}

}  // namespace

SettingsSheet BuildSettingsSheet(const DeviceSettings& s, int16_t type, const SheetOptions& o) {
    SettingsSheet sheet;
    sheet.title = std::u16string(u"非常通報装置 ") + ModelName(type) + u" 設定内容";
    char date[16];
    // Gives yyyy/mm/dd in 10 characters for four-digit years, within the 16-byte buffer.
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", o.date.year, o.date.month, o.date.day);
    sheet.header = {{u"機種", ModelName(type) + u"（" + TypeName(type) + u"）"},
                    {u"設定ファイル", FileName(o.filePath)},
                    {u"作成日", Ascii(date)}};
    // The device version line is added only when a version is known.
    if (!o.deviceVersion.empty()) sheet.header.push_back({u"本体バージョン", o.deviceVersion});
    sheet.tables = {Destinations(s), Inputs(s), General(s, type, o.showPassword), Commands(s), Messages(s)};
    sheet.signatures = {u"設置者　署名", u"お客様　署名", u"引き渡し日　　　　年　　月　　日"};
    return sheet;
}

SheetOptions WorkingSheetOptions(bool showPassword) {
    SheetOptions o;
    // Reads the working file path and the last read device version from globals; the date is the
    // local time now.
    o.filePath = CurrentFilePath;
    o.date = NowLocal();
    o.deviceVersion = DeviceVersionText;
    o.showPassword = showPassword;
    return o;
}

std::u16string SettingsSheetText(const SettingsSheet& sheet) {
    std::u16string text = sheet.title + u"\n";
    for (const auto& [label, value] : sheet.header) text += label + u"\t" + value + u"\n";
    for (const auto& t : sheet.tables) {
        // Each table starts after a blank line with its heading, then the column captions as its
        // first tab-separated line.
        text += u"\n" + t.heading + u"\n";
        auto row = [&text](const std::vector<std::u16string>& cells) {
            for (size_t i = 0; i < cells.size(); ++i) text += (i ? u"\t" : u"") + cells[i];
            text += u"\n";
        };
        row(t.columns);
        for (const auto& r : t.rows) row(r);
    }
    text += u"\n";
    for (const auto& s : sheet.signatures) text += s + u"\n";
    return text;
}

}  // namespace du21r
