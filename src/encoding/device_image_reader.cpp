/*
 * Turns bytes read from a device back into settings fields, mirroring the builder's offsets and
 * bit layouts. The settings-image reader decodes everything in one pass once the buffer is long
 * enough. The message-image reader bounds the image by the memory size and by a plausible stored
 * length. It then follows each header pointer through readRecord, which uses ReadDialRecordHex to
 * find the end mark and logs damage per item without stopping. Messages are decoded with
 * DecodeMessage, while centre procedures stay dial text.
 */
#include "encoding/device_image_reader.h"

#include <algorithm>

#include "encoding/device_image.h"
#include "encoding/message_code.h"
#include "support/du_error.h"
#include "support/syslog.h"
#include "text/cp932.h"

namespace du21r {
namespace {

constexpr const char* kModuleSource = "mdlSV100FileIO.";

uint32_t LittleEndian16(std::span<const uint8_t> buffer, size_t offset) {
    // Low byte first, so bytes 05 01 give 0x0105.
    return buffer[offset] + 256u * buffer[offset + 1];
}

std::u16string HexOf(std::span<const uint8_t> bytes) {
    std::u16string text;
    for (uint8_t b : bytes) text += ByteToHex2(b);
    return text;
}

// Name of an item of the message image, for the log line of a damaged one.
std::u16string ItemName(int headerOffset) {
    // Offset 6 names message 3, and offset 34 names centre 6.
    if (headerOffset == kOutsideIdCodePointer) return u"識別コード";
    if (headerOffset < kOutsideCenterPointer)
        return u"メッセージ" + DecimalText((headerOffset - kOutsideMessagePointer) / 2 + 1);
    return u"センター番号" + DecimalText((headerOffset - kOutsideCenterPointer) / 2 + 1);
}

}  // namespace

std::u16string ReadDialRecordHex(std::span<const uint8_t> image, size_t position, bool& complete) {
    // The digits ByteToHex2 gives, without a string per byte: a damaged image
    // can make every record run to the image's end.
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    complete = false;
    std::u16string text;
    // A position at or past the end skips the loop, giving empty text and complete false.
    for (size_t p = position; p < image.size(); ++p) {
        const uint8_t b = image[p];
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
        // Either nibble being 0xF ends the record, which covers both RecordWriter's 0xFF end byte
        // and an odd last byte such as 0x3F.
        if (b >= 0xF0 || (b & 0x0F) == 0x0F) {
            complete = true;
            return text;
        }
    }
    // Text gathered before the image's end is dropped, so an unterminated record yields nothing.
    return {};
}

int ReadInsideEEPROMData(std::span<const uint8_t> buffer, DeviceSettings& s) {
    // The length is checked before any field is set, so a short buffer leaves the record
    // unchanged.
    if (buffer.size() < static_cast<size_t>(kInsideImageLength)) {
        ShowErrMsg(kObjectErrorNumber, u"設定情報のデータが不足しています", kModuleSource, 0);
        return kImageDamaged;
    }
    const uint8_t flags = buffer[kInsideFlagsOffset];
    s.AllClearCall = (flags & kFlagAllClearCall) != 0;
    s.PowerFailReport = (flags & kFlagPowerFailReport) != 0;
    s.EachClearCall = (flags & kFlagEachClearCall) != 0;
    s.AllowIncoming = (flags & kFlagAllowIncoming) != 0;
    s.IgnoreInputAtPowerOn = (flags & kFlagIgnoreInputAtPowerOn) != 0;
    // The auto bit wins over the pulse bit, and with neither set the line type is 1.
    s.DialType = (flags & kFlagDialAuto) ? 0 : (flags & kFlagDialPulse) ? 2 : 1;

    for (int i = 1; i <= kDestinations; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << (i - 1));
        const bool call = (buffer[kInsideCallBitsOffset] & bit) != 0;
        const bool mail = (buffer[kInsideMailBitsOffset] & bit) != 0;
        s.TelType[i] = call && mail ? kTelRingOnly : call ? kTelVoice : mail ? kTelMail : kTelNotUsed;
        s.MustCall[i] = (buffer[kInsideMustCallOffset] & bit) != 0;
    }
    for (int i = 1; i <= kInputs; ++i)
        s.InputType[i] = (buffer[kInsideInputTypeOffset] >> (i - 1)) & 1;

