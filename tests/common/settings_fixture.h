// Small settings files for the tests of the file commands, written through the
// application's own writer so they read back exactly.
#pragma once

#include <cstdint>
#include <string>

namespace du21r::test {

// Writes a settings file of `type` at `path` whose destination 1 is a voice
// call to `telNum`, everything else as new settings. The working settings and
// the current type are left as they were. False when the file was not written.
bool WriteVoiceSettingsFile(const std::string& path, int16_t type, const std::u16string& telNum);

}  // namespace du21r::test
