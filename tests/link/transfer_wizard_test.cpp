// The transfer wizard's pages, tick, Cancel and closing against the in-process
// simulated device, with a view that records what the window would show.
#include "link/transfer_wizard.h"

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "core/startup.h"
#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "link/wizard_texts.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Stands in for the window: it stores the last value of each call, so a test can read what the
// page shows.
class RecordingView : public WizardView {
public:
    void SetCaption(const std::u16string& text) override { caption = text; }
    void SetMainMessage(const std::u16string& text) override { mainMsg = text; }
    void SetStepNumber(const std::u16string& text) override { stepNumb = text; }
    void SetStepMessage(const std::u16string& text) override { stepMsg = text; }
    bool LoadPicture(const std::string& path) override {
        // An empty file stands for one that is not a picture.
        if (TempDir::ReadBytes(path).empty()) return false;
        picture = path;
        return true;
    }
    void SetNextEnabled(bool enabled) override { nextEnabled = enabled; }
    void SetNextVisible(bool visible) override { nextVisible = visible; }
    void SetCancelCaption(const std::u16string& text) override { cancelCaption = text; }
    void ShowProgressArea(bool visible) override { progressVisible = visible; }
    void SetProgress(int percent) override { progress = percent; }
    void DrawBottomMessage(const std::u16string& text, int32_t colour) override {
        bottom = text;
        bottomColour = colour;
    }
    void SetCtsLamp(int32_t colour) override { lamp = colour; }
    // As the window does: ask the wizard, then close.
    void CloseWindow() override {
        ++closeRequests;
        // QueryClose may refuse, as it does while an exchange runs; the request is then only
        // counted.
        if (wizard->QueryClose()) {
            wizard->Unload();
            closed = true;
        }
    }

    TransferWizard* wizard = nullptr;
    std::u16string caption, mainMsg, stepNumb, stepMsg, cancelCaption, bottom;
    std::string picture;
    // progressVisible starts true, so a test can see the wizard hide the progress area.
    bool nextEnabled = false, nextVisible = false, progressVisible = true, closed = false;
    int progress = -1, closeRequests = 0;
    int32_t bottomColour = -1, lamp = -1;
};

// Keeps the order of the owner callbacks: the main window shown, then the read or write report.
class RecordingOwner : public TransferOwner {
public:
    void ShowMainWindow() override { calls.push_back("show"); }
    void DataReaded(bool completed) override { calls.push_back(completed ? "DataReaded(done)" : "DataReaded(failed)"); }
    void DataWrited() override { calls.push_back("DataWrited"); }
    std::vector<std::string> calls;
};

class TransferWizardTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Copies the pictures for steps 1 to 3 from the source data into the temp dir, where
        // StepPicturePath finds them.
        for (int n = 1; n <= 3; ++n) {
            const std::string name = kStepPictureNames[static_cast<size_t>(n)];
            TempDir::WriteBytes(dir_.File(name), TempDir::ReadBytes(std::string(DU21R_SOURCE_DATA_DIR) + "/" + name));
        }
        // The wizard uses port 1 without automatic detection, and the simulated device waits
        // there.
        ASSERT_TRUE(SetComAuto(false));
        ASSERT_TRUE(SetComPort(1));
        backend_.Attach(1, &device_);
        SetSerialBackend(&backend_);
    }

    // A wizard loaded for one mode, with a wait limit so a test never hangs.
    TransferWizard& Open(bool readMode) {
        // The old wizard goes first: its session unhooks itself from the waiter.
        wizard_.reset();
        wizard_ = std::make_unique<TransferWizard>(view_, waiter_, owner_, readMode);
        view_.wizard = wizard_.get();
        // The limit counts from the waits already made, since one waiter serves every wizard a
        // test opens.
        const int limit = waiter_.Waits() + 1000;
        waiter_.onWait = [this, limit](int n) {
            if (n > limit) wizard_->Cancel();
        };
        wizard_->Load();
        return *wizard_;
    }

    RecordingView view_;
    RecordingOwner owner_;
    DeviceSim device_;
    SimSerialBackend backend_;
    SimWaiter waiter_;
    std::unique_ptr<TransferWizard> wizard_;
};

