// mdlSV100FileIO: the one settings record of a Sentovarin 21V device, its
// working and saved instances, the application state around them, and the small
// text and dial-string helpers that the editor, the image builder and the report
// share. Arrays are numbered from 1 like the destinations, inputs and messages
// they hold; element 0 is unused.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/cstring_list.h"

namespace du21r {

inline constexpr int16_t kTypeNone = 0;
inline constexpr int16_t kTypeA = 3;
inline constexpr int16_t kTypeD = 4;

inline constexpr int kDestinations = 6;  // 通報先１..６
inline constexpr int kInputs = 8;        // 入力１..８
inline constexpr int kMessages = 11;     // inputs 1-8, all-clear, power failure, power restoration
inline constexpr int kTeleconCmds = 12;

// Notification kinds of a destination (TelType).
inline constexpr int16_t kTelVoice = 0;
inline constexpr int16_t kTelMail = 1;
inline constexpr int16_t kTelRingOnly = 2;
inline constexpr int16_t kTelNotUsed = 3;

template <typename T, int N>
using Arr1 = std::array<T, N + 1>;  // indexed 1..N

struct DeviceSettings {
    int16_t ModelCode = 0;
    bool AllClearCall = false;
    bool EachClearCall = false;
    bool PowerFailReport = false;
    int16_t DialType = 0;
    Arr1<int16_t, kInputs> InputType{};
    Arr1<bool, kDestinations> MustCall{};
    Arr1<std::u16string, kDestinations> TelNum{};
    Arr1<int16_t, kDestinations> TelType{};
    int16_t MaxFullWidth = 0;
    int16_t MaxHalfWidth = 0;
    bool AllowFree = false;
    bool AllowExt = false;
    bool AllowKuten = false;
    int16_t MojiLimitNo = 0;
    bool AllowIncoming = false;
    int16_t CharSendWait = 0;
    int16_t AbortTimer = 0;
    int16_t CallTimer = 0;
    bool IgnoreInputAtPowerOn = false;
    Arr1<int32_t, kInputs> ChatterTime{};
    std::u16string Password;
    Arr1<std::u16string, kTeleconCmds> TeleconCmd{};
    std::u16string IdCode;
    Arr1<std::u16string, kMessages> ContactMessage{};
    Arr1<std::u16string, kDestinations> CenterNumber{};

    bool operator==(const DeviceSettings&) const = default;
};

// Global state of the module.
extern int16_t CurrentType;
extern std::string CurrentFilePath;  // UTF-8; "" means untitled
extern DeviceSettings Settings;
extern DeviceSettings SavedSettings;
extern int16_t DeviceVersion;
extern std::u16string DeviceVersionText;
extern bool AppEnding;

// Mail-centre lists built by the reference data loader; this module only reads them.
extern CStringList CenterCmdList;
extern CStringList CenterCmdListV2;

// Type names shown to the user.
std::u16string TypeName(int16_t type);   // "Ａタイプ" / "Ｄタイプ"
std::u16string ModelName(int16_t type);  // "Sentovarin 21NA" / "Sentovarin 21ND"

void ResetSettings(DeviceSettings& s);
bool IsSettingsChanged();
CStringList& CurrentCenterList();
void RemapCenterNumbers();
int32_t ParseDeviceVersion(const std::u16string& reply);
bool IsVersion300OrLater(int32_t version);
bool IsDialString(const std::u16string& text);
bool IsValidTelNum(int destination);
std::u16string DigitsOnly(const std::u16string& text);
bool IsFourDigitCode(const std::u16string& text);
bool StartsWithD9(const std::u16string& text);
int16_t SplitOutsideLinePrefix(std::u16string& telNum);
int DialCharToNibble(char16_t c);
void PackDialString(uint8_t* field, size_t fieldSize, const std::u16string& text);
std::u16string ByteToHex2(uint8_t value);
std::u16string HexToDialString(const std::u16string& hex);
// ProgramName() + ".CFG" in the config folder; DEFAULT.CFG (see app_paths.h).
std::string PreferencesFilePath();
std::string ReferenceDataFilePath();
bool FileExists(const std::string& path);
int32_t FileAge(const std::string& path);
bool IsDigitChar(const std::u16string& text);

}  // namespace du21r
