/*
 * Builds the two byte images written into the device from a settings record. MakeInsideEEPROMData
 * checks the password and timers before writing anything. It then fills the 123-byte settings
 * image with 0xFF and sets flags, per-destination bit masks, the BCD password, packed dial
 * strings, timers and chattering counts at fixed offsets. It reports its own failures and returns
 * kImageBuildFailed. MakeOutsideEEPROMData zeroes the 38-byte pointer header and, only when a
 * destination is a mobile mail, appends records through RecordWriter, storing each start in the
 * header; it raises on overflow instead. BuildSettingsImages runs both in that order.
 */
#include "encoding/device_image.h"

#include <algorithm>
#include <optional>

#include "encoding/message_code.h"
#include "support/du_error.h"
#include "support/syslog.h"

namespace du21r {
namespace {

constexpr const char* kModuleSource = "mdlSV100FileIO.";
constexpr const char* kInsideSource = "mdlSV100FileIO.MakeInsideEEPROMData";

// Stores the low 16 bits low byte first, so 0x0105 becomes 05 01; higher bits are masked off.
void PutLittleEndian16(std::span<uint8_t> buffer, size_t offset, uint32_t value) {
    buffer[offset] = static_cast<uint8_t>(value & 0xFF);
    buffer[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The two BCD bytes of the password: padded on the left with "0" to four
// characters, the last four characters of a longer one. Nothing when a
// character is not a decimal digit.
std::optional<uint16_t> PasswordBcd(const std::u16string& password) {
    std::u16string text = password;
    // "12" is padded to "0012", and the substr keeps "3456" of "123456".
    if (text.size() < 4) text.insert(0, 4 - text.size(), u'0');
    text = text.substr(text.size() - 4);
    uint16_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // Each digit becomes one nibble, so "3456" yields 0x3456.
        value = static_cast<uint16_t>(value * 16 + (c - u'0'));
    }
    return value;
}

// Each timer takes one byte, so a value outside 0..255 yields nothing and the caller rejects the
// record before writing.
std::optional<uint8_t> TimerByte(int16_t value) {
    if (value < 0 || value > 255) return std::nullopt;
    return static_cast<uint8_t>(value);
}

// Writes dial records into the message image, never beyond `limit`.
class RecordWriter {
public:
    // `limit` is exclusive: stores are allowed only at positions below it.
    RecordWriter(std::span<uint8_t> buffer, size_t limit) : buffer_(buffer), limit_(limit) {}

    size_t Position() const { return position_; }

    // Packs `text` two symbols a byte from the current position; the record
    // always ends with a byte holding a 0xF nibble.
    void Write(const std::u16string& text) {
        size_t i = 0;
        // Full pairs come first. A 4-symbol text gives two bytes plus a 0xFF end byte, and a
        // 3-symbol text gives one byte plus a byte whose low nibble is 0xF.
        for (; i + 1 < text.size(); i += 2)
            Put(static_cast<uint8_t>(DialCharToNibble(text[i]) * 16 + DialCharToNibble(text[i + 1])));
        if (i < text.size())
            Put(static_cast<uint8_t>(DialCharToNibble(text[i]) * 16 + 0x0F));
        else
            Put(0xFF);
    }

private:
    void Put(uint8_t value) {
        // The check runs before the store, so a record ending exactly at the limit still succeeds
        // and nothing lands past the buffer or byte 4095.
        if (position_ >= limit_) RaiseObjectError(kOutsideOverflowSource, kOutsideOverflowText);
        buffer_[position_++] = value;
    }

    std::span<uint8_t> buffer_;
    size_t limit_;
    // Starting at 38 puts the first record right after the header and makes Position() an absolute
    // image offset, as the header pointers need.
    size_t position_ = kOutsideHeaderLength;
};

}  // namespace

std::u16string IdCodeWithBracket(const std::u16string& idCode, bool allowFree) {
    // The bracket is encoded with the text; the reader strips either width.
    return idCode + (allowFree ? u")" : u"）");
}

int MakeInsideEEPROMData(const DeviceSettings& s, std::span<uint8_t> buffer) {
    try {
        if (buffer.size() < static_cast<size_t>(kInsideImageLength))
            RaiseObjectError(kInsideSource, u"バッファが小さすぎます");
        // Checked before anything is written, so a failed build leaves no
        // half-made image behind either.
        const auto password = PasswordBcd(s.Password);
        if (!password) RaiseObjectError(kInsideSource, u"パスワードが数字ではありません");
        const auto charSendWait = TimerByte(s.CharSendWait);
        const auto abortTimer = TimerByte(s.AbortTimer);
        const auto callTimer = TimerByte(s.CallTimer);
        if (!charSendWait || !abortTimer || !callTimer)
            RaiseObjectError(kInsideSource, u"タイマーの値が範囲(0～255)を超えています");

        // Bytes that the steps below do not set stay 0xFF.
        std::fill_n(buffer.begin(), kInsideImageLength, uint8_t{0xFF});

        uint8_t flags = 0;
        // DialType 0 sets the auto bit and 2 sets the pulse bit. DialType 1 sets neither, and that
        // absence is how the reader recognises it.
        if (s.DialType == 0) flags |= kFlagDialAuto;
        if (s.AllClearCall) flags |= kFlagAllClearCall;
        if (s.PowerFailReport) flags |= kFlagPowerFailReport;
        if (s.EachClearCall) flags |= kFlagEachClearCall;
        if (s.DialType == 2) flags |= kFlagDialPulse;
        if (s.AllowIncoming) flags |= kFlagAllowIncoming;
        if (s.IgnoreInputAtPowerOn) flags |= kFlagIgnoreInputAtPowerOn;
        buffer[kInsideFlagsOffset] = flags;
        buffer[1] = 0xF0;

        uint8_t callBits = 0, mailBits = 0, mustCall = 0;
        for (int i = 1; i <= kDestinations; ++i) {
            // Destination 1 uses bit 0, so destination 3 uses 0x04.
            const uint8_t bit = static_cast<uint8_t>(1u << (i - 1));
            switch (s.TelType[i]) {
                case kTelVoice: callBits |= bit; break;
                case kTelMail: mailBits |= bit; break;
                // Ring-only is marked in both masks, and the reader maps call plus mail back to
                // kTelRingOnly.
                case kTelRingOnly: callBits |= bit; mailBits |= bit; break;
                default: break;
            }
            if (s.MustCall[i]) mustCall |= bit;
        }
        buffer[kInsideCallBitsOffset] = callBits;
        buffer[kInsideMailBitsOffset] = mailBits;

        uint8_t inputBits = 0;
        for (int i = 1; i <= kInputs; ++i) {
            // Shifting right before each input leaves input i at bit 7 - (kInputs - i), so the
            // last input holds bit 7.
            inputBits = static_cast<uint8_t>(inputBits >> 1);
            if (s.InputType[i] == 1) inputBits |= 0x80;
        }
        buffer[kInsideInputTypeOffset] = inputBits;
        buffer[kInsideMustCallOffset] = mustCall;

        // High byte first, so 0x3456 is stored as 0x34, 0x56.
        buffer[kInsidePasswordOffset] = static_cast<uint8_t>(*password >> 8);
        buffer[kInsidePasswordOffset + 1] = static_cast<uint8_t>(*password & 0xFF);

        for (int i = 1; i <= kDestinations; ++i)
            PackDialString(buffer.data() + kInsideTelNumOffset + kInsideTelNumWidth * (i - 1), kInsideTelNumWidth,
                           s.TelNum[i]);
        for (int k = 1; k <= kTeleconCmds; ++k)
            PackDialString(buffer.data() + kInsideTeleconOffset + kInsideTeleconWidth * (k - 1), kInsideTeleconWidth,
                           s.TeleconCmd[k]);

        buffer[kInsideCharSendWaitOffset] = *charSendWait;
        buffer[kInsideAbortTimerOffset] = *abortTimer;
        buffer[kInsideCallTimerOffset] = *callTimer;

        for (int i = 1; i <= kInputs; ++i) {
            // Bits above 15 of the count do not fit the 16-bit field and are dropped.
            const uint32_t n = static_cast<uint32_t>(s.ChatterTime[i] / 20);
            // A ChatterTime of 110 stores 5, because the division truncates, and reads back as
            // 100.
            PutLittleEndian16(buffer, kInsideChatterOffset + 2 * (i - 1), n);
        }
        return kInsideImageLength;
    } catch (const DuError& e) {
        // Every failure raised above ends here, so the caller only ever sees kImageBuildFailed.
        ShowErrMsg(e.Number(), e.Description(), kModuleSource, 0);
        return kImageBuildFailed;
    }
}

int MakeInsideEEPROMData(std::span<uint8_t> buffer) { return MakeInsideEEPROMData(Settings, buffer); }

bool BuildSettingsImages(const DeviceSettings& settings, SettingsImages& images, const char* overflowSource) {
    images.internal.assign(kInsideBufferSize, 0);
    images.external.assign(kOutsideBufferSize, 0);
    // The internal build has already reported its failure, so only false is returned.
    if (MakeInsideEEPROMData(settings, images.internal) == kImageBuildFailed) return false;
    try {
        // MakeOutsideEEPROMData raises instead of reporting, so its overflow is reported here
        // under the caller's source. On success the vector shrinks to the image length.
        images.external.resize(static_cast<size_t>(MakeOutsideEEPROMData(settings, images.external)));
    } catch (const DuError& e) {
        ShowErrMsg(e.Number(), e.Description(), overflowSource, 0);
        return false;
    }
    // The 257-byte work buffer is cut to the 123 bytes that are transferred.
    images.internal.resize(kInsideImageLength);
    return true;
}

int MakeOutsideEEPROMData(const DeviceSettings& s, std::span<uint8_t> buffer) {
    // Even a larger buffer cannot yield an image over 4096 bytes.
    const size_t limit = std::min(buffer.size(), kOutsideMemorySize);
    if (limit < static_cast<size_t>(kOutsideHeaderLength))
        RaiseObjectError(kOutsideOverflowSource, kOutsideOverflowText);
    // A pointer that stays zero tells the reader the item is absent.
    std::fill_n(buffer.begin(), kOutsideHeaderLength, uint8_t{0});

    RecordWriter writer(buffer, limit);
    // The + 1 skips element 0, because destinations count from 1.
    const bool hasMail = std::any_of(s.TelType.begin() + 1, s.TelType.end(),
                                     [](int16_t t) { return t == kTelMail; });
    // Without a mail destination the image is only the header, and its stored length is 38.
    if (hasMail) {
        if (!s.IdCode.empty()) {
            PutLittleEndian16(buffer, kOutsideIdCodePointer, static_cast<uint32_t>(writer.Position()));
            writer.Write(EncodeMessage(IdCodeWithBracket(s.IdCode, s.AllowFree), s.AllowFree, s.AllowExt,
                                       s.AllowKuten));
        }
        for (int k = 1; k <= kMessages; ++k) {
            if (s.ContactMessage[k].empty()) continue;
            PutLittleEndian16(buffer, kOutsideMessagePointer + 2 * (k - 1), static_cast<uint32_t>(writer.Position()));
            writer.Write(EncodeMessage(s.ContactMessage[k], s.AllowFree, s.AllowExt, s.AllowKuten));
        }
        // Every destination's procedure goes in, whatever its kind, so the
        // device keeps them while only some destinations use mail.
        for (int i = 1; i <= kDestinations; ++i) {
            if (s.CenterNumber[i].empty()) continue;
            PutLittleEndian16(buffer, kOutsideCenterPointer + 2 * (i - 1), static_cast<uint32_t>(writer.Position()));
            writer.Write(s.CenterNumber[i]);
        }
    }
    // The reader uses this stored length to bound its search for record ends.
    PutLittleEndian16(buffer, kOutsideLengthOffset, static_cast<uint32_t>(writer.Position()));
    return static_cast<int>(writer.Position());
}

int MakeOutsideEEPROMData(std::span<uint8_t> buffer) { return MakeOutsideEEPROMData(Settings, buffer); }

}  // namespace du21r