    // The BCD bytes read back as hex digits, so 0x34, 0x56 give "3456".
    s.Password = ByteToHex2(buffer[kInsidePasswordOffset]) + ByteToHex2(buffer[kInsidePasswordOffset + 1]);
    for (int i = 1; i <= kDestinations; ++i)
        s.TelNum[i] = HexToDialString(
            HexOf(buffer.subspan(kInsideTelNumOffset + kInsideTelNumWidth * (i - 1), kInsideTelNumWidth)));
    // Commands are kept as their four hex digits: the device's two bytes are
    // shown as they are, end marks included.
    for (int k = 1; k <= kTeleconCmds; ++k)
        s.TeleconCmd[k] =
            HexOf(buffer.subspan(kInsideTeleconOffset + kInsideTeleconWidth * (k - 1), kInsideTeleconWidth));

    s.CharSendWait = buffer[kInsideCharSendWaitOffset];
    s.AbortTimer = buffer[kInsideAbortTimerOffset];
    s.CallTimer = buffer[kInsideCallTimerOffset];
    for (int i = 1; i <= kInputs; ++i)
        s.ChatterTime[i] = static_cast<int32_t>(LittleEndian16(buffer, kInsideChatterOffset + 2 * (i - 1))) * 20;
    return kImageReadOk;
}

int ReadInsideEEPROMData(std::span<const uint8_t> buffer) { return ReadInsideEEPROMData(buffer, Settings); }

int ReadOutsideEEPROMData(std::span<const uint8_t> buffer, DeviceSettings& s) {
    // Bytes past 4096 are ignored whatever the buffer's size.
    std::span<const uint8_t> image = buffer.first(std::min(buffer.size(), kOutsideMemorySize));
    int result = kImageReadOk;

    auto damaged = [&](const std::u16string& what) {
        LogErrMsg(kObjectErrorNumber, u"外部EEPROMデータが壊れています(" + what + u")", kModuleSource, 0);
        // Damage is only recorded, so reading goes on and the other items still get filled.
        result = kImageDamaged;
    };

    // Too short for the header, so every field this reader sets is cleared.
    if (image.size() < static_cast<size_t>(kOutsideHeaderLength)) {
        damaged(u"ヘッダ");
        s.IdCode.clear();
        for (int k = 1; k <= kMessages; ++k) s.ContactMessage[k].clear();
        for (int i = 1; i <= kDestinations; ++i) s.CenterNumber[i].clear();
        return result;
    }
    // Records end before the stored length when it is plausible; the bytes
    // after it were never fetched from the device.
    const uint32_t length = LittleEndian16(image, kOutsideLengthOffset);
    // A length below 38 or past the image is ignored, and the whole image is searched.
    if (length >= static_cast<uint32_t>(kOutsideHeaderLength) && length <= image.size())
        image = image.first(length);

    // The dial text of the record that the pointer at `headerOffset` names;
    // nothing for pointer 0, empty with a log line for a damaged record.
    auto readRecord = [&](int headerOffset, std::u16string& dial) -> bool {
        const uint32_t pointer = LittleEndian16(image, headerOffset);
        // A zero pointer means absent, not damaged.
        if (pointer == 0) return false;
        bool complete = false;
        std::u16string hex;
        // A pointer into the header keeps complete false and so counts as damage.
        if (pointer >= static_cast<uint32_t>(kOutsideHeaderLength))
            hex = ReadDialRecordHex(image, pointer, complete);
        if (!complete) {
            damaged(ItemName(headerOffset));
            dial.clear();
            return false;
        }
        dial = HexToDialString(hex);
        return true;
    };

    std::u16string dial;
    // A zero id-code pointer leaves IdCode as it was, whereas the messages and centres below are
    // always cleared first.
    if (LittleEndian16(image, kOutsideIdCodePointer) != 0) {
        s.IdCode.clear();
        if (readRecord(kOutsideIdCodePointer, dial)) {
            std::u16string text = DecodeMessage(dial);
            // Removes the bracket added by IdCodeWithBracket, in either width.
            if (!text.empty() && (text.back() == u')' || text.back() == u'）')) text.pop_back();
            s.IdCode = text;
        }
    }
    for (int k = 1; k <= kMessages; ++k) {
        s.ContactMessage[k].clear();
        if (readRecord(kOutsideMessagePointer + 2 * (k - 1), dial)) s.ContactMessage[k] = DecodeMessage(dial);
    }
    for (int i = 1; i <= kDestinations; ++i) {
        s.CenterNumber[i].clear();
        if (readRecord(kOutsideCenterPointer + 2 * (i - 1), dial)) s.CenterNumber[i] = dial;
    }
    return result;
}

int ReadOutsideEEPROMData(std::span<const uint8_t> buffer) { return ReadOutsideEEPROMData(buffer, Settings); }

}  // namespace du21r
