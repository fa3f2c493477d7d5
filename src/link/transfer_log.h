// The record of the last transfer kept by the hidden log window frmDontShow:
// the communication status lines, their copy in "転送LOG.TXT" beside the other
// logs (code page 932, CR LF, one status line per text line, written as each
// line is produced), and the recorded-voice lengths read from a device. The
// window binds to this logic through TransferLogObserver; the transfer, the
// wizard and the command line call the operations below.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace du21r {

inline constexpr char kTransferLogFileName[] = "転送LOG.TXT";
inline constexpr int kVoiceSlots = 16;

// "転送LOG.TXT" in the folder of the logs (StateDir).
std::string TransferLogPath();

class TransferLogObserver {
public:
    virtual ~TransferLogObserver() = default;
    // A status line was appended to txtComuniStatus (the line without CR LF).
    virtual void OnStatusLine(const std::u16string& line) { (void)line; }
    // txtComuniStatus was emptied.
    virtual void OnStatusCleared() {}
    // SetVoiceLength computed new lengths; the chart needs repainting.
    virtual void OnVoiceLengths(const std::array<int32_t, kVoiceSlots>& lengths) { (void)lengths; }
    // G_showLogMsg: the window refills its system log box from SystemLogText().
    virtual void OnSystemLogRefresh() {}
};

// Observers are not owned; remove one before it is destroyed.
void AddTransferLogObserver(TransferLogObserver* observer);
void RemoveTransferLogObserver(TransferLogObserver* observer);

// Contents of txtComuniStatus: every status line since the last clear, each
// followed by CR LF.
const std::u16string& ComuniStatusText();

// Appends `strTitle`, or `strTitle` + "：" + `strComment` when the comment is
// not empty, to the status and to the transfer log file.
void G_viewComuniStatus(const std::u16string& strTitle, const std::u16string& strComment);
// Appends `strTitle` + "：" + each byte as two upper-case hexadecimal digits.
void G_viewComuniStatusBytes(const std::u16string& strTitle, std::span<const uint8_t> bytData);
// Appends one line and CR LF to the transfer log file (creating it), closing
// it again at once. A failure is reported (ShowErrMsg, source "frmDontShow.")
// once per transfer; the status line stays and the transfer goes on.
void AddLogMessage(const std::u16string& line);
// Empties the status and deletes the transfer log file when it is a file.
void clearComuniStatus();

// G_showLogMsg: asks the window to refill its system log box.
void G_showLogMsg();
// The system log lines kept in memory (SysLogLines), each followed by CR LF.
std::u16string SystemLogText();

// The 16 recorded-voice lengths of an internal memory image: for slot k the
// stored end address (high byte at 224 + k, low byte at 240 + k) minus the
// slot's base (four groups of four slots, 320 apart, from 0, 2048, 4096, 6144).
// Bytes beyond the buffer count as 0.
void SetVoiceLength(std::span<const uint8_t> Buff);
const std::array<int32_t, kVoiceSlots>& VoiceLengths();
int32_t VoiceSlotBase(int k);

// Column k (0..15) of the voice-length chart in an area of width x height
// pixels: filled from `top` down to `bottom` (the area's bottom edge) between
// `left` and `right`; a length of 304 fills the full height. Empty when top == bottom.
struct VoiceColumn {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
VoiceColumn VoiceLengthColumn(int k, int32_t length, int width, int height);

}  // namespace du21r
