/*
 * Sets up settings files and a program folder for tests. Both helpers change process-wide state:
 * the working Settings, CurrentType and the program folder. WriteVoiceSettingsFile puts the first
 * two back after writing; UseAsProgramFolder leaves its changes in place.
 */
#include "common/settings_fixture.h"

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"

namespace du21r::test {

bool WriteVoiceSettingsFile(const std::string& path, int16_t type, const std::u16string& telNum) {
    // The globals are copied before they are changed and restored after the write, whatever
    // WriteSettingsFile returned.
    const DeviceSettings keep = Settings;
    const int16_t keepType = CurrentType;
    CurrentType = type;
    ResetSettings(Settings);
    Settings.TelType[1] = kTelVoice;
    Settings.TelNum[1] = telNum;
    std::string written = path;
    const bool ok = WriteSettingsFile(written, true);
    Settings = keep;
    CurrentType = keepType;
    return ok;
}

void UseAsProgramFolder(const TempDir& dir) {
    SetProgramFolder(dir.Path());
    // The data files are copied first, because the reference data for the code tables and type A's
    // centre lists is then read from the copy of DEFAULT.CFG in this folder.
    dir.CopyShipped({"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"});
    const Cls_Ini reference = ReadReferenceData(dir.File("DEFAULT.CFG"));
    LoadCodeTables(reference);
    LoadCenterLists(reference, kTypeA);
    CurrentType = kTypeA;
}

}  // namespace du21r::test
