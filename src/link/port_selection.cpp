/*
 * Holds the logic behind the port selection window. Load reads the preferences and probes each
 * port 1 to 9 once, SetPin probes one port again after its pin changes, and Ok writes back only
 * what changed. Pins are kept twice, as edited and as loaded, so that Ok can tell which ones to
 * store. Load must run before the other members return meaningful values.
 */
#include "link/port_selection.h"

#include "core/device_settings.h"
#include "core/preferences.h"
#include "link/mdl_comm.h"
#include "text/cp932.h"

#include <map>

namespace du21r {

std::u16string PortSelectionComment() {
    return std::u16string(u"Sentovarin 21V") + u" に設定内容を送信するシリアルポートを選択して下さい。";
}

std::u16string PortOptionCaption(int16_t port) {
    // Full-width digits are consecutive, so port 1 becomes "COM１". This holds only for 0 to 9.
    return std::u16string(u"COM") + static_cast<char16_t>(u'０' + port);
}

std::u16string PinChoiceText(const SerialDevice& device) {
    std::u16string text = FromUtf8(device.path);
    if (!device.description.empty()) text += u"  (" + FromUtf8(device.description) + u")";
    return text;
}

std::u16string PortSelection::PathNote(int16_t port) const {
    std::u16string note = FromUtf8(DevicePath(port));
    if (!Pin(port).empty()) note += kSelPortPinnedMark;
    return note;
}

void PortSelection::Load() {
    comAuto_ = GetComAuto();
    // The stored port stays selected even when it cannot be opened now.
    const int16_t stored = GetComPort();
    // A stored value outside 1..9 leaves no option selected.
    selected_ = stored >= 1 && stored <= kSelectablePorts ? stored : 0;
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        // 1 (a port this program holds open) counts as unavailable too.
        available_[port] = G_CheckComm(port) == 0;
        paths_[port] = CommDescribe(port);
        // Both copies start equal, so Ok writes nothing for a pin that was not changed.
        pins_[port] = storedPins_[port] = GetPortAssignment(port);
    }
    devices_ = ListSerialDevices();
    problem_ = PreferencesProblemText();
}

const std::string& PortSelection::Pin(int16_t port) const {
    static const std::string none;
    return port >= 1 && port <= kSelectablePorts ? pins_[port] : none;
}

void PortSelection::SetPin(int16_t port, const std::string& path) {
    if (port < 1 || port > kSelectablePorts) return;
    pins_[port] = path;
    // Without a pin the number takes the machine's next device not pinned elsewhere.
    std::string device = path;
    if (device.empty()) {
        std::map<int, std::string> pinned;
        for (int16_t p = 1; p <= kSelectablePorts; ++p)
            if (!pins_[p].empty()) pinned[p] = pins_[p];
        std::vector<std::string> paths;
        for (const auto& d : devices_) paths.push_back(d.path);
        // Uses the edited pins of 1..9 and the devices Load found, so the result is the device
        // this number would take once the pins are stored.
        device = AssignPortPaths(pinned, paths)[port];
    }
    if (device.empty()) {
        available_[port] = false;
        paths_[port].clear();
        return;
    }
    // Checked as the number will stand for it, without storing anything yet.
    SetCommPathOverride(port, device);
    available_[port] = G_CheckComm(port) == 0;
    paths_[port] = CommDescribe(port);
    SetCommPathOverride(port, "");
}

void PortSelection::Select(int16_t port) {
    if (port >= 1 && port <= kSelectablePorts) selected_ = port;
}

bool PortSelection::Available(int16_t port) const {
    return port >= 1 && port <= kSelectablePorts && available_[port];
}

const std::string& PortSelection::DevicePath(int16_t port) const {
    static const std::string none;
    return port >= 1 && port <= kSelectablePorts ? paths_[port] : none;
}

PortCaptionColour PortSelection::CaptionColour(int16_t port) const {
    // Gray only when the port is available and automatic detection is on; every other case is
    // black.
    return Available(port) && comAuto_ ? PortCaptionColour::GrayText : PortCaptionColour::Black;
}

bool PortSelection::Ok() const {
    bool stored = true;
    for (int16_t port = 1; port <= kSelectablePorts; ++port)
        if (pins_[port] != storedPins_[port]) stored = SetPortAssignment(port, pins_[port]) && stored;
    // The selected port is written only when the device type is kTypeA or kTypeD.
    if (selected_ != 0 && (CurrentType == kTypeA || CurrentType == kTypeD)) stored = SetComPort(selected_);
    // The automatic mode is written on every call.
    return du21r::SetComAuto(comAuto_) && stored;
}

}  // namespace du21r
