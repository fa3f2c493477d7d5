// Random device replies to the transfer exchange, through the in-process
// simulated device: the model code, the version line, blocks, acknowledgements
// and any garbage in between, cut short anywhere. Every transfer must end (by
// its own failure, CTS loss or cancel) with the port closed and nothing read or
// written outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/device_settings.h"
#include "fuzz_scratch.h"
#include "sim/device_sim.h"
#include "link/mdl_comm.h"
#include "sim/sim_serial.h"
#include "link/transfer_log.h"
#include "link/transfer_protocol.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"

namespace {

using namespace du21r;

class SilentPrompt : public UserPrompt {
public:
    PromptAnswer Ask(PromptIcon, PromptButtons, const std::u16string&, const std::u16string&) override {
        return PromptAnswer::OK;
    }
    std::optional<std::string> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
};

class NullHost : public TransferHost {
public:
    void ShowBottomMessage(const std::u16string&, int32_t) override {}
    void ShowProgressArea() override {}
    void SetProgress(int percent) override {
        if (percent < 0 || percent > 100) std::abort();
    }
};

// Hands out the fuzz input piece by piece: a length byte, then that many bytes.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Next(std::vector<uint8_t>& out) {
        if (pos_ >= size_) return false;
        size_t n = data_[pos_++];
        // Lengths near a block's size are the interesting ones.
        if (n >= 200) n = 32 + (n - 200) % 8 - 4;
        n = std::min(n, size_ - pos_);
        out.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentPrompt prompt;
    SetCurrentPrompt(&prompt);
    SetProgramFolder(fuzz::ScratchFolder());

    Script script(data, size);
    uint8_t flags = script.Byte();
    CurrentType = (flags & 1) ? kTypeD : kTypeA;
    ResetSettings(Settings);
    Settings.TelType[1] = kTelVoice;
    Settings.TelNum[1] = u"0312345678";

    // The model code (any bytes at all) goes out once the port is set up.
    DeviceSim device;
    std::vector<uint8_t> model;
    script.Next(model);
    device.MutableConfig().modelCode.assign(model.begin(), model.end());
    device.replyHook = [&](const std::string&, std::vector<uint8_t>& reply) { return script.Next(reply); };

    SimSerialBackend backend;
    backend.Attach(1, &device);
    if (flags & 4) backend.Attach(3, &device);
    SetSerialBackend(&backend);

    TransferState state;
    state.configuredPort = 1;
    state.M_IsReadMode = (flags & 2) != 0;
    state.autoPort = (flags & 4) != 0;
    SimWaiter waiter;
    const int pullAt = (flags >> 4) ? (flags >> 4) : -1;
    waiter.onWait = [&](int n) {
        if (n == pullAt) device.PullCable();
        // Replies that never complete leave the exchange waiting: the user cancels.
        if (n > 64) state.cancel = true;
    };
    NullHost host;
    {
        TransferSession session(state, waiter, host);
        session.ConnectAndTransfer();
        session.ClosePort();
    }
    for (int16_t p = 0; p < kCommPortCount; ++p)
        if (G_CommHandle[p] != 0 && G_CommHandle[p] != -1) std::abort();
    SetSerialBackend(nullptr);
    SetCurrentPrompt(nullptr);
    return 0;
}
