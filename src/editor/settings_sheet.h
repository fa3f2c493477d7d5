// The printable settings sheet: what an installer hands over with a device,
// laid out as content (title, header lines, tables, signature lines) that a
// renderer draws on A4 pages. It names every setting with the texts of the
// main window's labels and choices. The password is masked unless asked for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/device_settings.h"
#include "support/local_clock.h"

namespace du21r {

struct SheetTable {
    std::u16string heading;
    std::vector<std::u16string> columns;
    std::vector<std::vector<std::u16string>> rows;
};

struct SettingsSheet {
    std::u16string title;
    // Label and value: device type, settings file, date, device version.
    std::vector<std::pair<std::u16string, std::u16string>> header;
    std::vector<SheetTable> tables;
    // Lines to sign or fill in by hand at the handover.
    std::vector<std::u16string> signatures;
};

struct SheetOptions {
    std::string filePath;          // UTF-8; "" for settings not yet saved
    LocalTime date;                // the date printed on the sheet
    std::u16string deviceVersion;  // DeviceVersionText; "" when not known
    bool showPassword = false;
};

// The sheet of `settings` for device type `type` (3 or 4). Mail-centre names
// come from the centre list in force (CurrentCenterList), message lengths
// count as the main window counts them.
SettingsSheet BuildSettingsSheet(const DeviceSettings& settings, int16_t type, const SheetOptions& options);

// The options for the working settings: the bound file (CurrentFilePath),
// today's date and the device version last read (DeviceVersionText).
SheetOptions WorkingSheetOptions(bool showPassword);

// The sheet as plain text, one line per header line and table row, cells
// separated by tabs (what the renderer prints, for tests and checks).
std::u16string SettingsSheetText(const SettingsSheet& sheet);

}  // namespace du21r
