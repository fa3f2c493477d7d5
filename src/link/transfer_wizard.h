// The transfer wizard frmSendData21 as plain logic: its pages (STEP 1, STEP 2
// with the exchange, STEP 3, the failure page and the closing page), the 100 ms
// tick's CTS lamp, Cancel, and the closing that gives the main window back. A
// window binds to it through WizardView and hands it a Waiter; tests drive it
// with a recording view and the simulated device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/device_backup.h"
#include "link/transfer_history.h"
#include "link/transfer_protocol.h"
#include "link/waiter.h"

namespace du21r {

// The controls of the wizard window.
class WizardView {
public:
    virtual ~WizardView() = default;
    virtual void SetCaption(const std::u16string& text) = 0;
    virtual void SetMainMessage(const std::u16string& text) = 0;   // lblMainMsg
    virtual void SetStepNumber(const std::u16string& text) = 0;    // lblStepNumb
    virtual void SetStepMessage(const std::u16string& text) = 0;   // lblStepMsg
    // imgPctView: loads the picture file; false when it is not a picture.
    virtual bool LoadPicture(const std::string& path) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;                 // cmdNext
    virtual void SetNextVisible(bool visible) = 0;
    virtual void SetCancelCaption(const std::u16string& text) = 0; // cmdCancel
    virtual void ShowProgressArea(bool visible) = 0;               // pctProgress
    virtual void SetProgress(int percent) = 0;                     // prgCommStep
    // pctBottomMsg: clears the area and, when `text` is not empty, prints it
    // in `colour` (0 black, 255 red).
    virtual void DrawBottomMessage(const std::u16string& text, int32_t colour) = 0;
    virtual void SetCtsLamp(int32_t colour) = 0;                   // shpCts
    // Repaints at once, so the page shows before a long exchange starts.
    virtual void Repaint() {}
    // Asks the window to close; it answers through QueryClose and Unload.
    virtual void CloseWindow() = 0;
};

// What the wizard tells the main window when it closes.
class TransferOwner {
public:
    virtual ~TransferOwner() = default;
    virtual void ShowMainWindow() = 0;
    // After a read. `completed` is true when the read ended well, so the main
    // window's settings are what the device holds; otherwise (failure, cancel)
    // the settings were left as they were and only the fields need refreshing.
    virtual void DataReaded(bool completed) = 0;
    // After a write, whatever its outcome.
    virtual void DataWrited() = 0;
};

// The main-window rule for opening the wizard: a read opens it at once; a write
// runs `validateSettings` (true when it found errors, after listing them) and
// opens it when there were none or when the preference "IgnoreErrors" is set.
bool MayOpenTransferWizard(bool readMode, const std::function<bool()>& validateSettings);

class TransferWizard : private TransferHost {
public:
    TransferWizard(WizardView& view, Waiter& waiter, TransferOwner& owner, bool readMode);
    ~TransferWizard() override;
    TransferWizard(const TransferWizard&) = delete;
    TransferWizard& operator=(const TransferWizard&) = delete;

    // Window load: the port preferences, the check of a chosen port, the
    // caption and STEP 1. When the chosen port cannot be used the user is told
    // and the cancel flag is set: the window then closes as soon as it shows.
    void Load();
    bool CloseOnActivation() const { return closeOnActivation_; }

    // cmdNext: STEP 1 runs STEP 2 and the exchange; STEP 3 shows the closing page.
    void Next();
    // cmdCancel: sets the cancel flag and closes the window.
    void Cancel();

    // The window is asked to close (Cancel, 閉じる, its frame). The cancel flag
    // is set, so a running exchange ends at its next wait; while it runs the
    // window stays and closes once the exchange has returned. True when the
    // window may close now (then Unload follows).
    bool QueryClose();
    // Closing: stops the tick, closes the port with its status lines, shows the
    // main window and calls DataReaded or DataWrited. Runs once.
    void Unload();

    // The 100 ms tick (the Waiter delivers it while the tick runs).
    void Tick() { session_->OnTick(); }

    bool Running() const { return running_; }
    bool ReadMode() const { return state_.M_IsReadMode; }
    const TransferState& State() const { return state_; }
    TransferState& MutableState() { return state_; }
    // Result of the last exchange; 0 done, 1 version refused, -1 otherwise.
    int16_t Result() const { return result_; }

    // A write keeps the device's previous settings (a backup; when it cannot
    // be saved the user is asked whether to write without it). Other hooks
    // (a restore) replace that; nullptr goes back to it.
    void SetWriteHooks(WriteHooks* hooks);
    const TransferSession& Session() const { return *session_; }
    const DeviceBackupKeeper& BackupKeeper() const { return keeper_; }
    // Every exchange the wizard runs is recorded in the transfer history.
    TransferJournal& Journal() { return journal_; }
    // Called right after the exchange with its result, before the next page
    // shows (a verify compares and shows its result here).
    std::function<void(int16_t result)> afterExchange;

private:
    // TransferHost.
    void ShowBottomMessage(const std::u16string& text, int32_t colour) override;
    void ShowProgressArea() override;
    void SetProgress(int percent) override { view_.SetProgress(percent); }
    void CloseWindow() override;
    void AfterTick() override;

    void ShowStep1();
    int16_t RunStep2();
    void ShowStep3();
    void ShowFailurePage();
    void ShowClosingPage();
    // Loads StepN.bmp; a missing or unreadable picture is reported (source
    // "frmSendData21.") and false is returned.
    bool ShowPicture(int n);

    WizardView& view_;
    Waiter& waiter_;
    TransferOwner& owner_;
    TransferState state_;
    std::unique_ptr<TransferSession> session_;
    DeviceBackupKeeper keeper_;
    WriteHooks* hooks_ = nullptr;
    TransferJournal journal_;
    bool running_ = false;
    bool closePending_ = false;
    bool closeOnActivation_ = false;
    bool unloaded_ = false;
    int16_t result_ = -1;
};

}  // namespace du21r
