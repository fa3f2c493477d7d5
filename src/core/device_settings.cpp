/*
 * Holds the module's shared state (the current type, the working and saved settings records, the
 * device version and the two centre lists) and the helpers that read or change it. ResetSettings
 * fills a record with defaults taken partly from CurrentType, and IsSettingsChanged compares
 * Settings with SavedSettings. ParseDeviceVersion sets DeviceVersion, which CurrentCenterList and
 * RemapCenterNumbers then read to choose between the lists. The dial-string helpers pack text into
 * nibble pairs and turn hex back into dial text, and FileAge reports a file's time as a DOS
 * date-time stamp.
 */
#include "core/device_settings.h"

#include <sys/stat.h>

#include <ctime>

#include "support/app_paths.h"

namespace du21r {

int16_t CurrentType = kTypeNone;
std::string CurrentFilePath;
DeviceSettings Settings;
DeviceSettings SavedSettings;
// Starts at 300, so until a reply has been parsed the version-3 rules apply and CurrentCenterList
// returns CenterCmdList.
int16_t DeviceVersion = 300;
std::u16string DeviceVersionText;
bool AppEnding = false;

CStringList CenterCmdList;
CStringList CenterCmdListV2;

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// New-settings telecontrol codes: outputs 1-4 ON, 1-4 OFF, 1-4 pulse. Each has
// four different digits and none repeats another code or the default password,
// so a device set up from new settings never has two commands that collide.
constexpr const char16_t* kDefaultTeleconCmd[kTeleconCmds + 1] = {
    u"",     u"1357", u"2468", u"3579", u"4680", u"5713", u"6824",
    u"7935", u"8046", u"1593", u"2604", u"3715", u"4826",
};

}  // namespace

std::u16string TypeName(int16_t type) {
    switch (type) {
        case kTypeA:
            return u"Ａタイプ";
        case kTypeD:
            return u"Ｄタイプ";
        default:
            return u"";
    }
}

std::u16string ModelName(int16_t type) {
    switch (type) {
        case kTypeA:
            return u"Sentovarin 21NA";
        case kTypeD:
            return u"Sentovarin 21ND";
        default:
            return u"";
    }
}

// Assigning a default record first clears every field, including element 0 of each array;
// ModelCode is copied from CurrentType, so the type must be chosen before the call.
void ResetSettings(DeviceSettings& s) {
    s = DeviceSettings{};
    s.ModelCode = CurrentType;
    s.AllClearCall = false;
    s.EachClearCall = false;
    s.PowerFailReport = false;
    s.AllowIncoming = false;
    s.IgnoreInputAtPowerOn = false;
    s.DialType = 1;
    for (int i = 1; i <= kInputs; ++i) {
        s.InputType[i] = 0;
        s.ChatterTime[i] = 700;
    }
    for (int i = 1; i <= kDestinations; ++i) {
        s.MustCall[i] = false;
        s.TelNum[i].clear();
        s.TelType[i] = kTelNotUsed;
        s.CenterNumber[i].clear();
    }
    s.MaxFullWidth = 50;
    s.MaxHalfWidth = 50;
    s.AllowFree = true;
    s.AllowExt = false;
    s.AllowKuten = true;
    s.MojiLimitNo = 0;
    s.Password = u"7391";
    // The table's element 0 is empty, which keeps positions 1..kTeleconCmds aligned with
    // TeleconCmd.
    for (int i = 1; i <= kTeleconCmds; ++i) s.TeleconCmd[i] = kDefaultTeleconCmd[i];
    s.CharSendWait = 10;
    s.AbortTimer = 120;
    s.CallTimer = 30;
    s.IdCode.clear();
    for (int i = 1; i <= kMessages; ++i) s.ContactMessage[i].clear();
}

