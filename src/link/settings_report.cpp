/*
 * Turns the current settings into a readable text dump. BuildSettingsReport builds the internal
 * and external images with BuildSettingsImages, then ComposeReport writes CR LF lines from them.
 * The internal image is shown field by field in hex at its fixed offsets. The external image is
 * shown whole in hex, followed by each of the 18 code strings found through the pointers at its
 * head, in hex and decoded. Types other than A and D produce an empty text without building any
 * image.
 */
#include "link/settings_report.h"

#include <array>
#include <span>
#include <vector>

#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "encoding/message_code.h"
#include "text/cp932.h"

namespace du21r {
namespace {

constexpr const char16_t* kCrLf = u"\r\n";

// Labels of the code strings, in the order of the pointers at the head of the
// message image: identification code, inputs 1-8, all-clear, power failure,
// power restoration, centres 1-6.
constexpr std::array<const char16_t*, 18> kCodeStringLabels = {
    u"識別コード：",
    u"入力１：", u"入力２：", u"入力３：", u"入力４：", u"入力５：", u"入力６：", u"入力７：", u"入力８：",
    u"全解除：", u"停電：", u"復電：",
    u"センター１：", u"センター２：", u"センター３：", u"センター４：", u"センター５：", u"センター６：",
};

// Joins the two-character form ByteToHex2 gives for each byte; an empty span gives an empty
// string.
std::u16string Hex(std::span<const uint8_t> bytes) {
    std::u16string text;
    for (uint8_t b : bytes) text += ByteToHex2(b);
    return text;
}

void ComposeReport(std::span<const uint8_t> in, std::span<const uint8_t> ex, std::u16string& out) {
    auto line = [&out](const std::u16string& text) { out += text + kCrLf; };

    line(u"Sentovarin 21Vの設定");
    line(u"");
    // Bytes 0 to 5 are one-byte fields; the password at 6..7 is printed in stored order.
    line(u"設定情報1\u3000\u3000\u3000：" + Hex(in.subspan(0, 1)));
    line(u"設定情報2\u3000\u3000\u3000：" + Hex(in.subspan(1, 1)));
    line(u"設定情報3\u3000\u3000\u3000：" + Hex(in.subspan(2, 1)));
    line(u"設定情報4\u3000\u3000\u3000：" + Hex(in.subspan(3, 1)));
    line(u"接点 \u3000\u3000\u3000\u3000\u3000：" + Hex(in.subspan(4, 1)));
    line(u"必ず通報 \u3000\u3000\u3000：" + Hex(in.subspan(5, 1)));
    line(u"パスワード \u3000\u3000：" + Hex(in.subspan(6, 2)));
    // Number k starts at kInsideTelNumOffset + kInsideTelNumWidth * (k - 1), so number 2 begins
    // exactly one width past the offset.
    for (int k = 1; k <= kDestinations; ++k)
        line(u"電話番号" + DecimalText(k) + u"\u3000\u3000\u3000：" +
             Hex(in.subspan(kInsideTelNumOffset + kInsideTelNumWidth * (k - 1), kInsideTelNumWidth)));
    for (int k = 1; k <= kTeleconCmds; ++k)
        line(u"ﾃﾚｺﾝｺﾏﾝﾄﾞ" + DecimalText(k) + u" \u3000\u3000：" +
             Hex(in.subspan(kInsideTeleconOffset + kInsideTeleconWidth * (k - 1), kInsideTeleconWidth)));
    line(u"文字送信待ち時間:" + Hex(in.subspan(kInsideCharSendWaitOffset, 1)));
    line(u"アボートタイマー:" + Hex(in.subspan(kInsideAbortTimerOffset, 1)));
    line(u"呼出タイマー:" + Hex(in.subspan(kInsideCallTimerOffset, 1)));
    // The chattering count is shown high byte first, as a 16-bit number reads.
    for (int k = 1; k <= kInputs; ++k) {
        // Input k's pair starts at low; printing byte low + 1 before byte low turns stored 0x34,
        // 0x12 into "1234".
        const size_t low = kInsideChatterOffset + 2 * (k - 1);
        line(u"チャタリング時間" + DecimalText(k) + u":" + Hex(in.subspan(low + 1, 1)) + Hex(in.subspan(low, 1)));
    }
    line(u"外部EEPROMﾃﾞｰﾀ ：" + Hex(ex));

    // Pointer j is the little-endian pair ex[2j], ex[2j+1]: bytes 0x10, 0x02 give 0x0210 = 528.
    // The external image must therefore hold at least 36 bytes.
    for (size_t j = 0; j < kCodeStringLabels.size(); ++j) {
        out += kCodeStringLabels[j];
        const size_t pointer = ex[2 * j] + 256u * ex[2 * j + 1];
        // A zero pointer means the string is absent: the label is followed only by CR LF.
        if (pointer != 0) {
            bool complete = false;
            const std::u16string hex = ReadDialRecordHex(ex, pointer, complete);
            // The hex of the record goes on the label's line, and its decoded text starts the next
            // line.
            out += hex + kCrLf + DecodeMessage(HexToDialString(hex));
        }
        out += kCrLf;
    }
}

}  // namespace

bool BuildSettingsReport(const DeviceSettings& settings, int16_t type, std::u16string& text) {
    text.clear();
    // No image is built for these types; the result is true and the text stays empty.
    if (type != kTypeA && type != kTypeD) return true;

    SettingsImages images;
    // On failure the text stays as cleared above; the builder has already reported the error under
    // the given source name.
    if (!BuildSettingsImages(settings, images, "frmDontShow.")) return false;
    ComposeReport(images.internal, images.external, text);
    return true;
}

bool BuildSettingsReport(std::u16string& text) { return BuildSettingsReport(Settings, CurrentType, text); }

}  // namespace du21r
