// mdlLog: the system log "SYSTEM.LOG" (in StateDir, see app_paths.h) and the error
// reports written to it. Failures the user should know about are logged with a
// time stamp and most are also shown in a warning box; the log is cut to its last
// ten lines at every start.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/api_error.h"  // GetApiError, LastApiError, LastApiErrorText

namespace du21r {

inline constexpr int kSysLogKeptLines = 10;

// Lines kept at start-up (positions 1..SysLogLineCount; element 0 unused).
extern std::array<std::u16string, kSysLogKeptLines + 1> SysLogLines;
extern int SysLogLineCount;

// "SYSTEM.LOG" in the folder of the logs (StateDir).
std::string GetSysLogPath();

// Cuts the log to its last ten lines (creating it when missing) and fills SysLogLines.
void InitSysLog();

// Appends "yyyy/mm/dd hh:mm:ss " + text as one line. A character code page 932
// cannot represent is written as "<U+XXXX>" so the line keeps what it said.
void WriteSysLogMsg(const std::u16string& text);

// number ":" description "(" yyyy/mm/dd hh:mm ")" source "(" line ")".
std::u16string BuildErrMsgText(int32_t number, const std::u16string& description,
                               const std::u16string& source, int32_t line);

// Logs the error message text and shows it in a warning box titled "DU21R設定".
void ShowErrMsg(int32_t number, const std::u16string& description, const std::u16string& source,
                int32_t line);
// Logs the error message text only.
void LogErrMsg(int32_t number, const std::u16string& description, const std::u16string& source, int32_t line);

// The same with an ASCII/UTF-8 source such as "mdlSV100FileIO.".
void ShowErrMsg(int32_t number, const std::u16string& description, const std::string& source, int32_t line);
void LogErrMsg(int32_t number, const std::u16string& description, const std::string& source, int32_t line);

}  // namespace du21r