bool IsSettingsChanged() {
    // With no type chosen there is nothing to save, so the result is false whatever the two
    // records hold.
    if (CurrentType != kTypeA && CurrentType != kTypeD) return false;
    // The model code is the one field a change of type may leave behind without
    // the user having edited anything, so it takes no part in the comparison.
    DeviceSettings saved = SavedSettings;
    saved.ModelCode = Settings.ModelCode;
    return !(Settings == saved);
}

CStringList& CurrentCenterList() {
    // Only type A below version 300 uses the V2 list; type D and version 300 or later always use
    // CenterCmdList.
    if (DeviceVersion < 300 && CurrentType == kTypeA) return CenterCmdListV2;
    return CenterCmdList;
}

void RemapCenterNumbers() {
    if (CurrentType != kTypeA) return;
    // Starts at position 1, so entry 0 of a list is never matched; it compares against the entry's
    // object text, not its string, and returns the position found or -1.
    auto findIn = [](const CStringList& list, const std::u16string& s) -> int32_t {
        for (int32_t k = 1; k < list.Count(); ++k)
            if (list.ObjectString(k) == s) return k;
        return -1;
    };
    for (int i = 1; i <= kDestinations; ++i) {
        std::u16string& s = Settings.CenterNumber[i];
        // An empty element means "no centre"; it must never pick up a procedure.
        if (s.empty()) continue;
        // The type list is searched first and V2 only when that fails, so a value present in both
        // counts as found in the type list.
        int32_t k = findIn(CenterCmdList, s);
        bool inTypeList = k >= 0;
        bool inV2 = false;
        if (!inTypeList) {
            k = findIn(CenterCmdListV2, s);
            inV2 = k >= 0;
        }
        // Translation is by position: below 300, a value found at k in CenterCmdList becomes V2's
        // object at k; at 300 or later, one found in V2 becomes CenterCmdList's object at k. If
        // the other list is shorter than k+1 the value is left unchanged.
        if (DeviceVersion < 300 && inTypeList) {
            if (k < CenterCmdListV2.Count()) s = CenterCmdListV2.ObjectString(k);
        } else if (DeviceVersion >= 300 && inV2) {
            if (k < CenterCmdList.Count()) s = CenterCmdList.ObjectString(k);
        }
    }
}

// Example: reply u"123 456" gives DeviceVersionText "1.23 456", returns 123 and sets DeviceVersion
// to 456. Without three digits at the start the result is 0 and the text is kept; without them at
// 4-6 DeviceVersion is kept.
int32_t ParseDeviceVersion(const std::u16string& reply) {
    int32_t result = 0;
    auto digitsAt = [&](size_t from) {
        if (reply.size() < from + 3) return false;
        return IsAsciiDigit(reply[from]) && IsAsciiDigit(reply[from + 1]) && IsAsciiDigit(reply[from + 2]);
    };
    auto valueAt = [&](size_t from) {
        return (reply[from] - u'0') * 100 + (reply[from + 1] - u'0') * 10 + (reply[from + 2] - u'0');
    };
    if (digitsAt(0)) {
        DeviceVersionText = std::u16string(1, reply[0]) + u"." + reply.substr(1);
        result = valueAt(0);
    }
    if (digitsAt(4)) DeviceVersion = static_cast<int16_t>(valueAt(4));
    return result;
}

bool IsVersion300OrLater(int32_t version) { return version >= 300; }

bool IsDialString(const std::u16string& text) {
    if (text.empty()) return false;
    for (char16_t c : text)
        if (!IsAsciiDigit(c) && c != u'#' && c != u'*' && c != u',') return false;
    return true;
}

bool IsValidTelNum(int destination) {
    if (destination < 1 || destination > kDestinations) return false;
    const std::u16string& tel = Settings.TelNum[destination];
    // Besides the allowed characters, a number longer than 24 units is rejected.
    return IsDialString(tel) && tel.size() <= 24;
}

std::u16string DigitsOnly(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text)
        if (IsAsciiDigit(c)) out += c;
    return out;
}

