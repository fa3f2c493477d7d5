// Reference data file (DEFAULT.CFG beside the program): the message code
// tables, the mail-centre lists and their descriptions, the carrier guess
// tables, the numbers that may never be registered and the character-limit
// items. Every loader replaces its lists wholesale. The forms with a path read
// the file afresh, the forms without one read ReferenceDataFilePath(), and the
// forms taking a document use one already read, so a caller that needs
// several lists at once reads the file only once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cls_ini.h"
#include "core/cstring_list.h"

namespace du21r {

// Section names of the file.
inline constexpr char16_t kFreeMsgSection[] = u"フリーメッセージコード";
inline constexpr char16_t kExtMsgSection[] = u"拡張フリーメッセージコード";
inline constexpr char16_t kCenterSectionA[] = u"センター情報Ａ";
inline constexpr char16_t kCenterSectionD[] = u"センター情報Ｄ";
inline constexpr char16_t kCenterSectionV2[] = u"センター情報Ａ_v2";
inline constexpr char16_t kCenterHelpSection[] = u"センター説明";
inline constexpr char16_t kTelNumInfoSection[] = u"電話番号情報";
inline constexpr char16_t kCompanyInfoSection[] = u"会社情報";
inline constexpr char16_t kNgNumberSection[] = u"登録不可番号";
inline constexpr char16_t kMojiLimitSection[] = u"文字数制限";

// Entry 0 of both centre lists: the procedure the user types himself.
inline constexpr char16_t kUserCenterName[] = u"(ユーザー設定)";

// Character → two-digit code, and code → display form (sorted, case-sensitive).
extern CStringList FreeMsgCodeList;
extern CStringList FreeMsgCharList;
extern CStringList ExtMsgCodeList;
extern CStringList ExtMsgCharList;
// Centre name → description, in the order of CenterCmdList.
extern CStringList CenterHelpList;
// Phone-number prefix → carrier key, carrier key → centre name (sorted).
extern CStringList TelNumInfoList;
extern CStringList CompanyInfoList;
// Numbers that may never be registered as destinations (sorted).
extern CStringList NgNumberList;
// HELP text of each character-limit item, item 0 first.
extern CStringList MojiLimitHelpList;
// CenterCmdList and CenterCmdListV2 are declared in core/device_settings.h.

// The whole file as one document (empty when it is missing or unreadable, so
// every section reads as absent), for the loaders below that take one.
Cls_Ini ReadReferenceData(const std::string& path);

// The four code lists from "フリーメッセージコード" and "拡張フリーメッセージコード".
void LoadCodeTables();
void LoadCodeTables(const std::string& path);
void LoadCodeTables(const Cls_Ini& reference);

// CenterCmdList from the section of `type` (3: A, 4: D; any other type gives
// only the user entry), CenterCmdListV2 from "センター情報Ａ_v2", then
// CenterHelpList. The first form uses CurrentType.
void LoadCenterLists();
void LoadCenterLists(const std::string& path, int16_t type);
void LoadCenterLists(const Cls_Ini& reference, int16_t type);

// TelNumInfoList and CompanyInfoList.
void LoadNumberLists();
void LoadNumberLists(const std::string& path);
void LoadNumberLists(const Cls_Ini& reference);

// NgNumberList.
void LoadNgNumbers();
void LoadNgNumbers(const std::string& path);
void LoadNgNumbers(const Cls_Ini& reference);

// One character-limit item of "文字数制限", keys ITEMn, HELPn, 全角n, 半角n,
// フリn, 拡張n, 区点n; missing or malformed keys give these defaults.
struct MojiLimitItem {
    std::u16string Name;
    std::u16string Help;
    int16_t MaxFullWidth = 0;
    int16_t MaxHalfWidth = 0;
    bool AllowFree = true;
    bool AllowExt = false;
    bool AllowKuten = false;
};

// Item n as the file gives it (defaults when absent).
MojiLimitItem ReadMojiLimitItem(int32_t index);
MojiLimitItem ReadMojiLimitItem(const std::string& path, int32_t index);

// Items 0, 1, ... up to the first one whose ITEM text is empty or missing.
std::vector<MojiLimitItem> ReadMojiLimitItems();
std::vector<MojiLimitItem> ReadMojiLimitItems(const std::string& path);

// The entries of the character-limit choice: fills MojiLimitHelpList with the
// HELP texts and returns the ITEM texts in order. Settings stay untouched.
std::vector<std::u16string> LoadMojiLimitNames();
std::vector<std::u16string> LoadMojiLimitNames(const std::string& path);

// What the main window does when it loads: LoadMojiLimitNames, then, when the
// file offers at least one item, ApplyMojiLimit(0) (entry 0 is selected).
std::vector<std::u16string> LoadMojiLimits();
std::vector<std::u16string> LoadMojiLimits(const std::string& path);

// The choice of item `index`: stores the index as Settings.MojiLimitNo and the
// item's limits and permissions into Settings (MaxFullWidth, MaxHalfWidth,
// AllowFree, AllowExt, AllowKuten). The caller refreshes its checks afterwards.
void ApplyMojiLimit(int32_t index);
void ApplyMojiLimit(const std::string& path, int32_t index);

// What makes the reference data file unfit to check or send settings with.
enum class ReferenceFileProblem {
    None,
    Missing,      // no file of that name
    Unreadable,   // not a regular file, cannot be opened or read, or too large
    Empty,        // length 0
    NoCodeTable,  // neither message code section yields a code
    NoNgNumbers,  // "登録不可番号" yields no number
};

// Reads the file as the loaders do (a line that is not code page 932 text is
// left out) and tells the first thing that makes it unfit. Changes no list.
ReferenceFileProblem CheckReferenceFile(const std::string& path);
// The same for the document ReadReferenceData gave, so a command that loads
// the lists from it reads the file once.
ReferenceFileProblem CheckReferenceFile(const Cls_Ini& reference);

// The text that reports `problem`, naming the file; empty for None.
std::u16string ReferenceProblemText(const std::string& path, ReferenceFileProblem problem);

// The system log line of a line the loaders left out (`line` counts from 1).
std::u16string ReferenceLineSkippedText(const std::string& path, int32_t line);

// True when the loaded lists hold message codes and the numbers that may
// never be registered: without them settings cannot be checked.
bool ReferenceListsUsable();

}  // namespace du21r
