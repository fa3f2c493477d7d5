// The preferences file (program name + ".CFG" in ConfigDir): how the
// serial port is chosen, the "IgnoreErrors" switch, and which device path each
// port number stands for. Every call reads the file afresh and keeps nothing;
// a value that is missing or cannot be converted gives its default.
#pragma once

#include <cstdint>
#include <string>

#include "text/text_form.h"

namespace du21r {

inline constexpr char16_t kPreferencesSection[] = u"SV21設定";
inline constexpr char16_t kPortAssignmentSection[] = u"ポート割当";

// "COM自動": detect the device's port automatically (default true).
bool GetComAuto();
bool SetComAuto(bool value);

// "COMポート": the port used when detection is off (default 1 for COM1).
int16_t GetComPort();
bool SetComPort(int16_t port);

// "IgnoreErrors": start a transfer even when validation reports errors
// (default false). Edited by hand only.
bool GetIgnoreErrors();

// Section "ポート割当", key "COM" + number: the device path (UTF-8) a port number
// is pinned to, "" when it is not pinned. Numbers 0-9.
std::string GetPortAssignment(int port);
// Pins a port number to a device path; "" removes the pin.
bool SetPortAssignment(int port, const std::string& devicePath);

// The setters return false when the file could not be written, or when an
// existing preferences file could not be read (it is then left alone rather
// than replaced by one that holds the new value only). A file saved as UTF-8
// or with LF-only line ends counts as unreadable: it reads as the defaults.

// The form of the preferences file as it is now; Faulty() when it is UTF-8 or
// has LF-only line ends (TextFormAdvice says why and what to do).
TextForm PreferencesFileForm();
// The application's message for such a file: that it is not used (port pins
// included), why, and what to do. "" when the file is fine or missing.
std::u16string PreferencesProblemText();

}  // namespace du21r
