// Small settings files for the tests of the file commands, written through the
// application's own writer so they read back exactly, and the program folder
// the windows' tests run in.
#pragma once

#include <cstdint>
#include <string>

namespace du21r::test {

class TempDir;

// `dir` made the program folder, holding copies of the shipped data files, with
// the code tables and type A's centre lists loaded from there and type A current.
void UseAsProgramFolder(const TempDir& dir);

// Writes a settings file of `type` at `path` whose destination 1 is a voice
// call to `telNum`, everything else as new settings. The working settings and
// the current type are left as they were. False when the file was not written.
bool WriteVoiceSettingsFile(const std::string& path, int16_t type, const std::u16string& telNum);

}  // namespace du21r::test
