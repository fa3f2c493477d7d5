#include "core/preferences.h"

#include "core/cls_ini.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "support/du_error.h"

namespace du21r {
namespace {

constexpr char16_t kComAutoKey[] = u"COM自動";
constexpr char16_t kComPortKey[] = u"COMポート";
constexpr char16_t kIgnoreErrorsKey[] = u"IgnoreErrors";

// The preferences document, read afresh, with its current section set.
Cls_Ini OpenPreferences(const std::u16string& section) {
    Cls_Ini ini;
    ini.Path(PreferencesFilePath());
    ini.Read();
    ini.Section(section);
    return ini;
}

// A file that is there but could not be understood (not code page 932, not
// readable) is not overwritten: saving would keep only what this call sets.
bool MayRewrite(const Cls_Ini& ini) {
    // Saved by another tool (UTF-8, LF line ends), it reads as nothing: saving
    // would bury what the user wrote under the new value.
    if (ini.Form().Faulty()) return false;
    switch (ini.ReadStatus()) {
        case IniReadStatus::Ok:
        case IniReadStatus::Missing:
        case IniReadStatus::Empty:
            return true;
        default:
            return false;
    }
}

// A hand-edited value that is no number or flag must not stop the caller: it
// reads as the default.
template <typename Getter, typename T>
T ValueOr(Getter getter, T fallback) {
    try {
        return getter();
    } catch (const DuError&) {
        return fallback;
    }
}

std::u16string PortKey(int port) { return u"COM" + DecimalText(port); }

std::u16string TrimBlanks(const std::u16string& s) {
    size_t b = s.find_first_not_of(u" \t");
    if (b == std::u16string::npos) return u"";
    size_t e = s.find_last_not_of(u" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

TextForm PreferencesFileForm() { return InspectTextFile(PreferencesFilePath()); }

std::u16string PreferencesProblemText() {
    const TextForm form = PreferencesFileForm();
    if (!form.Faulty()) return u"";
    const std::string path = PreferencesFilePath();
    return u"環境設定ファイル " + FromUtf8(path) + u" を読み込めないため、その設定（ポート割当を含む）は使われません。\r\n" +
           TextFormAdvice(form, path);
}

bool GetComAuto() {
    Cls_Ini ini = OpenPreferences(kPreferencesSection);
    return ValueOr([&] { return ini.GetBool(kComAutoKey, true); }, true);
}

bool SetComAuto(bool value) {
    Cls_Ini ini = OpenPreferences(kPreferencesSection);
    if (!MayRewrite(ini)) return false;
    ini.SetBool(kComAutoKey, value);
    return ini.Save();
}

int16_t GetComPort() {
    Cls_Ini ini = OpenPreferences(kPreferencesSection);
    return ValueOr([&] { return ini.GetInt(kComPortKey, 1); }, int16_t{1});
}

bool SetComPort(int16_t port) {
    Cls_Ini ini = OpenPreferences(kPreferencesSection);
    if (!MayRewrite(ini)) return false;
    ini.SetInt(kComPortKey, port);
    return ini.Save();
}

bool GetIgnoreErrors() {
    Cls_Ini ini = OpenPreferences(kPreferencesSection);
    return ValueOr([&] { return ini.GetBool(kIgnoreErrorsKey, false); }, false);
}

std::string GetPortAssignment(int port) {
    Cls_Ini ini = OpenPreferences(kPortAssignmentSection);
    // Blanks around a hand-typed path are no part of it.
    return ToUtf8(TrimBlanks(ini.GetString(PortKey(port), u"")));
}

bool SetPortAssignment(int port, const std::string& devicePath) {
    Cls_Ini ini = OpenPreferences(kPortAssignmentSection);
    if (!MayRewrite(ini)) return false;
    if (devicePath.empty()) {
        if (ini.SectCount() == 0) return true;  // nothing pinned, nothing to write
        ini.Delete(kPortAssignmentSection, PortKey(port));
    } else {
        ini.SetString(PortKey(port), FromUtf8(devicePath));
    }
    return ini.Save();
}

}  // namespace du21r
