// The port selection window frmSelCommPort as plain logic: which of the ports
// 1 to 9 can be chosen, which device path each number stands for, the
// automatic-detection display rule, and what OK stores in the preferences
// ("COMポート", "COM自動").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/port_paths.h"

namespace du21r {

inline constexpr char16_t kSelPortCaption[] = u"通信ﾎﾟｰﾄ設定";
inline constexpr char16_t kSelPortAutoCaption[] = u"通信ﾎﾟｰﾄを自動的に検出する";
inline constexpr char16_t kSelPortFrameCaption[] = u"通信ﾎﾟｰﾄ指定";
inline constexpr char16_t kSelPortBottomMessage[] = u"選択できないポートは他で使用されているか、無い場合です。";
inline constexpr char16_t kSelPortOk[] = u"OK";
inline constexpr char16_t kSelPortCancel[] = u"ｷｬﾝｾﾙ";
inline constexpr int16_t kSelectablePorts = 9;
inline constexpr char16_t kSelPortPinFrameCaption[] = u"ポート割当";
inline constexpr char16_t kSelPortPinPortCaption[] = u"番号";
inline constexpr char16_t kSelPortPinDeviceCaption[] = u"デバイス";
inline constexpr char16_t kSelPortPinButton[] = u"割り当て";
inline constexpr char16_t kSelPortUnpinButton[] = u"割当解除";
inline constexpr char16_t kSelPortPinnedMark[] = u"（割当）";

// How a device is offered in the pin list: its path, and its description in
// parentheses when there is one.
std::u16string PinChoiceText(const SerialDevice& device);

// lblComment.
std::u16string PortSelectionComment();
// "COM１" .. "COM９": the number in full-width digits.
std::u16string PortOptionCaption(int16_t port);

enum class PortCaptionColour { Black, GrayText };

class PortSelection {
public:
    // Window load: the preferences, and each port 1 to 9 checked once.
    void Load();

    bool ComAuto() const { return comAuto_; }
    // chkComAuto clicked.
    void SetComAuto(bool on) { comAuto_ = on; }

    // The option selected (1..9), 0 when none.
    int16_t SelectedPort() const { return selected_; }
    void Select(int16_t port);

    // The option's Tag: the port could be opened when the window loaded.
    bool Available(int16_t port) const;
    bool OptionEnabled(int16_t port) const { return Available(port); }
    // The device path the number stands for ("" when it stands for none).
    const std::string& DevicePath(int16_t port) const;

    // The automatic-mode display rule.
    bool FrameEnabled() const { return !comAuto_; }
    PortCaptionColour CaptionColour(int16_t port) const;

    // Pins: a port number fixed to a device path in the preferences
    // ("ポート割当"). The machine's serial devices offered for it, as Load found them.
    const std::vector<SerialDevice>& Devices() const { return devices_; }
    // The pin of port 1..9: as stored, or as changed here; "" when none.
    const std::string& Pin(int16_t port) const;
    // Pins `port` to `path` ("" removes the pin), stored by Ok. The port's path
    // and availability are checked anew; the other numbers keep theirs until
    // the window is opened again.
    void SetPin(int16_t port, const std::string& path);
    // Why the preferences file is not used and what to do; "" when it is fine.
    const std::u16string& PreferencesProblem() const { return problem_; }
    // Pins can be changed only while the preferences file can be rewritten.
    bool PinsEditable() const { return problem_.empty(); }
    // The note beside a port option: its device path, marked when pinned.
    std::u16string PathNote(int16_t port) const;

    // cmdOk: stores the changed pins, the selected port (only while a device
    // type is chosen) and the automatic mode. False when the preferences file
    // could not be written.
    bool Ok() const;

private:
    bool comAuto_ = true;
    int16_t selected_ = 0;
    std::array<bool, kSelectablePorts + 1> available_{};
    std::array<std::string, kSelectablePorts + 1> paths_{};
    std::array<std::string, kSelectablePorts + 1> pins_{};
    std::array<std::string, kSelectablePorts + 1> storedPins_{};
    std::vector<SerialDevice> devices_;
    std::u16string problem_;
};

}  // namespace du21r
