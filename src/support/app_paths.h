// Where the program keeps its own files. Every file the application owns
// (DEFAULT.CFG, DU21R.CFG, SYSTEM.LOG, 転送LOG.TXT, backup.ini, the step pictures)
// lives in the program folder; tests point it at a scratch folder.
#pragma once

#include <string>

namespace du21r {

// Folder of the running executable unless SetProgramFolder was called.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Name of the executable without extension, used for the preferences file.
// All three programs share the desktop application's name, "DU21R", so the
// command-line companion reads the same preferences.
std::string ProgramName();
void SetProgramName(const std::string& name);

// folder + "/" + name (no doubled separator).
std::string JoinPath(const std::string& folder, const std::string& name);

// Path of a file in the program folder; `name` is UTF-8.
std::string ProgramFilePath(const std::string& name);

}  // namespace du21r
