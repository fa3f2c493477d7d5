#include "link/port_selection.h"

#include "core/device_settings.h"
#include "core/preferences.h"
#include "link/mdl_comm.h"

namespace du21r {

std::u16string PortSelectionComment() {
    return std::u16string(u"Sentovarin 21V") + u" に設定内容を送信するシリアルポートを選択して下さい。";
}

std::u16string PortOptionCaption(int16_t port) {
    return std::u16string(u"COM") + static_cast<char16_t>(u'０' + port);
}

void PortSelection::Load() {
    comAuto_ = GetComAuto();
    // The stored port stays selected even when it cannot be opened now.
    const int16_t stored = GetComPort();
    selected_ = stored >= 1 && stored <= kSelectablePorts ? stored : 0;
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        // 1 (a port this program holds open) counts as unavailable too.
        available_[port] = G_CheckComm(port) == 0;
        paths_[port] = CommDescribe(port);
    }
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
    return Available(port) && comAuto_ ? PortCaptionColour::GrayText : PortCaptionColour::Black;
}

bool PortSelection::Ok() const {
    bool stored = true;
    if (selected_ != 0 && (CurrentType == kTypeA || CurrentType == kTypeD)) stored = SetComPort(selected_);
    return du21r::SetComAuto(comAuto_) && stored;
}

}  // namespace du21r
