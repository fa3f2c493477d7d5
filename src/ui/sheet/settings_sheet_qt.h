// Renders the settings sheet (editor/settings_sheet.h) with Qt's text layout on
// A4 portrait pages of a printer or a PDF writer, in a Japanese font that the
// PDF embeds. Needs only Qt's GUI module, so the command-line companion can
// write PDFs on the offscreen platform.
#pragma once

#include <QString>

#include "editor/settings_sheet.h"

class QPagedPaintDevice;

namespace du21r {

// The sheet as the HTML the renderer lays out.
QString SettingsSheetHtml(const SettingsSheet& sheet);

// Sets `device` to A4 portrait with 15 mm margins and draws the sheet on as
// many pages as it needs. False when nothing could be drawn on the device.
bool RenderSettingsSheet(const SettingsSheet& sheet, QPagedPaintDevice& device);

// Writes the sheet as a PDF to `path` (UTF-8). The file is replaced only once
// the whole document is made, so a failed save leaves an existing file as it
// was. False with the reason in `error`.
bool WriteSettingsSheetPdf(const SettingsSheet& sheet, const std::string& path, std::string& error);

}  // namespace du21r
