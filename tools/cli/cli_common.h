// Steps the du21r-cli commands share: reading a settings file and loading the
// reference data file as the application does, with a failure explained on
// standard error in the companion's own words.
#pragma once

#include <functional>
#include <string>

#include "core/settings_file.h"
#include "support/du_error.h"

namespace du21r::cli {

// Reads the settings file at `path` into Settings. The reader takes files of
// either type once a type is chosen, so CurrentType is set to type A first and
// the file's own ModelCode decides; the caller makes it the current type. On
// failure the reason goes to standard error, `refusal` wording a file that is
// no settings file (its box has already been printed by the prompt).
bool ReadSettingsForCommand(const std::string& path, const char* refusal = "refused");

// How a failure of the reference data file's loading is worded after its path.
std::string CannotBeRead(const DuError& e);

// Loads the reference data file with `load`; false, explained on standard
// error, when the file is missing or `load` fails.
bool LoadReferenceFile(const std::function<void(const std::string& path)>& load,
                       const std::function<std::string(const DuError&)>& describe = CannotBeRead);

// Why a settings file could not be written, after its path: the backup file
// named when it was at fault.
std::string CannotBeWritten(const SettingsWriteResult& result);

}  // namespace du21r::cli
