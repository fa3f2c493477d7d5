// The transfer wizard window on the offscreen platform, run against
// du21r-devsim through the real serial layer on a pseudo-terminal: a write and
// a read through every page, Cancel on a silent device, a cable pulled in the
// middle, a port that cannot be used, and the main window's part in it.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <memory>

#include "common/scripted_prompt.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "core/startup.h"
#include "devsim_child.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "ui/link/frmSendData21.h"
#include "link/link_test_support.h"
#include "link/mdl_comm.h"
#include "link/port_paths.h"
#include "ui/link/transfer_entry_qt.h"
#include "link/transfer_log.h"
#include "link/wizard_texts.h"
#include "support/app_paths.h"

using namespace du21r;

// Each test runs with a fresh program folder, default settings on manual port 1, an empty status
// log and a visible plain QWidget as the main window. The hooks record what the wizard reports
// back to that window.
class FrmSendData21Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<test::ScriptedPrompt> prompt_;
    // The wizard is started over this window. The tests expect it hidden while the wizard runs and
    // visible again by the time a hook fires.
    std::unique_ptr<QWidget> main_;
    // Each entry is one hook call, prefixed with whether the main window was visible then, for
    // example "visible DataWrited".
    std::vector<std::string> calls_;

    // The wizard's texts use CRLF while label texts use "\n", so "a\r\nb" becomes "a\nb" before
    // the two are compared.
    static QString Q(const std::u16string& s) {
        return QString::fromStdU16String(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    template <typename T>
    static T* Child(QWidget* w, const char* name) {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // A label's text as the wizard's texts have it (without the word joiners
    // that keep bracketed button names on one line).
    static QString Text(QWidget* w, const char* name) {
        return Child<QLabel>(w, name)->text().remove(QChar(0x2060));
    }
    // The line must be followed by CRLF, so a shorter text does not match the start of a longer
    // line.
    static bool StatusHas(const std::u16string& line) {
        return ComuniStatusText().find(line + u"\r\n") != std::u16string::npos;
    }

    TransferHooks Hooks() {
        TransferHooks hooks;
        // DataReaded gets whether the read completed, recorded as "(done)" or "(failed)".
        hooks.DataReaded = [this](bool completed) {
            calls_.push_back(std::string(main_->isVisible() ? "visible " : "hidden ") +
                             (completed ? "DataReaded(done)" : "DataReaded(failed)"));
        };
        hooks.DataWrited = [this] {
            calls_.push_back(std::string(main_->isVisible() ? "visible " : "hidden ") + "DataWrited");
        };
        return hooks;
    }

    // Clears the recorded hook calls and starts the transfer with a validation callback that
    // reports no errors. The QPointer becomes null if the wizard is deleted before returning, so
    // callers can get null.
    frmSendData21* Start(bool readMode) {
        calls_.clear();
        QPointer<frmSendData21> w = StartTransfer(main_.get(), readMode, Hooks(), [] { return false; });
        // A wizard that cannot use its port closes as soon as it shows.
        if (w && !w->Wizard().CloseOnActivation()) (void)QTest::qWaitForWindowExposed(w);
        return w;
    }

    // Clicks Cancel as soon as the status shows `line`, while Next's handler
    // is still running the exchange.
    void CancelWhenStatusShows(frmSendData21* w, const std::u16string& line) {
        // The timer is a child of the wizard, so it is deleted with the wizard. It polls the
        // status log every 5 ms.
        auto* poll = new QTimer(w);
        QPointer<QPushButton> cancel = Child<QPushButton>(w, "cmdCancel");
        // The wizard is the connection's context, so the slot stops with the wizard. Holding
        // Cancel in a QPointer means a button that is already gone is never clicked.
        QObject::connect(poll, &QTimer::timeout, w, [poll, cancel, line] {
            if (!StatusHas(line) || !cancel) return;
            poll->stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        poll->start(5);
    }

    // Unplugs the cable after a transfer and closes the wizard from its closing page.
    void FinishAfterTransfer(frmSendData21* w, const test::DevsimChild& sim) {
        // The guard turns null when the wizard deletes itself after closing; the wait below relies
        // on that.
        QPointer<frmSendData21> guard(w);
        auto* next = Child<QPushButton>(w, "cmdNext");
        QCOMPARE(Text(w, "lblStepNumb"), QStringLiteral("STEP 3"));
        // While the cable is still attached, Next stays disabled even after the CTS lamp lights.
        QVERIFY(!next->isEnabled());
        QTRY_COMPARE(Child<QWidget>(w, "shpCts")->property("FillColor").toInt(), int(kCtsLampOn));
        QVERIFY(!next->isEnabled());
        // Only pulling the cable turns the lamp off and enables Next, which is what leads to the
        // closing page.
        sim.PullCable();
        QTRY_VERIFY(next->isEnabled());
        QCOMPARE(Child<QWidget>(w, "shpCts")->property("FillColor").toInt(), int(kCtsLampOff));
        // From the keyboard: the button that finishes has the focus on both pages.
        QCOMPARE(w->focusWidget(), next);
        // Space presses the focused Next button, which moves the wizard to its closing page.
        QTest::keyClick(w->focusWidget(), Qt::Key_Space);
        QCOMPARE(Text(w, "lblStepNumb"), QStringLiteral("転送終了後の確認"));
        QCOMPARE(Text(w, "lblStepMsg"), Q(WizardClosingMessage(w->M_IsReadMode())));
        auto* cancel = Child<QPushButton>(w, "cmdCancel");
        QCOMPARE(cancel->text(), QStringLiteral("閉じる"));
        QVERIFY(next->isHidden());
        QVERIFY(Child<QWidget>(w, "pctProgress")->isHidden());
        QCOMPARE(w->focusWidget(), cancel);
        QVERIFY(cancel->isDefault());
        // Return presses the default Close button, which closes and deletes the wizard; QTRY polls
        // until the guard is null.
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(main_->isVisible());
    }

private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        prompt_ = std::make_unique<test::ScriptedPrompt>();
        // Makes the temporary folder the program folder for this test.
        test::UseAsProgramFolder(*dir_);
        ResetSettings(Settings);
        SetComAuto(false);
        SetComPort(1);
        // Clears the status log so StatusHas sees only this test's lines.
        clearComuniStatus();
        calls_.clear();
        main_ = std::make_unique<QWidget>();
        main_->setWindowTitle(QStringLiteral("main"));
        main_->show();
    }
    // Cleanup also unloads the hidden window and removes the port path overrides, so a later
    // test's COM1 is not redirected to a simulator that is gone.
    void cleanup() {
        main_.reset();
        UnloadDontShow();
        ClearCommPathOverrides();
        prompt_.reset();
        SetProgramFolder("");
        dir_.reset();
    }

    // One simulator serves both passes: full settings are written, Settings is reset, and reading
    // must bring back the written fields.
    void writeThenReadThroughEveryPage() {
        test::DevsimChild sim(dir_->File("sentovarin"), {});
        QVERIFY(sim.Ready());
        // COM1 is redirected to the simulator's pseudo-terminal link, so the real serial layer
        // talks to it.
        SetCommPathOverride(1, sim.Link());
        const DeviceSettings written = test::FullSettings();
        Settings = written;

        frmSendData21* w = Start(false);
        QVERIFY(w != nullptr);
        // Starting the wizard hides the main window.
        QVERIFY(!main_->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("設定内容の転送"));
        QCOMPARE(Text(w, "lblMainMsg"), Q(WizardMainMessage(kTypeA, false)));
        QCOMPARE(Text(w, "lblStepNumb"), QStringLiteral("STEP 1"));
        QCOMPARE(Text(w, "lblStepMsg"), Q(WizardStep1Message()));
        QVERIFY(!Child<QLabel>(w, "imgPctView")->pixmap().isNull());
        QVERIFY(Child<QWidget>(w, "pctProgress")->isHidden());
        QCOMPARE(Child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("ｷｬﾝｾﾙ"));

        // The exchange runs inside Next's click handler, so when the click returns the wizard is
        // already on its result page with the progress bar at 100.
        QTest::mouseClick(Child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QCOMPARE(Text(w, "lblStepMsg"), Q(WizardStep3Message()));
        QCOMPARE(Child<QProgressBar>(w, "prgCommStep")->value(), 100);
        QVERIFY(!Child<QWidget>(w, "pctProgress")->isHidden());
        QCOMPARE(Child<QWidget>(w, "pctBottomMsg")->property("text").toString(),
                 QStringLiteral("設定内容の転送が終了しました。"));
        QVERIFY(StatusHas(u"照合：正常"));
        QVERIFY(prompt_->boxes.empty());
        FinishAfterTransfer(w, sim);
        // The write hook fires once, and only after the closing page is left, by which time the
        // main window is visible again.
        QCOMPARE(calls_, (std::vector<std::string>{"visible DataWrited"}));
        QVERIFY(StatusHas(u"ポートクローズ：1"));
        QVERIFY(StatusHas(u"ポートクローズ：成功"));
        // After the port is closed, the handle slot for port 1 is back to -1.
        QCOMPARE(G_CommHandle[1], -1);

        // Resetting before the read means the field comparisons below prove the values came from
        // the device.
        ResetSettings(Settings);
        w = Start(true);
        QVERIFY(w != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("設定内容を読み込む"));
        QTest::mouseClick(Child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QVERIFY(Settings.TelType == written.TelType);
        QVERIFY(Settings.TelNum == written.TelNum);
        QVERIFY(Settings.CenterNumber == written.CenterNumber);
        QVERIFY(Settings.ContactMessage == written.ContactMessage);
        QVERIFY(Settings.Password == written.Password);
        QVERIFY(!StatusHas(u"機種：Ａタイプ"));
        FinishAfterTransfer(w, sim);
        QCOMPARE(calls_, (std::vector<std::string>{"visible DataReaded(done)"}));
    }

    void bracketedButtonNamesStayWhole() {
        frmSendData21* w = Start(false);
        QVERIFY(w != nullptr);
        // Lay the shown texts out at many widths: no line may end inside "[...]".
        for (const char* name : {"lblMainMsg", "lblStepMsg"}) {
            auto* label = Child<QLabel>(w, name);
            const QString shown = label->text();
            QVERIFY(shown.contains(QLatin1Char('[')));
            // Widths run from 120 to 640 in steps of 3. For each laid-out line, end is the index
            // just past its last character. A line fails when it does not end the paragraph and
            // the last '[' before end has no ']' after it. For example, "press [Next] now" broken
            // after "[Ne" fails.
            for (int width = 120; width <= 640; width += 3) {
                for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
                    QTextLayout layout(paragraph, label->font());
                    QTextOption option;
                    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                    layout.setTextOption(option);
                    layout.beginLayout();
                    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                        line.setLineWidth(width);
                        const int end = line.textStart() + line.textLength();
                        // Searching backwards from end - 1 looks only at text up to the line's
                        // last character.
                        const int open = paragraph.lastIndexOf(QLatin1Char('['), end - 1);
                        const int close = paragraph.lastIndexOf(QLatin1Char(']'), end - 1);
                        QVERIFY2(end >= paragraph.size() || open < 0 || close > open,
                                 qPrintable(QStringLiteral("%1 at %2: %3").arg(name).arg(width).arg(paragraph.left(end))));
                    }
                    layout.endLayout();
                }
            }
        }
        w->close();
    }

    // The simulator is started so that it never answers the model code, and Cancel is pressed as
    // soon as the status shows the waiting line. The write pass still reports DataWrited, while
    // the read pass reports a failed read.
    void cancelOnASilentDevice() {
        test::DevsimChild sim(dir_->File("sentovarin"), {"--no-model-code"});
        QVERIFY(sim.Ready());
        SetCommPathOverride(1, sim.Link());
        for (bool readMode : {false, true}) {
            QPointer<frmSendData21> w = Start(readMode);
            QVERIFY(w);
            CancelWhenStatusShows(w, u"受信：機種ｺｰﾄﾞ待ち");
            QTest::mouseClick(Child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
            // Cancel closes and deletes the wizard, and the port is closed with no message box.
            QTRY_VERIFY(w.isNull());
            QVERIFY(main_->isVisible());
            QCOMPARE(calls_,
                     (std::vector<std::string>{readMode ? "visible DataReaded(failed)" : "visible DataWrited"}));
            QVERIFY(StatusHas(u"ポートクローズ：成功"));
            QVERIFY(prompt_->boxes.empty());
            QCOMPARE(G_CommHandle[1], -1);
        }
    }

    void cablePulledDuringTheTransfer() {
        test::DevsimChild sim(dir_->File("sentovarin"), {"--cable-drop-at", "5"});
        QVERIFY(sim.Ready());
        SetCommPathOverride(1, sim.Link());
        Settings = test::FullSettings();
        QPointer<frmSendData21> w = Start(false);
        auto* next = Child<QPushButton>(w, "cmdNext");
        QTest::mouseClick(next, Qt::LeftButton);
        // The failure is shown on STEP 2, with Next disabled, the CTS lamp off and no message box,
        // so Cancel is the only way out. The write hook still fires once.
        QCOMPARE(Text(w, "lblStepNumb"), QStringLiteral("STEP 2"));
        QCOMPARE(Text(w, "lblStepMsg"), Q(WizardFailureMessage()));
        auto* bottom = Child<QWidget>(w, "pctBottomMsg");
        QCOMPARE(bottom->property("text").toString(), Q(WizardFailureBottom()));
        QCOMPARE(bottom->property("ForeColor").toInt(), 255);
        QVERIFY(!next->isEnabled());
        QVERIFY(prompt_->boxes.empty());
        QCOMPARE(Child<QWidget>(w, "shpCts")->property("FillColor").toInt(), int(kCtsLampOff));
        QTest::mouseClick(Child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(calls_, (std::vector<std::string>{"visible DataWrited"}));
    }

    // The port path names a file that does not exist. The wizard shows, closes itself at once and
    // raises exactly one message box with the port error text. The write hook still runs.
    void unusablePortClosesTheWizardAtOnce() {
        SetCommPathOverride(1, dir_->File("no-such-port"));
        QPointer<frmSendData21> w = Start(false);
        QVERIFY(w);
        QTRY_VERIFY(w.isNull());
        QVERIFY(main_->isVisible());
        QCOMPARE(calls_, (std::vector<std::string>{"visible DataWrited"}));
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QCOMPARE(prompt_->boxes[0].title, std::u16string(u"ポートオープンエラー"));
        QCOMPARE(prompt_->boxes[0].text, WizardPortBusyMessage());
    }

    void validationErrorsKeepTheWizardClosed() {
        // A validation callback that reports errors makes StartTransfer return null without hiding
        // the main window or calling any hook.
        QCOMPARE(StartTransfer(main_.get(), false, Hooks(), [] { return true; }), nullptr);
        QVERIFY(main_->isVisible());
        QVERIFY(calls_.empty());
    }

    // Ctrl+Shift+D on the wizard shows the hidden window. Closing the read wizard without a
    // transfer then reports a failed read.
    void ctrlShiftDShowsTheHiddenWindow() {
        SetComAuto(true);
        QPointer<frmSendData21> w = Start(true);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(DontShowIfLoaded() != nullptr && DontShowIfLoaded()->isVisible());
        w->close();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(calls_, (std::vector<std::string>{"visible DataReaded(failed)"}));
    }
};

QTEST_MAIN(FrmSendData21Test)
#include "frmSendData21_test.moc"