TEST_F(TransferWizardTest, WriteWalksThroughEveryPage) {
    Settings = FullSettings();
    TransferWizard& w = Open(false);
    EXPECT_EQ(view_.caption, u"設定内容の転送");
    EXPECT_EQ(view_.mainMsg,
              u"Sentovarin 21NA に設定内容を転送します。画面の指示に従って作業をしてください。\r\n"
              u"作業を中止するときは [ｷｬﾝｾﾙ] ボタンをクリックしてください。");
    EXPECT_EQ(view_.stepNumb, u"STEP 1");
    EXPECT_EQ(view_.stepMsg, WizardStep1Message());
    EXPECT_EQ(view_.picture, StepPicturePath(1));
    EXPECT_TRUE(view_.nextEnabled);
    EXPECT_FALSE(view_.progressVisible);
    EXPECT_EQ(view_.cancelCaption, u"ｷｬﾝｾﾙ");
    // The chosen port could be opened, so the window stays.
    EXPECT_FALSE(w.CloseOnActivation());

    // Next runs the whole exchange before it returns, then shows step 3.
    w.Next();
    EXPECT_EQ(w.Result(), 0);
    EXPECT_EQ(view_.stepNumb, u"STEP 3");
    EXPECT_EQ(view_.stepMsg,
              u"設定内容の転送が終了しました。\r\n本体の電源スイッチ(POWER)と設定スイッチ(WRITE)をOFFにして下さい。\r\n"
              u"次に、本体から通信ケーブルを抜いてから[次へ]をクリックして下さい。");
    EXPECT_EQ(view_.picture, StepPicturePath(3));
    EXPECT_TRUE(view_.progressVisible);
    EXPECT_EQ(view_.progress, 100);
    EXPECT_EQ(view_.bottom, u"設定内容の転送が終了しました。");
    EXPECT_EQ(w.State().step, 3);

    // Next waits for the cable to come out.
    EXPECT_FALSE(view_.nextEnabled);
    w.Tick();
    EXPECT_FALSE(view_.nextEnabled);
    // Each tick samples CTS into the lamp; Next turns on only once the cable is out.
    EXPECT_EQ(view_.lamp, kCtsLampOn);
    device_.PullCable();
    w.Tick();
    EXPECT_EQ(view_.lamp, kCtsLampOff);
    EXPECT_TRUE(view_.nextEnabled);

    w.Next();
    EXPECT_EQ(view_.stepNumb, u"転送終了後の確認");
    EXPECT_EQ(view_.stepMsg,
              u"設定は正常に終了しました。\r\n設定された内容を実際に動作させて、確認した後でご利用下さい。\r\n"
              u"また、本体の取り付けは取扱説明書をご覧下さい。\r\n[閉じる]ボタンをクリックすると設定画面に戻ります。");
    EXPECT_EQ(view_.cancelCaption, u"閉じる");
    EXPECT_FALSE(view_.nextVisible);
    EXPECT_FALSE(view_.progressVisible);
    EXPECT_EQ(view_.bottom, u"");
    EXPECT_EQ(w.State().step, 2);
    w.Tick();  // the closing page is step 2: the tick leaves Next alone
    EXPECT_TRUE(owner_.calls.empty());

    w.Cancel();  // "閉じる"
    EXPECT_TRUE(view_.closed);
    // Closing gives the main window back and reports the write; the port is closed last.
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", "DataWrited"}));
    const std::vector<std::string> lines = TransferLogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "ポートクローズ：1");
    EXPECT_EQ(lines.back(), "ポートクローズ：成功");
    EXPECT_EQ(G_CommHandle[1], -1);
}

