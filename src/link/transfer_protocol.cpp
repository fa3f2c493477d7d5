/*
 * Runs one settings transfer with a device over a serial port. The session binds tick and
 * line-event handlers on the Waiter; each sample of CTS goes into state_.ctsFlag, and every wait
 * rechecks it, so losing CTS or cancelling ends the transfer. ConnectAndTransfer opens either the
 * chosen port or every port from 1 to 9, waits for CTS and a four-byte model code, checks the
 * version, then reads the images block by block with RI/RO or writes the blocks that differ with
 * WI/WO, reading each back to compare. Failures are written as status lines and shown in a box;
 * the result is 0 done, 1 version refused, -1 otherwise.
 */
#include "link/transfer_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/device_settings.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "link/byte_text.h"
#include "link/mdl_comm.h"
#include "link/transfer_log.h"
#include "support/du_error.h"
#include "support/local_clock.h"
#include "support/syslog.h"
#include "support/user_prompt.h"
#include "text/cp932.h"

namespace du21r {
namespace {

// Device replies to V end with this byte.
constexpr uint8_t kCr = 0x0D;
constexpr int32_t kBlock = kTransferBlock;
constexpr int32_t kInternalMemory = static_cast<int32_t>(kInsideMemorySize);
constexpr int32_t kExternalMemory = static_cast<int32_t>(kOutsideMemorySize);
constexpr char16_t kTransferTitle[] = u"設定内容の転送";
constexpr char16_t kOpenErrorTitle[] = u"ポートオープンエラー";
constexpr char16_t kFailed[] = u"設定内容の転送に失敗しました。";
constexpr char16_t kPowerOn[] = u"本体の電源スイッチ(POWER)をONにして下さい。";

// Status texts of the failures the exchange guards against beyond the
// device's own messages: replies that would not fit the buffers, and images
// the reader found damaged.
constexpr char16_t kVersionTooLong[] = u"バージョン受信長異常";
constexpr char16_t kExternalTooLong[] = u"外部メモリ長異常";
constexpr char16_t kDamagedRead[] = u"受信データ異常";

// Each byte is widened unchanged, so bytes above 0x7F become the code points U+0080 to U+00FF.
std::u16string Ascii(const std::string& s) {
    std::u16string out;
    for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

// Upper case, zero-padded, masked to 16 bits: Hex(0x40, 2) is "40" and Hex(0x140, 4) is "0140". A
// value that needs more digits is not shortened.
std::string Hex(int32_t value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(value) & 0xFFFFu);
    return buf;
}

std::u16string DateTimeText() {
    LocalTime t = NowLocal();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return Ascii(buf);
}

void Inform(const std::u16string& title, const std::u16string& text) {
    MsgBox(text, PromptButtons::OK, PromptIcon::Information, title);
}

// The gathered open failures below a blank line, for a message of its own.
std::u16string WithReasons(const CommOpenBatch& failures) {
    // An empty batch adds nothing to the message.
    return failures.Empty() ? std::u16string() : u"\r\n\r\n" + failures.Text();
}

void Mismatch(const std::u16string& connected, const std::u16string& wanted) {
    Inform(kTransferTitle, connected + u"が接続されています。" + u"\r\n" + wanted + u"に接続しなおしてから" +
                               u"再び転送処理を行ってください。");
}

}  // namespace

// Each done count is capped at its total, then rounded to nearest with ties to even. For example 1
// of 8 gives 100/8 = 12 remainder 4, a tie on an even value, so 12; 3 of 8 gives 37 remainder 4,
// so 38. A zero total gives 0.
int TransferProgressPercent(int32_t d1, int32_t t1, int32_t d2, int32_t t2) {
    int64_t total = static_cast<int64_t>(t1) + t2;
    if (total <= 0) return 0;
    int64_t num = (static_cast<int64_t>(std::min(d1, t1)) + std::min(d2, t2)) * 100;
    int64_t q = num / total;
    int64_t r = num % total;
    if (2 * r > total || (2 * r == total && (q % 2) != 0)) ++q;
    return static_cast<int>(q);
}

TransferSession::TransferSession(TransferState& state, Waiter& waiter, TransferHost& host)
    : state_(state), waiter_(waiter), host_(host) {
    // The destructor unbinds both handlers, so the waiter never calls a destroyed session.
    waiter_.SetTickHandler([this] { OnTick(); });
    waiter_.SetLineEventHandler([this] { OnLineEvent(); });
}

TransferSession::~TransferSession() {
    waiter_.SetTickHandler(nullptr);
    waiter_.SetLineEventHandler(nullptr);
}

// ---- the tick -------------------------------------------------------------

void TransferSession::OnTick() {
    // Once cancelled, ticks neither count nor sample, so the waits below see the cancel flag
    // first.
    if (state_.cancel) return;
    if (state_.tickCounter < 0) state_.tickCounter = 0;
    ++state_.tickCounter;
    // The counter wraps back to 0 above 30000 rather than growing without bound.
    if (state_.tickCounter > 30000) state_.tickCounter = 0;
    SampleCts();
    host_.AfterTick();
}

void TransferSession::OnLineEvent() {
    if (state_.cancel) return;
    SampleCts();
    host_.AfterTick();
}

void TransferSession::SampleCts() {
    int16_t port = state_.configuredPort;
    // Only an opened port is sampled; a handle of 0 or -1 leaves ctsFlag as it was.
    if (port < 0 || port >= kCommPortCount || G_CommHandle[port] == 0 || G_CommHandle[port] == -1) return;
    int16_t cts = 0, dsr = 0, ring = 0, rlsd = 0;
    // A failed status read counts as CTS off, which ends any wait in progress.
    state_.ctsFlag = G_GetCommModemStatus(port, cts, dsr, ring, rlsd) == 0 && cts == 1;
}

// ---- small steps ----------------------------------------------------------

void TransferSession::Status(const std::u16string& title, const std::u16string& comment) {
    G_viewComuniStatus(title, comment);
}

void TransferSession::Bottom(const std::u16string& text, int32_t colour) {
    // After a cancel the bottom message is left as it was.
    if (!state_.cancel) host_.ShowBottomMessage(text, colour);
}

void TransferSession::TransferError(const std::u16string& statusText) {
    Status(u"エラー", statusText);
    Bottom(kFailed, kColourRed);
    Inform(kTransferTitle, std::u16string(kFailed) + u"\r\n" + u"[OK]ボタンをクリックしてから再び転送処理を" +
                               u"行ってください。");
}

bool TransferSession::Send(const std::string& text) {
    return Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool TransferSession::Send(const uint8_t* bytes, size_t count) {
    return G_SendMsgByte(state_.portInUse, std::span<const uint8_t>(bytes, count)) == 0;
}

// Returns true once count bytes wait. It returns false as soon as CTS is off or the transfer is
// cancelled, with both checked again after every wake.
bool TransferSession::WaitReceiveCount(int32_t count) {
    const int16_t ports[1] = {state_.portInUse};
    for (;;) {
        if (G_GetReceiveLength(state_.portInUse) >= count) return true;
        if (!state_.ctsFlag || state_.cancel) return false;
        waiter_.WaitForData(ports, count);
    }
}

bool TransferSession::Receive(uint8_t* buffer, int32_t count) {
    // The bytes were counted waiting; a read that still comes short is a
    // failing port, already reported by mdlComm.
    int16_t got = G_RcvMsgByte(state_.portInUse, std::span<uint8_t>(buffer, static_cast<size_t>(count)),
                               static_cast<int16_t>(count));
    // Anything short of count, including a failed read, counts as failure.
    return got == count;
}

// Nothing may be waiting before a command is sent: stray bytes could be mistaken for its reply, so
// they fail the transfer as damaged data.
bool TransferSession::LineClear() {
    if (G_GetReceiveLength(state_.portInUse) <= 0) return true;
    TransferError(kDamagedRead);
    return false;
}

// The reply lands in receive_; callers copy it before the next receive overwrites it.
bool TransferSession::ReceiveReply(int32_t count) {
    if (!WaitReceiveCount(count) || !Receive(receive_.data(), count)) return false;
    if (G_GetReceiveLength(state_.portInUse) <= 0) return true;
    // More than the reply: the bytes taken need not be the ones meant. They
    // are logged for whoever looks into the failure.
    G_viewComuniStatusBytes(u"受信", std::span<const uint8_t>(receive_.data(), static_cast<size_t>(count)));
    return LineClear();
}

// Fails when anything arrives within kQuietCheckMs, or when the wait is cancelled or CTS drops.
// Without a running tick only the immediate check is made.
bool TransferSession::LineStaysQuiet() {
    if (!LineClear()) return false;
    if (!waiter_.TickRunning()) return true;
    const int16_t ports[1] = {state_.portInUse};
    const int64_t end = waiter_.NowMs() + kQuietCheckMs;
    while (waiter_.NowMs() < end) {
        if (state_.cancel || !state_.ctsFlag) return false;
        // Returns on a byte or at the deadline; LineClear then fails on any byte found.
        waiter_.WaitForDataUntil(ports, 1, end);
        if (!LineClear()) return false;
    }
    return true;
}

TransferSession::LineResult TransferSession::ReceiveLine(std::vector<uint8_t>& buffer) {
    buffer.clear();
    const int16_t ports[1] = {state_.portInUse};
    for (;;) {
        // Bytes are taken one at a time so that nothing after the CR leaves the queue.
        if (G_GetReceiveLength(state_.portInUse) >= 1) {
            uint8_t b = 0;
            if (G_RcvMsgByte(state_.portInUse, std::span<uint8_t>(&b, 1), 1) != 1) return LineResult::Aborted;
            buffer.push_back(b);
            if (b == kCr) return LineResult::Line;
            // The line must fit the receive buffer, CR included.
            if (buffer.size() >= kReceiveBufferSize) return LineResult::TooLong;
            continue;
        }
        if (!state_.ctsFlag || state_.cancel) return LineResult::Aborted;
        waiter_.WaitForData(ports, 1);
    }
}

// Both queues are purged so no bytes from before the transfer are taken as a reply; the line is
// fixed at 9600 baud, no parity, 8 data bits, 1 stop bit.
void TransferSession::SetUpRest(int16_t port) {
    G_SetCommBuf(port, 1024, 1024);
    G_ClearQue(port, static_cast<int32_t>(kPurgeTxClear | kPurgeRxClear));
    G_SetCommState(port, "9600,n,8,1");
    G_SetCommTimeouts(port, 100, 100);
    G_SetRts(port);
}

TransferSession::CtsWait TransferSession::WaitForCts() {
    // Zeroed so the limit of kCtsWaitTicks counts ticks from now.
    state_.tickCounter = 0;
    waiter_.StartTick();
    // A device that is already on is seen at once, not at the first tick;
    // the window shows what was seen, as after a tick.
    SampleCts();
    host_.AfterTick();
    for (;;) {
        if (state_.ctsFlag) return CtsWait::Seen;
        if (state_.cancel) return CtsWait::Cancelled;
        if (state_.tickCounter > kCtsWaitTicks) return CtsWait::TimedOut;
        // With no ports, this returns at the next tick or line event, which is when ctsFlag and
        // tickCounter can change.
        waiter_.WaitForData({}, 0);
    }
}

void TransferSession::ReportNoCable() {
    Status(u"通信ケーブル", u"接続エラー");
    Bottom(u"通信ケーブルを接続して下さい。", kColourRed);
    Inform(kTransferTitle, u"通信ケーブルにパソコンと" + ModelName(CurrentType) + u"が接続されていません。" + u"\r\n" +
                               u"[OK]ボタンをクリックしてから再び転送" + u"処理を行ってください。");
}

// ---- opening and search ---------------------------------------------------

int16_t TransferSession::ConnectAndTransfer() {
    // Cleared at every attempt so a flag from an earlier run is not reported.
    closedByOpening_ = false;
    noSettings_ = false;
    try {
        // DuError may come from building the images inside either path.
        return state_.autoPort ? SearchPorts() : OpenChosenPort();
    } catch (const DuError& e) {
        // A settings model that cannot be laid out as images (the message
        // image too large): reported like any failure of the wizard's page.
        ShowErrMsg(e.Number(), e.Description(), std::string("frmSendData21."), 0);
        G_showLogMsg();
        return -1;
    }
}

int16_t TransferSession::OpenChosenPort() {
    clearComuniStatus();
    Status(u"日時", DateTimeText());
    if (!state_.M_IsReadMode) Status(u"機種", TypeName(CurrentType));
    Status(u"ポートオープン", DecimalText(state_.configuredPort));
    // One fault, one box: the port's own failure report joins this message.
    if (CommOpenBatch failures(false); G_CommOpen(state_.configuredPort) == -1) {
        Status(u"結果", u"失敗");
        Inform(kOpenErrorTitle, std::u16string(u"選択されているポートは使用中、もしくは使用できません。") + u"\r\n" +
                                    u"他のアプリケーションでご使用の場合は、別のポ" +
                                    u"ートを選択するかアプリケーションを終了して下さい。" + u"\r\n" +
                                    u"この設定ソフトのみをご使用の場合は、もう一度" + u"ポートを選択し直してみて下さい。" +
                                    WithReasons(failures));
        // Set only on this path: the open failure closed the window itself.
        closedByOpening_ = true;
        host_.CloseWindow();
        return -1;
    }
    Status(u"結果", u"成功");
    // portInUse is set only after a successful open; ClosePort relies on it being 0 otherwise.
    state_.portInUse = state_.configuredPort;
    SetUpRest(state_.portInUse);

    switch (WaitForCts()) {
        case CtsWait::Cancelled: return -1;
        case CtsWait::TimedOut: ReportNoCable(); return -1;
        case CtsWait::Seen: break;
    }
    return Handshake();
}

int16_t TransferSession::Handshake() {
    Bottom(kPowerOn, kColourBlack);
    Status(u"受信", u"機種ｺｰﾄﾞ待ち");
    // Only the first three bytes of the four-byte code are compared.
    if (!WaitReceiveCount(4)) return -1;
    if (!Receive(receive_.data(), 4)) return -1;
    Bottom(u"", kColourBlack);
    Status(u"受信", BytesAsText(std::span<const uint8_t>(receive_.data(), 3)));

    // In read mode with adoptDeviceType, CurrentType follows the device, so the type checks below
    // accept both C2A and C2D.
    if (state_.M_IsReadMode && state_.adoptDeviceType) {
        if (std::memcmp(receive_.data(), "C2A", 3) == 0) CurrentType = kTypeA;
        if (std::memcmp(receive_.data(), "C2D", 3) == 0) CurrentType = kTypeD;
    }
    const bool typeA = CurrentType == kTypeA;
    // An old-type device answers COM and is refused whatever the current type.
    if (std::memcmp(receive_.data(), "COM", 3) == 0) {
        Status(u"エラー", u"旧タイプの接続");
        Inform(kTransferTitle, std::u16string(u"旧タイプのSentovarinが接続されています。") + u"\r\n" +
                                   u"Sentovarin 21NA" + u"に接続しなおしてから" + u"再び転送処理を行ってください。");
        return -1;
    }
    if (std::memcmp(receive_.data(), "C2A", 3) == 0) {
        if (!typeA) {
            Status(u"エラー", std::u16string(u"Ｄタイプ") + u"の接続");
            Mismatch(u"Sentovarin 21NA", u"Sentovarin 21ND");
            return -1;
        }
    } else if (std::memcmp(receive_.data(), "C2D", 3) == 0) {
        if (typeA) {
            Status(u"エラー", std::u16string(u"Ａタイプ") + u"の接続");
            Mismatch(u"Sentovarin 21ND", u"Sentovarin 21NA");
            return -1;
        }
    } else {
        Status(u"エラー", u"未知のコード受信");
        Inform(kTransferTitle, std::u16string(u"判別不可能な機種が接続されています。") + u"\r\n" + u"Sentovarin 21NA" +
                                   u"に接続しなおしてから" + u"再び転送処理を行ってください。");
        return -1;
    }
    return RunExchange();
}

int16_t TransferSession::RunExchange() {
    Bottom(u"設定内容を転送しています。", kColourBlack);
    host_.ShowProgressArea();
    int16_t result = state_.M_IsReadMode ? ReadFromDevice() : WriteToDevice();
    if (result == 0) {
        Bottom(u"設定内容の転送が終了しました。", kColourBlack);
        // The bar reaches 100 only after a successful exchange.
        host_.SetProgress(100);
    }
    return result;
}

int16_t TransferSession::SearchPorts() {
    clearComuniStatus();
    Status(u"日時", DateTimeText());
    if (!state_.M_IsReadMode) Status(u"機種", TypeName(CurrentType));

    // flags[port] marks ports 1..9 that opened, and opened lists them in order for the wait and
    // the closing below.
    std::array<bool, 10> flags{};
    std::vector<int16_t> opened;
    {
        // Numbers with no device behind them are passed over; the ports that
        // exist but fail to open are reported together, in one box.
        CommOpenBatch failures(true);
        for (int16_t port = 1; port <= 9; ++port) {
            flags[port] = false;
            if (G_CommOpen(port) != -1) {
                flags[port] = true;
                opened.push_back(port);
                SetUpRest(port);
            }
        }
        if (opened.empty()) {
            Inform(kOpenErrorTitle,
                   std::u16string(u"ポートはすべて使用中、もしくは使用できません。") + u"\r\n" +
                       u"他のアプリケーションでご使用の場合は、そのアプリケーションを終了して下さい。" + u"\r\n" +
                       u"この設定ソフトのみをご使用の場合は、他のパソコンで実行してみてください。" + WithReasons(failures));
            return -1;
        }
        failures.Show();
    }
    Bottom(kPowerOn, kColourBlack);
    Status(u"受信", u"機種ｺｰﾄﾞ待ち");
    // Lets the window show the waiting message before the scan starts.
    waiter_.ProcessEvents();

    bool accepted = false;
    bool failed = false;
    bool stopped = false;
    while (!accepted && !failed && !stopped) {
        for (int16_t port = 1; port <= 9 && !accepted && !failed && !stopped; ++port) {
            if (!flags[port]) continue;
            // A port holding at least four bytes is read. A code that is neither C2A nor C2D is
            // discarded, and the scan goes on.
            if (G_GetReceiveLength(port) >= 4 &&
                G_RcvMsgByte(port, std::span<uint8_t>(receive_.data(), 4), 4) == 4) {
                Status(u"受信", BytesAsText(std::span<const uint8_t>(receive_.data(), 3)));
                if (std::memcmp(receive_.data(), "C2A", 3) == 0) {
                    // Set even on a mismatch; failed clears it below so that this port is closed
                    // too.
                    state_.portInUse = port;
                    if (CurrentType == kTypeA) {
                        accepted = true;
                    } else if (state_.M_IsReadMode) {
                        CurrentType = kTypeA;
                        accepted = true;
                    } else {
                        Status(u"エラー", std::u16string(u"Ｄタイプ") + u"の接続");
                        Mismatch(u"Sentovarin 21NA", u"Sentovarin 21ND");
                        failed = true;
                    }
                    // accepted or failed is now set, so the loop condition ends the pass.
                    continue;
                }
                if (std::memcmp(receive_.data(), "C2D", 3) == 0) {
                    state_.portInUse = port;
                    if (CurrentType == kTypeD) {
                        accepted = true;
                    } else if (state_.M_IsReadMode) {
                        CurrentType = kTypeD;
                        accepted = true;
                    } else {
                        Status(u"エラー", std::u16string(u"Ａタイプ") + u"の接続");
                        Mismatch(u"Sentovarin 21ND", u"Sentovarin 21NA");
                        failed = true;
                    }
                    continue;
                }
            }
            if (state_.cancel) {
                stopped = true;
                break;
            }
            waiter_.ProcessEvents();
        }
        // Nothing decided in a whole pass: sleep until a port holds a model
        // code's worth of bytes, rather than scanning again at once.
        if (!accepted && !failed && !stopped && !state_.cancel) waiter_.WaitForData(opened, 4);
        if (state_.cancel) stopped = true;
    }

    if (failed) state_.portInUse = 0;
    for (int16_t port : opened)
        if (port != state_.portInUse) G_CommClose(port);
    if (state_.cancel || failed || !accepted) return -1;

    // From here SampleCts and ClosePort use the found port.
    state_.configuredPort = state_.portInUse;
    switch (WaitForCts()) {
        case CtsWait::Cancelled: return -1;
        case CtsWait::TimedOut: ReportNoCable(); return -1;
        case CtsWait::Seen: break;
    }
    Status(u"ポート自動検出", DecimalText(state_.portInUse));
    Bottom(u"", kColourBlack);
    return RunExchange();
}

// ---- the exchange ---------------------------------------------------------

int16_t TransferSession::CheckVersion() {
    // Sends V, reads one CR-ended line and keeps it in versionLine_. A version IsVersion300OrLater
    // rejects gives 1, not -1.
    versionLine_.clear();
    if (!LineClear()) return -1;
    if (!Send("V\r")) {
        TransferError(u"送信V");
        return -1;
    }
    Status(u"送信", u"V");
    std::vector<uint8_t> line;
    switch (ReceiveLine(line)) {
        case LineResult::Aborted: return -1;
        case LineResult::TooLong: TransferError(kVersionTooLong); return -1;
        case LineResult::Line: break;
    }
    // A Line result always ends with CR, so this removes exactly that byte.
    line.pop_back();  // the CR
    std::u16string reply = BytesAsText(line);
    versionLine_ = reply;
    Status(u"受信", reply);
    int32_t mainVersion = ParseDeviceVersion(reply);
    if (!IsVersion300OrLater(mainVersion)) {
        Inform(kTransferTitle, u"本体のバージョンが合いません。対応したバージョンの設定ソフトを使用してください");
        return 1;
    }
    return 0;
}

int16_t TransferSession::ReadFromDevice() {
    noSettings_ = false;
    int16_t version = CheckVersion();
    if (version != 0) return version;

    internal_.fill(0);
    external_.fill(0);
    // Filled as a write would send it; the read replaces every byte of it.
    (void)MakeInsideEEPROMData(std::span<uint8_t>(internal_.data(), internal_.size()));

    // Each RI carries the address in two hex digits, and its reply must be exactly kBlock bytes
    // with nothing after them.
    for (int32_t a = 0; a < kInternalMemory; a += kBlock) {
        std::string cmd = "RI" + Hex(a, 2);
        if (!LineClear()) return -1;
        if (!Send(cmd + "\r")) {
            TransferError(u"送信" + Ascii(cmd));
            return -1;
        }
        Status(u"送信", Ascii(cmd));
        if (!ReceiveReply(kBlock)) return -1;
        G_viewComuniStatusBytes(u"受信", std::span<const uint8_t>(receive_.data(), kBlock));
        std::copy_n(receive_.begin(), kBlock, internal_.begin() + a);
        // Until the stated length is read, progress counts the whole external memory.
        host_.SetProgress(TransferProgressPercent(a + kBlock, kInternalMemory, 0, kExternalMemory));
    }
    // A first byte of 0xFF marks a device with no settings: the read stops after the internal
    // image, and Settings is left untouched.
    if (internal_[0] == 0xFF) {
        if (!LineStaysQuiet()) return -1;
        noSettings_ = true;
        return 0;
    }
    SetVoiceLength(std::span<const uint8_t>(internal_.data(), kInternalMemory));

    int32_t length = kExternalMemory;  // until the header has been read
    for (int32_t a = 0;; a += kBlock) {
        if (a == 2 * kBlock) {
            // Bytes 36..37 hold the stated length, little-endian: 0x00, 0x06 gives 1536.
            length = external_[36] + 256 * external_[37];
            externalLength_ = length;
            // A length beyond the EEPROM would run past the image buffer.
            if (length > kExternalMemory) {
                TransferError(kExternalTooLong);
                return -1;
            }
        }
        // Two blocks are always read. After that the read stops at the first address at or past
        // the length, so a length of two blocks plus one byte reads a third block.
        if (a >= 2 * kBlock && a >= length) break;
        std::string cmd = "RO" + Hex(a, 4);
        if (!LineClear()) return -1;
        if (!Send(cmd + "\r")) {
            TransferError(u"送信(読み込み)");
            return -1;
        }
        Status(u"送信", Ascii(cmd));
        if (!ReceiveReply(kBlock)) return -1;
        G_viewComuniStatusBytes(u"受信", std::span<const uint8_t>(receive_.data(), kBlock));
        std::copy_n(receive_.begin(), kBlock, external_.begin() + a);
        host_.SetProgress(TransferProgressPercent(kInternalMemory, kInternalMemory, a + kBlock, length));
    }

    // The settings are replaced only by a read whose images are whole, and
    // after which the device sent nothing more.
    if (!LineStaysQuiet()) return -1;
    DeviceSettings read;
    ResetSettings(read);
    int inside = ReadInsideEEPROMData(std::span<const uint8_t>(internal_.data(), kInternalMemory), read);
    int outside = ReadOutsideEEPROMData(std::span<const uint8_t>(external_.data(), kExternalMemory), read);
    // Settings is assigned only after both readers succeed; a damaged image leaves the current
    // settings as they were.
    if (inside != kImageReadOk || outside != kImageReadOk) {
        G_showLogMsg();
        TransferError(kDamagedRead);
        return -1;
    }
    Settings = read;
    return 0;
}

// Reads one block into the caller's buffer instead of receive_, with the same checks that the line
// is clear before the command and after the reply.
int16_t TransferSession::ReadBlock(bool internal, int32_t a, uint8_t* into) {
    const std::string cmd = (internal ? "RI" : "RO") + Hex(a, internal ? 2 : 4);
    if (!LineClear()) return -1;
    if (!Send(cmd + "\r")) {
        TransferError(internal ? u"送信" + Ascii(cmd) : u"送信(読み込み)");
        return -1;
    }
    Status(u"送信", Ascii(cmd));
    if (!WaitReceiveCount(kBlock) || !Receive(into, kBlock)) return -1;
    G_viewComuniStatusBytes(u"受信", std::span<const uint8_t>(into, kBlock));
    // More than a block: the bytes taken need not be the ones meant.
    if (!LineClear()) return -1;
    return 0;
}

int16_t TransferSession::ReadDeviceMemories(DeviceMemories& m) {
    for (int32_t a = 0; a < kInternalMemory; a += kBlock)
        if (ReadBlock(true, a, m.internal.data() + a) != 0) return -1;
    // Recorded instead of stopping, so a device without settings still yields its internal image
    // and the external header.
    m.holdsSettings = m.internal[0] != 0xFF;
    // The header first; then, on a device with settings, the rest of the
    // message memory its header states (a damaged length reads it all).
    int32_t end = 2 * kBlock;
    for (int32_t a = 0; a < end; a += kBlock) {
        // external grows block by block, so its size tells WriteBlock how far the device copy
        // reaches.
        m.external.resize(static_cast<size_t>(a + kBlock));
        if (ReadBlock(false, a, m.external.data() + a) != 0) return -1;
        if (a == kBlock) {
            m.statedLength = m.external[36] + 256 * m.external[37];
            if (m.holdsSettings) {
                const int32_t stated = std::min(m.statedLength, kExternalMemory);
                // The stated length is capped at the memory size and rounded up to whole blocks:
                // two and a half blocks read three. A device without settings reads only the
                // header.
                end = std::max(end, (stated + kBlock - 1) / kBlock * kBlock);
            }
        }
    }
    return 0;
}

int16_t TransferSession::WriteBlock(bool internal, int32_t a) {
    const std::u16string digits = Ascii(Hex(a, internal ? 2 : 4));
    const std::u16string readCmd = (internal ? u"RI" : u"RO") + digits;
    const std::u16string writeCmd = (internal ? u"WI" : u"WO") + digits;
    const uint8_t* image = internal ? internal_.data() + a : external_.data() + a;
    auto sendCmd = [&](const std::u16string& cmd) {
        std::string bytes;
        for (char16_t c : cmd) bytes += static_cast<char>(c);
        return Send(bytes + "\r");
    };

    // 1. The device's copy of the block, unless the write has read it already.
    const uint8_t* device = nullptr;
    // The internal copy read before is always whole; an external block past what was read is
    // fetched from the device now.
    if (before_ && internal) {
        device = before_->internal.data() + a;
    } else if (before_ && static_cast<size_t>(a + kBlock) <= before_->external.size()) {
        device = before_->external.data() + a;
    } else {
        if (ReadBlock(internal, a, receive_.data()) != 0) return -1;
        device = receive_.data();
    }
    // 2. Equal: nothing to write.
    if (std::equal(image, image + kBlock, device)) return 0;

    // 3. Announce the write.
    if (!LineClear()) return -1;
    if (!sendCmd(writeCmd)) {
        TransferError(u"送信(書き込み)");
        return -1;
    }
    Status(u"送信", writeCmd);
    // The three acknowledgement bytes are not compared; only their count and the silence after
    // them count.
    if (!ReceiveReply(3)) return -1;
    Status(u"受信", u"OK");
    // 4. The data.
    if (!Send(image, kBlock)) {
        TransferError(u"送信(書き込み)");
        return -1;
    }
    G_viewComuniStatusBytes(u"送信", std::span<const uint8_t>(image, kBlock));
    if (!ReceiveReply(3)) return -1;
    Status(u"受信", u"OK");
    // 5. Read it back and compare.
    if (!LineClear()) return -1;
    if (!sendCmd(readCmd)) {
        TransferError(u"送信(読み込み)");
        return -1;
    }
    Status(u"送信", readCmd);
    if (!ReceiveReply(kBlock)) return -1;
    G_viewComuniStatusBytes(u"受信", std::span<const uint8_t>(receive_.data(), kBlock));
    // A read-back that differs from the image fails the transfer, even after the device
    // acknowledged the write.
    if (!std::equal(image, image + kBlock, receive_.begin())) {
        Status(u"照合", u"エラー");
        Bottom(kFailed, kColourRed);
        Inform(kTransferTitle, std::u16string(kFailed) + u"\r\n" + u"[OK]ボタンをクリックしてから再び転送処理を" +
                                   u"行ってください。");
        return -1;
    }
    Status(u"照合", u"正常");
    return 0;
}

int16_t TransferSession::WriteToDevice() {
    int16_t version = CheckVersion();
    if (version != 0) return version;

    internal_.fill(0);
    external_.fill(0);
    WriteImages given;
    // Images from the hook are copied up to the buffer sizes, and their lengths are capped the
    // same way.
    if (hooks_ && hooks_->ImagesToWrite(given)) {
        internalLength_ = static_cast<int32_t>(std::min<size_t>(given.internal.size(), kInternalMemory));
        externalLength_ = static_cast<int32_t>(std::min<size_t>(given.external.size(), kExternalMemory));
        std::copy_n(given.internal.begin(), internalLength_, internal_.begin());
        std::copy_n(given.external.begin(), externalLength_, external_.begin());
    } else {
        // Otherwise the images are built from Settings, after RemapCenterNumbers.
        RemapCenterNumbers();
        internalLength_ = MakeInsideEEPROMData(std::span<uint8_t>(internal_.data(), internal_.size()));
        if (internalLength_ == kImageBuildFailed) {
            // Reported by the builder; an image that failed is never sent.
            G_showLogMsg();
            return -1;
        }
        externalLength_ = MakeOutsideEEPROMData(std::span<uint8_t>(external_.data(), kExternalMemory));
    }

    before_.reset();
    if (hooks_ && hooks_->WantsDeviceMemories()) {
        DeviceMemories memories;
        if (ReadDeviceMemories(memories) != 0) return -1;
        before_ = std::move(memories);
        // The hook sees the device's memories before anything is written and can stop the write.
        if (!hooks_->BeforeFirstWrite(*before_)) {
            // Told by the hook; nothing has been written.
            Status(u"エラー", u"控えの保存失敗");
            Bottom(kFailed, kColourRed);
            before_.reset();
            return -1;
        }
    }
    // Clears before_ on every return below, so no later write compares against an old copy.
    struct ForgetBefore {
        std::optional<DeviceMemories>& before;
        ~ForgetBefore() { before.reset(); }
    } forget{before_};

    for (int32_t a = 0; a < internalLength_; a += kBlock) {
        if (WriteBlock(true, a) != 0) return -1;
        // Progress counts the internal blocks against the sum of both image lengths.
        host_.SetProgress(TransferProgressPercent(a + kBlock, internalLength_, 0, externalLength_));
    }
    for (int32_t a = 0; a < externalLength_; a += kBlock) {
        if (WriteBlock(false, a) != 0) return -1;
        host_.SetProgress(TransferProgressPercent(internalLength_, internalLength_, a + kBlock, externalLength_));
    }
    return 0;
}

// ---- closing --------------------------------------------------------------

void TransferSession::ClosePort() {
    // The tick stops even when no port is open. configuredPort equals portInUse after both the
    // chosen open and the search.
    waiter_.StopTick();
    if (state_.portInUse == 0) return;
    Status(u"ポートクローズ", DecimalText(state_.configuredPort));
    Status(u"ポートクローズ", G_CommClose(state_.configuredPort) == -1 ? u"失敗" : u"成功");
    state_.portInUse = 0;
}

}  // namespace du21r