bool IsFourDigitCode(const std::u16string& text) {
    if (text.size() != 4) return false;
    for (char16_t c : text)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

bool StartsWithD9(const std::u16string& text) {
    return text.size() >= 2 && text[0] == u'D' && text[1] == u'9';
}

// Example: "0,,123" returns 0 and leaves "123". Text of at most 2 units, or without the
// digit-comma-comma form, is unchanged and 15 is returned.
int16_t SplitOutsideLinePrefix(std::u16string& telNum) {
    if (telNum.size() <= 2) return 15;
    if (IsAsciiDigit(telNum[0]) && telNum[1] == u',' && telNum[2] == u',') {
        int16_t prefix = static_cast<int16_t>(telNum[0] - u'0');
        telNum.erase(0, 3);
        return prefix;
    }
    return 15;
}

int DialCharToNibble(char16_t c) {
    if (IsAsciiDigit(c)) return c - u'0';
    switch (c) {
        case u'*':
            return 10;
        case u'#':
            return 11;
        case u',':
            return 12;
        case u'D':
            return 13;
        case u'E':
            return 14;
        default:
            return 15;
    }
}

// Two characters go into each byte, the first in the high nibble. The field is prefilled with
// 0xFF, and an odd last character gets F as its low nibble, so "12#" gives 0x12, 0xBF and then
// 0xFF bytes. Characters beyond 2*fieldSize are dropped.
void PackDialString(uint8_t* field, size_t fieldSize, const std::u16string& text) {
    for (size_t i = 0; i < fieldSize; ++i) field[i] = 0xFF;
    size_t out = 0;
    for (size_t i = 0; i < text.size() && out < fieldSize; i += 2, ++out) {
        int high = DialCharToNibble(text[i]);
        int low = i + 1 < text.size() ? DialCharToNibble(text[i + 1]) : 0x0F;
        field[out] = static_cast<uint8_t>(high * 16 + low);
    }
}

std::u16string ByteToHex2(uint8_t value) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    return std::u16string{kHex[value >> 4], kHex[value & 0x0F]};
}

// Reverses the packing on hex text: reading stops at the first F, A/B/C become '*', '#' and ',',
// and digits, D and E pass through. Example: "12BF" gives "12#".
std::u16string HexToDialString(const std::u16string& hex) {
    std::u16string out;
    for (char16_t c : hex) {
        if (c == u'F') break;
        switch (c) {
            case u'A':
                out += u'*';
                break;
            case u'B':
                out += u'#';
                break;
            case u'C':
                out += u',';
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string PreferencesFilePath() { return ConfigFilePath(ProgramName() + ".CFG"); }

std::string ReferenceDataFilePath() { return ReferenceDataPath(); }

// The date goes in the high 16 bits: year-1980 in bits 9-15, month in bits 5-8, day in bits 0-4.
// The time goes in the low 16 bits: hour in bits 11-15, minute in bits 5-10, seconds/2 in bits
// 0-4. An empty path, a missing entry or a folder gives -1, and a failed local-time conversion
// gives 0.
int32_t FileAge(const std::string& path) {
    if (path.empty()) return -1;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    std::tm local{};
    time_t mtime = st.st_mtime;
    if (!::localtime_r(&mtime, &local)) return 0;
    int year = local.tm_year + 1900;
    // A DOS stamp counts years from 1980; the stamp is kept non-negative (so it
    // never reads as -1, "missing") by pinning times before 1980 to its first day
    // and times after 2043, where the year would reach the sign bit, to its last.
    if (year < 1980) return (1 << 21) | (1 << 16);
    if (year > 2043)
        return static_cast<int32_t>((((2043u - 1980u) << 9 | 12u << 5 | 31u) << 16) |
                                    (23u << 11 | 59u << 5 | 29u));
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return static_cast<int32_t>((date << 16) | time);
}

// A file whose time could not be converted reports 0 and so still counts as existing.
bool FileExists(const std::string& path) { return FileAge(path) != -1; }

bool IsDigitChar(const std::u16string& text) { return text.size() == 1 && IsAsciiDigit(text[0]); }

}  // namespace du21r
