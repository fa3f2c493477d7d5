#include "encoding/reference_data.h"

#include <exception>

#include "core/cls_ini.h"
#include "core/device_settings.h"
#include "support/syslog.h"
#include "text/cp932.h"

namespace du21r {

CStringList FreeMsgCodeList;
CStringList FreeMsgCharList;
CStringList ExtMsgCodeList;
CStringList ExtMsgCharList;
CStringList CenterHelpList;
CStringList TelNumInfoList;
CStringList CompanyInfoList;
CStringList NgNumberList;
CStringList MojiLimitHelpList;

namespace {

// The lines of the last file whose skipped lines went to the system log: every
// loader reads the file afresh, and one damaged line is one log entry, not one
// per loader.
struct LoggedSkips {
    std::string path;
    std::vector<int32_t> lines;
};
LoggedSkips& LastLoggedSkips() {
    static LoggedSkips logged;
    return logged;
}

void LogSkippedLines(const std::string& path, const std::vector<int32_t>& lines) {
    LoggedSkips& logged = LastLoggedSkips();
    if (logged.path == path && logged.lines == lines) return;
    if (lines.empty()) {
        // Mended: the same fault coming back is logged again.
        if (logged.path == path) logged.lines.clear();
        return;
    }
    logged = LoggedSkips{path, lines};
    // A whole file in another encoding would fill the log line by line: the
    // first few name their lines, one more counts the rest.
    constexpr size_t kNamedLines = 5;
    for (size_t i = 0; i < lines.size() && i < kNamedLines; ++i)
        WriteSysLogMsg(ReferenceLineSkippedText(path, lines[i]));
    if (lines.size() > kNamedLines) {
        WriteSysLogMsg(FromUtf8(path) + u" ほか" + DecimalText(static_cast<int64_t>(lines.size() - kNamedLines)) +
                       u"行も同じ理由で読み飛ばしました。");
    }
}

// A fresh document of the whole file. A missing or unreadable file leaves it
// empty, so every section reads as absent. A line that is not code page 932
// text costs that line only; it is written to the system log.
Cls_Ini OpenReference(const std::string& path) {
    Cls_Ini ini;
    ini.Path(path);
    ini.SkipUndecodableLines(true);
    ini.Read();
    LogSkippedLines(path, ini.SkippedLines());
    return ini;
}

// The keys of a section in file order with their values (empty when
// missing); the texts live as long as the document.
using KeyValue = std::pair<std::u16string_view, std::u16string_view>;

std::vector<KeyValue> WalkSection(const Cls_Ini& ini, const std::u16string& section) {
    return ini.SectionEntries(section);
}

CStringList NewList() {
    CStringList list;
    list.CaseSensitive(true);
    return list;
}

std::u16string TrimBlanks(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return std::u16string(s.substr(b, e - b));
}

// The decoder reads exactly two digits after a mode switch and the encoder
// writes the key as the code, so only two-digit keys can be dialled; any
// other key would put characters into a dial string that the device cannot
// key in.
bool IsDialCode(std::u16string_view key) {
    return key.size() == 2 && key[0] >= u'0' && key[0] <= u'9' && key[1] >= u'0' && key[1] <= u'9';
}

void LoadCodeSection(const Cls_Ini& ini, const std::u16string& section, CStringList& codeList,
                     CStringList& charList) {
    CStringList codes = NewList();
    CStringList chars = NewList();
    for (const KeyValue& kv : WalkSection(ini, section)) {
        if (!IsDialCode(kv.first)) continue;
        const std::u16string key(kv.first);
        std::u16string_view v = kv.second;
        if (!v.empty() && v.front() == u'"') v.remove_prefix(1);
        if (!v.empty() && v.back() == u'"') v.remove_suffix(1);
        std::u16string display = TrimBlanks(v.substr(0, 2));
        if (display.empty()) display.push_back(u' ');
        for (size_t i = 2; i < v.size(); ++i) codes.AddObject(std::u16string(1, v[i]), key);
        chars.AddObject(key, display);
    }
    codes.Sorted(true);
    chars.Sorted(true);
    codeList = std::move(codes);
    charList = std::move(chars);
}

CStringList CenterList(const Cls_Ini& ini, const std::u16string& section) {
    CStringList list = NewList();
    list.AddObject(kUserCenterName, std::u16string());
    if (!section.empty())
        for (const KeyValue& kv : WalkSection(ini, section))
            list.AddObject(std::u16string(kv.first), std::u16string(kv.second));
    return list;
}

CStringList KeyValueList(const Cls_Ini& ini, const std::u16string& section) {
    CStringList list = NewList();
    for (const KeyValue& kv : WalkSection(ini, section))
        list.AddObject(std::u16string(kv.first), std::u16string(kv.second));
    list.Sorted(true);
    return list;
}

std::u16string Numbered(const char16_t* word, int32_t n) {
    return word + DecimalText(n);
}

// Typed reads of the current section; a value the INI document cannot convert
// counts as missing.
int16_t IntOr(const Cls_Ini& ini, const std::u16string& key, int16_t fallback) {
    try {
        return ini.GetInt(key, fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

bool BoolOr(const Cls_Ini& ini, const std::u16string& key, bool fallback) {
    try {
        return ini.GetBool(key, fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

MojiLimitItem ReadItem(Cls_Ini& ini, int32_t n) {
    ini.Section(kMojiLimitSection);
    MojiLimitItem item;
    item.Name = ini.GetString(Numbered(u"ITEM", n), u"");
    item.Help = ini.GetString(Numbered(u"HELP", n), u"");
    item.MaxFullWidth = IntOr(ini, Numbered(u"全角", n), 0);
    item.MaxHalfWidth = IntOr(ini, Numbered(u"半角", n), 0);
    item.AllowFree = BoolOr(ini, Numbered(u"フリ", n), true);
    item.AllowExt = BoolOr(ini, Numbered(u"拡張", n), false);
    item.AllowKuten = BoolOr(ini, Numbered(u"区点", n), false);
    return item;
}

}  // namespace

Cls_Ini ReadReferenceData(const std::string& path) { return OpenReference(path); }

void LoadCodeTables(const std::string& path) { LoadCodeTables(OpenReference(path)); }

void LoadCodeTables(const Cls_Ini& ini) {
    LoadCodeSection(ini, kFreeMsgSection, FreeMsgCodeList, FreeMsgCharList);
    LoadCodeSection(ini, kExtMsgSection, ExtMsgCodeList, ExtMsgCharList);
}

void LoadCodeTables() { LoadCodeTables(ReferenceDataFilePath()); }

void LoadCenterLists(const std::string& path, int16_t type) { LoadCenterLists(OpenReference(path), type); }

void LoadCenterLists(const Cls_Ini& ini, int16_t type) {
    const std::u16string typeSection = type == kTypeA ? kCenterSectionA : type == kTypeD ? kCenterSectionD : u"";
    CStringList centers = CenterList(ini, typeSection);
    CStringList centersV2 = CenterList(ini, kCenterSectionV2);
    CStringList help = NewList();
    for (int32_t i = 0; i < centers.Count(); ++i)
        help.AddObject(centers.Strings(i), ini.GetValue(kCenterHelpSection, centers.Strings(i), u""));
    CenterCmdList = std::move(centers);
    CenterCmdListV2 = std::move(centersV2);
    CenterHelpList = std::move(help);
}

void LoadCenterLists() { LoadCenterLists(ReferenceDataFilePath(), CurrentType); }

void LoadNumberLists(const std::string& path) { LoadNumberLists(OpenReference(path)); }

void LoadNumberLists(const Cls_Ini& ini) {
    TelNumInfoList = KeyValueList(ini, kTelNumInfoSection);
    CompanyInfoList = KeyValueList(ini, kCompanyInfoSection);
}

void LoadNumberLists() { LoadNumberLists(ReferenceDataFilePath()); }

void LoadNgNumbers(const std::string& path) { LoadNgNumbers(OpenReference(path)); }

void LoadNgNumbers(const Cls_Ini& ini) {
    CStringList list = NewList();
    const std::vector<KeyValue> entries = WalkSection(ini, kNgNumberSection);
    // Room for every number at once: a list of tens of thousands grown step by
    // step would copy itself over and over and hold two copies at its peak.
    list.Capacity(static_cast<int32_t>(entries.size()));
    for (const KeyValue& kv : entries) list.Add(std::u16string(kv.second));
    list.Sorted(true);
    NgNumberList = std::move(list);
}

void LoadNgNumbers() { LoadNgNumbers(ReferenceDataFilePath()); }

MojiLimitItem ReadMojiLimitItem(const std::string& path, int32_t index) {
    Cls_Ini ini = OpenReference(path);
    return ReadItem(ini, index);
}

MojiLimitItem ReadMojiLimitItem(int32_t index) { return ReadMojiLimitItem(ReferenceDataFilePath(), index); }

std::vector<MojiLimitItem> ReadMojiLimitItems(const std::string& path) {
    Cls_Ini ini = OpenReference(path);
    std::vector<MojiLimitItem> items;
    for (int32_t n = 0;; ++n) {
        MojiLimitItem item = ReadItem(ini, n);
        if (item.Name.empty()) break;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<MojiLimitItem> ReadMojiLimitItems() { return ReadMojiLimitItems(ReferenceDataFilePath()); }

std::vector<std::u16string> LoadMojiLimitNames(const std::string& path) {
    CStringList help;
    std::vector<std::u16string> names;
    for (const MojiLimitItem& item : ReadMojiLimitItems(path)) {
        names.push_back(item.Name);
        help.Add(item.Help);
    }
    MojiLimitHelpList = std::move(help);
    return names;
}

std::vector<std::u16string> LoadMojiLimitNames() { return LoadMojiLimitNames(ReferenceDataFilePath()); }

std::vector<std::u16string> LoadMojiLimits(const std::string& path) {
    std::vector<std::u16string> names = LoadMojiLimitNames(path);
    // With no item there is no entry to select, and applying the defaults of a
    // missing item would set both limits to 0.
    if (!names.empty()) ApplyMojiLimit(path, 0);
    return names;
}

std::vector<std::u16string> LoadMojiLimits() { return LoadMojiLimits(ReferenceDataFilePath()); }

void ApplyMojiLimit(const std::string& path, int32_t index) {
    // -1 is a choice with nothing selected; there is no item to take.
    if (index < 0) return;
    const MojiLimitItem item = ReadMojiLimitItem(path, index);
    Settings.MojiLimitNo = static_cast<int16_t>(index);
    Settings.MaxFullWidth = item.MaxFullWidth;
    Settings.MaxHalfWidth = item.MaxHalfWidth;
    Settings.AllowFree = item.AllowFree;
    Settings.AllowExt = item.AllowExt;
    Settings.AllowKuten = item.AllowKuten;
}

void ApplyMojiLimit(int32_t index) { ApplyMojiLimit(ReferenceDataFilePath(), index); }

std::u16string ReferenceLineSkippedText(const std::string& path, int32_t line) {
    std::u16string text = FromUtf8(path);
    text += u" " + DecimalText(line);
    text += u"行目：文字コードがShift-JISではないため、この行を読み飛ばしました。";
    return text;
}

ReferenceFileProblem CheckReferenceFile(const std::string& path) {
    Cls_Ini ini;
    ini.Path(path);
    ini.SkipUndecodableLines(true);
    ini.Read();
    return CheckReferenceFile(ini);
}

ReferenceFileProblem CheckReferenceFile(const Cls_Ini& ini) {
    switch (ini.ReadStatus()) {
        case IniReadStatus::Missing: return ReferenceFileProblem::Missing;
        case IniReadStatus::Empty: return ReferenceFileProblem::Empty;
        case IniReadStatus::Ok: break;
        default: return ReferenceFileProblem::Unreadable;
    }
    CStringList freeCodes, extCodes, chars;
    LoadCodeSection(ini, kFreeMsgSection, freeCodes, chars);
    LoadCodeSection(ini, kExtMsgSection, extCodes, chars);
    if (freeCodes.Count() == 0 && extCodes.Count() == 0) return ReferenceFileProblem::NoCodeTable;
    return ini.SectionHasValue(kNgNumberSection) ? ReferenceFileProblem::None : ReferenceFileProblem::NoNgNumbers;
}

std::u16string ReferenceProblemText(const std::string& path, ReferenceFileProblem problem) {
    const std::u16string file = u"コード変換用ファイル " + FromUtf8(path);
    switch (problem) {
        case ReferenceFileProblem::None: return {};
        case ReferenceFileProblem::Missing: return file + u" が見つかりません。";
        case ReferenceFileProblem::Unreadable: return file + u" を読み込めません。";
        case ReferenceFileProblem::Empty: return file + u" が空です。";
        case ReferenceFileProblem::NoCodeTable: return file + u" にメッセージのコード表がありません。";
        case ReferenceFileProblem::NoNgNumbers: return file + u" に登録不可番号がありません。";
    }
    return {};
}

bool ReferenceListsUsable() {
    return (FreeMsgCodeList.Count() > 0 || ExtMsgCodeList.Count() > 0) && NgNumberList.Count() > 0;
}

}  // namespace du21r