TEST_F(TransferWizardTest, ReadAfterWriteGivesBackTheSettingsAndMarksTheReadDone) {
    const DeviceSettings written = FullSettings(1);
    Settings = written;
    // A write first, then Cancel to close, so the device holds these settings.
    Open(false).Next();
    ASSERT_EQ(wizard_->Result(), 0);
    wizard_->Cancel();

    ResetSettings(Settings);
    owner_.calls.clear();
    TransferWizard& w = Open(true);
    EXPECT_EQ(view_.caption, u"設定内容を読み込む");
    EXPECT_EQ(view_.mainMsg.rfind(u"Sentovarin 21NA から設定内容を転送します。画面の指示に従って作業をしてください。\r\n", 0), 0u);
    w.Next();
    ASSERT_EQ(w.Result(), 0);
    EXPECT_EQ(Settings.TelNum, written.TelNum);
    EXPECT_EQ(Settings.ContactMessage[1], written.ContactMessage[1]);
    EXPECT_EQ(Settings.Password, written.Password);
    // A read logs no model line, unlike the write.
    EXPECT_EQ(LogCount("機種："), 0);
    device_.PullCable();
    w.Tick();
    w.Next();
    EXPECT_EQ(view_.stepMsg, u"転送は正常に終了しました。\r\n[閉じる]ボタンをクリックすると設定画面に戻ります。");
    w.Cancel();
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", "DataReaded(done)"}));
}

TEST_F(TransferWizardTest, CancelDuringTheExchangeClosesThePortAndGivesTheMainWindowBack) {
    for (bool readMode : {false, true}) {
        DeviceSim silent;
        silent.MutableConfig().modelCode.clear();
        backend_.Attach(1, &silent);
        owner_.calls.clear();
        view_ = RecordingView{};
        prompt_.boxes.clear();
        TransferWizard& w = Open(readMode);
        const int cancelAt = waiter_.Waits() + 5;
        // Cancel at the fifth wait of the exchange, which is waiting for a model code that never
        // comes.
        waiter_.onWait = [this, cancelAt](int n) {
            if (n == cancelAt) wizard_->Cancel();
        };
        w.Next();
        EXPECT_EQ(w.Result(), -1);
        EXPECT_TRUE(view_.closed);
        EXPECT_EQ(view_.closeRequests, 2) << "refused while the exchange ran, done after it";
        // No failure page and no message after a cancel.
        EXPECT_EQ(view_.stepMsg, WizardStep2Message());
        EXPECT_EQ(view_.bottom, u"本体の電源スイッチ(POWER)をONにして下さい。");
        EXPECT_TRUE(prompt_.boxes.empty());
        EXPECT_TRUE(LogHas("ポートクローズ：1"));
        EXPECT_TRUE(LogHas("ポートクローズ：成功"));
        EXPECT_EQ(G_CommHandle[1], -1);
        // The owner hears of a failed read, and hears of a write whatever its outcome.
        const char* callback = readMode ? "DataReaded(failed)" : "DataWrited";
        EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", callback}));
    }
}

TEST_F(TransferWizardTest, FailedTransfersShowTheFailurePage) {
    struct Case {
        const char* name;
        void (*setUp)(DeviceSim&);
    } cases[] = {
        {"cable pulled at block 3", [](DeviceSim& d) { d.MutableConfig().faults.cableDropAtBlock = 3; }},
        {"version 2.99", [](DeviceSim& d) { d.MutableConfig().versionLine = "299/300"; }},
        {"verify error", [](DeviceSim& d) { d.MutableConfig().faults.verifyErrorAtBlock = 1; }},
        {"no CTS", [](DeviceSim& d) { d.PullCable(); }},
    };
    for (const auto& c : cases) {
        DeviceSim device;
        c.setUp(device);
        backend_.Attach(1, &device);
        owner_.calls.clear();
        view_ = RecordingView{};
        Settings = FullSettings();
        TransferWizard& w = Open(false);
        w.Next();
        EXPECT_NE(w.Result(), 0) << c.name;
        EXPECT_EQ(view_.stepNumb, u"STEP 2") << c.name;
        EXPECT_EQ(view_.stepMsg,
                  u"設定内容の転送が失敗しました。\r\n[ｷｬﾝｾﾙ]ボタンをクリックしてウィンドウを閉じて下さい。")
            << c.name;
        EXPECT_EQ(view_.bottom, u"通信ケーブル、通信ポート番号、ＡＣアダプターを確認して下さい。") << c.name;
        EXPECT_EQ(view_.bottomColour, 255) << c.name;
        EXPECT_FALSE(view_.nextEnabled) << c.name;
        // Even a pulled cable leaves Next off: the failure page is not step 3.
        device.PullCable();
        w.Tick();
        EXPECT_FALSE(view_.nextEnabled) << c.name;
        EXPECT_FALSE(view_.closed) << c.name;
        w.Cancel();
        EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", "DataWrited"})) << c.name;
    }
}

