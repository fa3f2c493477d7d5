// The exchange between the PC and the device, as the transfer wizard runs it
// in its step 2: finding the port, waiting for the device's CTS line, the
// model-code handshake, the version check, and reading or writing the two
// memories in 32-byte blocks with compare-before-write and verify-after-write.
// Every step is written as a status line to the transfer log. Waits go through
// a Waiter and end at once on cancel or CTS loss; nothing is retried.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoding/device_image.h"
#include "link/waiter.h"

namespace du21r {

// The wizard's transfer state, shared by the exchange and the window.
struct TransferState {
    bool cancel = false;         // every wait ends when it is set
    int16_t portInUse = 0;       // port of the device once open; 0 while none
    bool ctsFlag = false;        // last CTS state seen by the tick
    int16_t tickCounter = 0;     // 100 ms ticks since the last CTS wait began
    int16_t configuredPort = 1;  // preference "COMポート"; in automatic mode the port found
    bool autoPort = false;       // preference "COM自動"
    int16_t step = 1;            // wizard page
    bool M_IsReadMode = false;   // true: read from the device; false: write to it
    // Read mode on a chosen port: a device of the other type is read as the
    // type it announces (CurrentType follows it) instead of being refused, as
    // the automatic search does. The command line's read without --type.
    bool adoptDeviceType = false;
};

// What the exchange asks of the window it runs in.
class TransferHost {
public:
    virtual ~TransferHost() = default;
    // One line in the wizard's bottom area; colour 0 black, 255 red; "" clears it.
    virtual void ShowBottomMessage(const std::u16string& text, int32_t colour) = 0;
    // Shows the progress area with the bar at 0.
    virtual void ShowProgressArea() = 0;
    virtual void SetProgress(int percent) = 0;
    // The opening gave up on the chosen port: the wizard closes itself.
    virtual void CloseWindow() {}
    // After each tick and line event: the window shows the CTS lamp and, on
    // its step 3, enables Next once CTS is off.
    virtual void AfterTick() {}
};

inline constexpr int32_t kColourBlack = 0;
inline constexpr int32_t kColourRed = 255;
inline constexpr int kCtsWaitTicks = 30;
// How long the line must stay quiet after a read's last block before the read
// counts as whole: longer than a USB serial adapter holds received bytes
// before passing them on (16 ms by default) plus a few bytes' time at 9600
// baud, so a byte the device sent after the block is still seen.
inline constexpr int kQuietCheckMs = 40;
inline constexpr size_t kReceiveBufferSize = 33;
inline constexpr size_t kInternalImageSize = kInsideBufferSize;
inline constexpr size_t kExternalImageSize = kOutsideBufferSize;
inline constexpr int32_t kTransferBlock = 32;  // bytes per read or write command

// What a device holds before a write changes it: the whole internal memory and
// the message memory from its start, in whole blocks, up to the length its
// header states (at least the header's two blocks).
struct DeviceMemories {
    std::array<uint8_t, 256> internal{};
    std::vector<uint8_t> external;
    int32_t statedLength = 0;    // bytes 36-37 of the message memory
    bool holdsSettings = false;  // internal byte 0 is not 0xFF
};

// Images a write sends in place of those built from Settings: the internal
// bytes from 0 and the message memory from 0, each a whole number of blocks.
struct WriteImages {
    std::vector<uint8_t> internal;
    std::vector<uint8_t> external;
};

// What a write may do beyond sending the settings: send given images (a
// restore), and look at the device's memories before the first block is
// written (a backup).
class WriteHooks {
public:
    virtual ~WriteHooks() = default;
    // Fills `images` and returns true to send them instead of building the
    // images from Settings.
    virtual bool ImagesToWrite(WriteImages& images) {
        (void)images;
        return false;
    }
    // True: the device's memories are read whole before anything is written;
    // the write then compares against what was read.
    virtual bool WantsDeviceMemories() const { return false; }
    // Called with them before the first block is written; false stops the write.
    virtual bool BeforeFirstWrite(const DeviceMemories& memories) {
        (void)memories;
        return true;
    }
};

// (min(d1, t1) + min(d2, t2)) x 100 / (t1 + t2), rounded half to even.
int TransferProgressPercent(int32_t d1, int32_t t1, int32_t d2, int32_t t2);

class TransferSession {
public:
    // Installs the session's tick and line-event handlers on `waiter`.
    TransferSession(TransferState& state, Waiter& waiter, TransferHost& host);
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    // Step 2: the opening (chosen port or automatic search), the CTS wait, the
    // handshake and the exchange. 0 done, 1 version refused, -1 otherwise. A
    // failure to build the images is reported (source "frmSendData21.") and
    // gives -1 with nothing sent.
    int16_t ConnectAndTransfer();
    int16_t ReadFromDevice();
    int16_t WriteToDevice();

