/*
 * Checks a device's memories against the images a settings value would produce and words the
 * result. CompareDeviceWithSettings builds those images, treats a first internal byte of 0xFF as a
 * device holding no settings, compares bytes, and on a mismatch decodes both image pairs and lists
 * the settings-file entries whose decoded values differ. VerifyReportText turns the report into a
 * message of at most 40 listed items.
 */
#include "link/device_verify.h"

#include <algorithm>

#include "core/settings_file.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "text/cp932.h"

namespace du21r {
namespace {

// With 45 differences, 40 lines are listed, followed by "ほか 5 項目".
constexpr size_t kMaxListed = 40;

// The settings an image pair decodes to, as a read from the device gives them.
DeviceSettings Decode(std::span<const uint8_t> internal, std::span<const uint8_t> external) {
    DeviceSettings s;
    ResetSettings(s);
    std::vector<uint8_t> outside(kOutsideMemorySize, 0);
    std::copy_n(external.begin(), std::min(external.size(), outside.size()), outside.begin());
    (void)ReadInsideEEPROMData(internal.first(std::min<size_t>(internal.size(), kInsideMemorySize)), s);
    (void)ReadOutsideEEPROMData(outside, s);
    return s;
}

// The first byte where `device` differs from `image` over the image's length.
bool FirstDifference(std::span<const uint8_t> image, std::span<const uint8_t> device, size_t& at) {
    for (size_t i = 0; i < image.size(); ++i) {
        const int d = i < device.size() ? device[i] : -1;
        if (d != image[i]) {
            at = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool CompareDeviceWithSettings(const DeviceSettings& settings, std::span<const uint8_t> internal,
                               std::span<const uint8_t> external, VerifyReport& report) {
    report = VerifyReport{};
    SettingsImages images;
    // The images are built before the blank-device check, so a failed build returns false even for
    // an empty device.
    if (!BuildSettingsImages(settings, images, "mdlSV100FileIO.")) return false;
    const std::span<const uint8_t> image1 = images.internal;
    const std::span<const uint8_t> image2 = images.external;

    if (!internal.empty() && internal[0] == 0xFF) {
        report.deviceHeldNoSettings = true;
        return true;
    }
    size_t at1 = 0, at2 = 0;
    const bool differs1 = FirstDifference(image1, internal, at1);
    const bool differs2 = FirstDifference(image2, external, at2);
    if (!differs1 && !differs2) {
        report.equal = true;
        return true;
    }

    // Both sides decoded the same way, so only what the images really hold is compared.
    const DeviceSettings fromFile = Decode(image1, image2);
    const DeviceSettings fromDevice = Decode(internal, external);
    const auto file = SettingsFileEntries(settings);
    const auto decodedFile = SettingsFileEntries(fromFile);
    const auto decodedDevice = SettingsFileEntries(fromDevice);
    // Entries are matched by position, up to the shortest list; each difference shows the key and
    // value from `settings` and the device's decoded value.
    for (size_t k = 0; k < file.size() && k < decodedFile.size() && k < decodedDevice.size(); ++k) {
        if (decodedFile[k].second == decodedDevice[k].second) continue;
        report.differences.push_back({file[k].first, file[k].second, decodedDevice[k].second});
    }
    // Bytes differ but no decoded entry does: the first differing byte of each memory is shown in
    // hex, with an empty device value when the device was shorter.
    if (report.differences.empty()) {
        if (differs1)
            report.differences.push_back({u"内部メモリ[" + DecimalText(at1) + u"]", ByteToHex2(image1[at1]),
                                          at1 < internal.size() ? ByteToHex2(internal[at1]) : u""});
        if (differs2)
            report.differences.push_back({u"外部メモリ[" + DecimalText(at2) + u"]", ByteToHex2(image2[at2]),
                                          at2 < external.size() ? ByteToHex2(external[at2]) : u""});
    }
    return true;
}

std::u16string VerifyReportText(const VerifyReport& report) {
    // Only one of the two flags is ever set by CompareDeviceWithSettings, so the order of these
    // checks does not change the text.
    if (report.equal) return u"本体の設定は設定内容と一致しています。";
    if (report.deviceHeldNoSettings) return u"本体には設定が書き込まれていません。";
    std::u16string text = u"本体の設定は設定内容と異なります。\r\n";
    size_t n = 0;
    for (const auto& d : report.differences) {
        if (++n > kMaxListed) {
            text += u"\r\n…ほか " + DecimalText(report.differences.size() - kMaxListed) + u" 項目";
            break;
        }
        text += u"\r\n" + d.key + u"：設定 「" + d.settingsValue + u"」、本体 「" + d.deviceValue + u"」";
    }
    return text;
}

}  // namespace du21r