TEST_F(TransferWizardTest, DamagedReadKeepsTheSettingsAndIsNotReportedAsDone) {
    Settings = FullSettings();
    Open(false).Next();
    ASSERT_EQ(wizard_->Result(), 0);
    wizard_->Cancel();
    device_.External()[2] = 4;  // a message pointer into the header
    device_.External()[3] = 0;

    Settings = FullSettings(2);
    const DeviceSettings before = Settings;
    owner_.calls.clear();
    // Reading the damaged image fails and keeps the settings, and the owner is told the read
    // failed.
    Open(true).Next();
    EXPECT_EQ(wizard_->Result(), -1);
    EXPECT_TRUE(Settings == before);
    EXPECT_EQ(view_.stepMsg, WizardFailureMessage());
    wizard_->Cancel();
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", "DataReaded(failed)"}));
}

TEST_F(TransferWizardTest, ChosenPortUnusableAtLoadClosesTheWindowAtOnce) {
    backend_.SetBusy(1, true);
    // Port 1 is busy when the wizard loads. One information box appears, and the wizard marks
    // itself to close when shown, with cancel already set.
    TransferWizard& w = Open(false);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].title, u"ポートオープンエラー");
    EXPECT_EQ(prompt_.boxes[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompt_.boxes[0].text, WizardPortBusyMessage());
    EXPECT_TRUE(w.CloseOnActivation());
    EXPECT_TRUE(w.State().cancel);
    EXPECT_EQ(view_.stepNumb, u"STEP 1");  // the page is built; the window closes when it shows

    // Closing is allowed at once, and the owner gets the usual two calls.
    view_.CloseWindow();
    EXPECT_TRUE(view_.closed);
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", "DataWrited"}));
    EXPECT_EQ(LogCount("ポートクローズ"), 0) << "no port was in use";

    // With automatic detection the chosen port is not checked.
    ASSERT_TRUE(SetComAuto(true));
    prompt_.boxes.clear();
    EXPECT_FALSE(Open(false).CloseOnActivation());
    EXPECT_TRUE(prompt_.boxes.empty());
}

TEST_F(TransferWizardTest, ChosenPortLostBeforeStep2ClosesTheWindowAfterTheOpening) {
    TransferWizard& w = Open(false);
    // The port goes busy after loading, so the session's open fails and the window closes from
    // inside Next.
    backend_.SetBusy(1, true);
    w.Next();
    EXPECT_EQ(w.Result(), -1);
    EXPECT_TRUE(view_.closed);
    EXPECT_EQ(view_.stepMsg, WizardStep2Message()) << "no failure page for a window the opening closed";
    EXPECT_TRUE(LogHas("結果：失敗"));
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"show", "DataWrited"}));
}