    // Hooks of the next writes (not owned); nullptr for none.
    void SetWriteHooks(WriteHooks* hooks) { hooks_ = hooks; }
    // The version line the device sent in the last exchange, without CR.
    const std::u16string& VersionLine() const { return versionLine_; }

    // The waits of the exchange: true when the bytes are there, false on CTS
    // loss or cancel.
    bool WaitReceiveCount(int32_t count);
    enum class LineResult { Line, Aborted, TooLong };
    // Receives up to and including CR into `buffer` (33 bytes at most).
    LineResult ReceiveLine(std::vector<uint8_t>& buffer);

    // The 100 ms tick: counts and samples CTS of the configured port.
    void OnTick();
    // A line hung up: CTS is sampled at once.
    void OnLineEvent();

    // The wizard's closing: when a port is in use, "ポートクローズ" lines and
    // G_CommClose of the configured port. Stops the tick.
    void ClosePort();

    // True when the opening closed the window (the chosen port could not be opened).
    bool ClosedByOpening() const { return closedByOpening_; }
    // The images of the last exchange and the external length L (read) or Le (write).
    const std::array<uint8_t, kInternalImageSize>& InternalImage() const { return internal_; }
    const std::array<uint8_t, kExternalImageSize>& ExternalImage() const { return external_; }
    int32_t ExternalLength() const { return externalLength_; }
    // True when a read found a device without settings (internal byte 0 is 0xFF).
    bool DeviceHeldNoSettings() const { return noSettings_; }

private:
    enum class CtsWait { Seen, Cancelled, TimedOut };
    int16_t OpenChosenPort();
    int16_t SearchPorts();
    CtsWait WaitForCts();
    void ReportNoCable();
    int16_t Handshake();
    int16_t RunExchange();
    void SetUpRest(int16_t port);
    void SampleCts();
    void Status(const std::u16string& title, const std::u16string& comment);
    void Bottom(const std::u16string& text, int32_t colour);
    void TransferError(const std::u16string& statusText);
    bool Send(const std::string& text);
    bool Send(const uint8_t* bytes, size_t count);
    bool Receive(uint8_t* buffer, int32_t count);
    // Bytes waiting where none may be (before a command, after a reply) mean
    // the line carries more than the exchange asked for: the transfer error
    // "受信データ異常" and false.
    bool LineClear();
    // Waits for `count` bytes, receives them and checks that no more came.
    bool ReceiveReply(int32_t count);
    // After the last block of a read: nothing more arrives for kQuietCheckMs.
    bool LineStaysQuiet();
    int16_t CheckVersion();
    // Reads one block into `into` with its status lines; 0 or -1.
    int16_t ReadBlock(bool internal, int32_t address, uint8_t* into);
    // The device's memories before a write, for the write hooks; 0 or -1.
    int16_t ReadDeviceMemories(DeviceMemories& memories);
    // One block of a write; 0 to go on, -1 to end.
    int16_t WriteBlock(bool internal, int32_t address);

    TransferState& state_;
    Waiter& waiter_;
    TransferHost& host_;
    std::array<uint8_t, kReceiveBufferSize> receive_{};
    std::array<uint8_t, kInternalImageSize> internal_{};
    std::array<uint8_t, kExternalImageSize> external_{};
    int32_t internalLength_ = 0;
    int32_t externalLength_ = 0;
    bool closedByOpening_ = false;
    bool noSettings_ = false;
    WriteHooks* hooks_ = nullptr;
    std::u16string versionLine_;
    // What the device held when the write read it whole; compared instead of
    // reading those blocks again.
    std::optional<DeviceMemories> before_;
};

}  // namespace du21r
