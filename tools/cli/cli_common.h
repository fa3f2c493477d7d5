// Steps the du21r-cli commands share: reading a settings file and loading the
// reference data file as the application does, with a failure explained on
// standard error in the companion's own words.
#pragma once

#include <functional>
#include <string>

#include "core/cls_ini.h"
#include "core/settings_file.h"
#include "support/du_error.h"

namespace du21r::cli {

// Reads the settings file at `path` into Settings. The reader takes files of
// either type once a type is chosen, so CurrentType is set to type A first and
// the file's own ModelCode decides; the caller makes it the current type. On
// failure the reason goes to standard error, `refusal` wording a file that is
// no settings file (its box has already been printed by the prompt).
bool ReadSettingsForCommand(const std::string& path, const char* refusal = "refused");

// False, explained on standard error with the file's name, when the reference
// data file at `path` is missing, unreadable or empty, holds no message code
// table, or (when `needNgNumbers`) no number that may never be registered.
bool CheckReference(const std::string& path, bool needNgNumbers);

// Checks before any work that the settings file `out` may be written: an
// existing file without write permission is never replaced, --force or not.
// False, explained on standard error, when it may not.
bool CheckSettingsOutput(const std::string& out);

// Writes Settings to `out` (replacing it); false, explained on standard error.
bool WriteSettingsOutput(const std::string& out);

// Checks that a raw output file (memory dump) may be written at `path`: a new
// name or a regular file, never a symbolic link, device or folder. False,
// explained on standard error, when it may not.
bool CheckRawOutput(const std::string& path);

// A text from a file as UTF-8 that is safe to print on a terminal: control
// characters (C0, DEL, C1, line separators and direction overrides) appear as
// visible escapes ("\t", "\r", "\n", "\x1B", "\u0085"), and a backslash as
// "\\" so that an escape in the output always means one character.
std::string VisibleText(const std::u16string& text);

// How a failure of the reference data file's loading is worded after its path.
std::string CannotBeRead(const DuError& e);

// Reads the reference data file once and loads the lists from it with `load`;
// false, explained on standard error, when the file is refused as
// CheckReference refuses it or `load` fails.
bool LoadReferenceFile(const std::function<void(const Cls_Ini& reference)>& load,
                       const std::function<std::string(const DuError&)>& describe = CannotBeRead);

// Why a settings file could not be written, after its path: the backup file
// named when it was at fault.
std::string CannotBeWritten(const SettingsWriteResult& result);

}  // namespace du21r::cli