TEST_F(TransferWizardTest, MissingOrBrokenPictures) {
    // Step 1 without its picture: reported, the page goes on.
    std::remove(StepPicturePath(1).c_str());
    TransferWizard& w = Open(false);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    EXPECT_EQ(prompt_.boxes[0].icon, PromptIcon::Exclamation);
    // The box carries error 53 and the form name, and the page still builds with Next enabled.
    EXPECT_NE(prompt_.boxes[0].text.find(u"53:ファイルが見つかりません。("), std::u16string::npos);
    EXPECT_NE(prompt_.boxes[0].text.find(u")frmSendData21.("), std::u16string::npos);
    EXPECT_EQ(view_.stepMsg, WizardStep1Message());
    EXPECT_TRUE(view_.nextEnabled);

    // Step 2 with a file that is no picture: reported, and STEP 2 fails before
    // the port is touched.
    TempDir::WriteBytes(StepPicturePath(2), "");
    prompt_.boxes.clear();
    w.Next();
    EXPECT_EQ(w.Result(), -1);
    ASSERT_EQ(prompt_.boxes.size(), 1u);
    // An empty file counts as a broken picture: error 481, and the failure page appears before the
    // port is ever opened.
    EXPECT_NE(prompt_.boxes[0].text.find(u"481:ピクチャが不正です。("), std::u16string::npos);
    EXPECT_EQ(view_.stepMsg, WizardFailureMessage());
    EXPECT_EQ(LogCount("ポートオープン"), 0);
    EXPECT_EQ(backend_.OpenCount(1), 0);
}

TEST_F(TransferWizardTest, MissingStep3PictureDoesNotTurnADoneTransferIntoAFailure) {
    Settings = FullSettings();
    // Without the step 3 picture only the box is added: the transfer still counts as done, and the
    // page is step 3.
    std::remove(StepPicturePath(3).c_str());
    TransferWizard& w = Open(false);
    w.Next();
    EXPECT_EQ(w.Result(), 0);
    EXPECT_EQ(view_.stepNumb, u"STEP 3");
    EXPECT_EQ(w.State().step, 3);
    EXPECT_EQ(prompt_.boxes.size(), 1u);
}

TEST_F(TransferWizardTest, WriteOpensOnlyWithoutErrorsUnlessIgnoreErrorsIsSet) {
    int validations = 0;
    // The validators count their calls and report errors by returning true.
    auto clean = [&] {
        ++validations;
        return false;
    };
    auto faulty = [&] {
        ++validations;
        return true;
    };
    // A read opens without calling the validator; a write opens only when the validator finds no
    // errors.
    EXPECT_TRUE(MayOpenTransferWizard(true, faulty));
    EXPECT_EQ(validations, 0) << "a read is never validated";
    EXPECT_TRUE(MayOpenTransferWizard(false, clean));
    EXPECT_FALSE(MayOpenTransferWizard(false, faulty));
    EXPECT_EQ(validations, 2);

    // A hand-written "IgnoreErrors" lets the write start; the list is still shown.
    TempDir::WriteBytes(dir_.File("DU21R.CFG"), Sjis("[SV21設定]\r\nCOM自動=False\r\nIgnoreErrors=True\r\n"));
    // IgnoreErrors is read from the DU21R.CFG just written in the temp dir.
    ASSERT_TRUE(GetIgnoreErrors());
    EXPECT_TRUE(MayOpenTransferWizard(false, faulty));
    EXPECT_EQ(validations, 3);
}

TEST_F(TransferWizardTest, TicksAfterCancelChangeNothing) {
    Settings = FullSettings();
    TransferWizard& w = Open(false);
    w.Next();
    ASSERT_EQ(w.State().step, 3);
    // Cancel is set directly on the state after the transfer reached step 3.
    w.MutableState().cancel = true;
    const int16_t ticks = w.State().tickCounter;
    device_.PullCable();
    // The tick after cancel changes nothing: the counter, Next and the lamp stay as they were,
    // even with the cable out.
    w.Tick();
    EXPECT_EQ(w.State().tickCounter, ticks);
    EXPECT_FALSE(view_.nextEnabled);
    EXPECT_EQ(view_.lamp, kCtsLampOn);
}

}  // namespace
}  // namespace du21r::test
