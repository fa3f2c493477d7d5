// The port selection window on the offscreen platform, over simulated ports:
// its captions, which ports can be chosen, the automatic-mode display rule,
// and what OK and Cancel store.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "sim/device_sim.h"
#include "ui/link/frmSelCommPort.h"
#include "link/mdl_comm.h"
#include "sim/sim_serial.h"
#include "ui/link/transfer_entry_qt.h"
#include "support/app_paths.h"

using namespace du21r;

class FrmSelCommPortTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<test::ScriptedPrompt> prompt_;
    SimSerialBackend backend_;
    DeviceSim device_;

    // Builds the object name from the port number, for example port 3 gives "optCommNumber_3", and
    // returns null when no option has that name.
    static QRadioButton* Option(QWidget& w, int port) {
        return w.findChild<QRadioButton*>(QStringLiteral("optCommNumber_%1").arg(port));
    }
    template <typename T>
    static T* Child(QWidget& w, const char* name) {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    // Returns the caption colour from the option's palette for the active colour group, so the
    // tests check the text colour the window set and not only whether the option is enabled.
    static QColor CaptionColour(QWidget& w, int port) {
        return Option(w, port)->palette().color(QPalette::Active, QPalette::WindowText);
    }

private slots:
    // Runs before every test: each test gets a fresh temporary program folder, a fresh prompt
    // recorder and a backend with a device on ports 2, 3 and 6.
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        prompt_ = std::make_unique<test::ScriptedPrompt>();
        SetProgramFolder(dir_->Path());
        // The backend is rebuilt here, so ports attached or marked busy in one test do not carry
        // into the next.
        backend_ = SimSerialBackend{};
        backend_.Attach(2, &device_);
        backend_.Attach(3, &device_);
        backend_.Attach(6, &device_);
        // Port 6 has a device but is busy, so the window must treat it like a port with no device:
        // disabled and tagged "0".
        backend_.SetBusy(6, true);
        // Installed only after every port is attached, so a window built in a test sees the
        // complete set.
        SetSerialBackend(&backend_);
        CurrentType = kTypeA;
    }
    // Runs after every test and tears down in reverse: the backend is detached, and the program
    // folder is cleared before its temporary folder is deleted.
    void cleanup() {
        SetSerialBackend(nullptr);
        prompt_.reset();
        SetProgramFolder("");
        dir_.reset();
    }

    // Manual mode with port 5 stored; port 5 has no device, so the window has to keep a stored
    // choice that it cannot open.
    void loadShowsTheStoredChoiceAndTheUsablePorts() {
        SetComAuto(false);
        SetComPort(5);
        frmSelCommPort w;
        QCOMPARE(w.windowTitle(), QStringLiteral("通信ﾎﾟｰﾄ設定"));
        QCOMPARE(Child<QLabel>(w, "lblComment")->text(),
                 QStringLiteral("Sentovarin 21V に設定内容を送信するシリアルポートを選択して下さい。"));
        QCOMPARE(Child<QCheckBox>(w, "chkComAuto")->text(), QStringLiteral("通信ﾎﾟｰﾄを自動的に検出する"));
        QCOMPARE(Child<QGroupBox>(w, "Frame1")->title(), QStringLiteral("通信ﾎﾟｰﾄ指定"));
        QCOMPARE(Child<QLabel>(w, "lblFormBottomMsg")->text(),
                 QStringLiteral("選択できないポートは他で使用されているか、無い場合です。"));
        QCOMPARE(Child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        QVERIFY(!Child<QCheckBox>(w, "chkComAuto")->isChecked());
        // Checks all nine options. Each caption is "COM" plus a full-width digit, so port 3 gives
        // U+FF13. Only ports 2 and 3 are enabled and tagged "1"; busy port 6 and the empty ports
        // get "0".
        for (int port = 1; port <= 9; ++port) {
            QRadioButton* option = Option(w, port);
            QCOMPARE(option->text(), QStringLiteral("COM") + QChar(0xFF10 + port));
            const bool usable = port == 2 || port == 3;
            QCOMPARE(option->isEnabled(), usable);
            QCOMPARE(option->property("Tag").toString(), usable ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // The stored port stays selected although it cannot be opened.
        QVERIFY(Option(w, 5)->isChecked());
        // The path label for port 3 shows the description the simulated backend gives for that
        // port.
        QCOMPARE(Child<QLabel>(w, "lblCommPath_3")->text(), QStringLiteral("simulated device on COM3"));
        // With automatic detection off, the port frame stays enabled.
        QVERIFY(Child<QGroupBox>(w, "Frame1")->isEnabled());
    }

    // Each click on the check box switches both the frame and the caption colours: black in manual
    // mode, the palette's disabled text colour in automatic mode.
    void automaticModeGreysTheCaptionsAndLocksTheFrame() {
        SetComAuto(false);
        frmSelCommPort w;
        auto* check = Child<QCheckBox>(w, "chkComAuto");
        QCOMPARE(CaptionColour(w, 2), QColor(Qt::black));
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(check->isChecked());
        QVERIFY(!Child<QGroupBox>(w, "Frame1")->isEnabled());
        QCOMPARE(CaptionColour(w, 2), QPalette().color(QPalette::Disabled, QPalette::WindowText));
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(Child<QGroupBox>(w, "Frame1")->isEnabled());
        QCOMPARE(CaptionColour(w, 2), QColor(Qt::black));
        // Port 3 is checked as well after unchecking, so the test shows that every caption is
        // restored, not only the one checked before.
        QCOMPARE(CaptionColour(w, 3), QColor(Qt::black));
    }

    // Both windows start in automatic mode on port 1, switch to manual and pick port 3. Only the
    // one closed with OK may change what is stored.
    void okStoresTheChoiceAndCancelStoresNothing() {
        SetComAuto(true);
        SetComPort(1);
        {
            frmSelCommPort w;
            QTest::mouseClick(Child<QCheckBox>(w, "chkComAuto"), Qt::LeftButton);
            QTest::mouseClick(Option(w, 3), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
        // Cancel left both the port and the automatic flag as they were before the window opened.
        QCOMPARE(GetComPort(), int16_t(1));
        QVERIFY(GetComAuto());
        {
            frmSelCommPort w;
            QTest::mouseClick(Child<QCheckBox>(w, "chkComAuto"), Qt::LeftButton);
            QTest::mouseClick(Option(w, 3), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(w, "cmdOk"), Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(GetComPort(), int16_t(3));
        QVERIFY(!GetComAuto());
    }

    // The first pass leaves by Cancel, the second by OK. Both pin a device path to COM4: index 3
    // because the combo lists COM1 to COM9 from index 0.
    void aPinIsShownBesideItsNumberAndStoredWithOk() {
        const std::string path = dir_->File("sentovarin");
        for (bool ok : {false, true}) {
            frmSelCommPort w;
            auto* port = Child<QComboBox>(w, "cmbPinPort");
            auto* device = Child<QComboBox>(w, "cmbPinDevice");
            QVERIFY(Child<QGroupBox>(w, "fraPortPin")->isEnabled());
            QCOMPARE(port->count(), 9);
            port->setCurrentIndex(3);  // COM４
            device->setEditText(QString::fromStdString(path));
            QTest::mouseClick(Child<QPushButton>(w, "cmdPin"), Qt::LeftButton);
            // The label shows the pin as soon as the button is pressed.
            QVERIFY(Child<QLabel>(w, "lblCommPath_4")->text().endsWith(QStringLiteral("（割当）")));
            // On both passes the pin is still not stored before a button is pressed, and the
            // cancelled first pass stored nothing either.
            QCOMPARE(GetPortAssignment(4), std::string());
            QTest::mouseClick(Child<QPushButton>(w, ok ? "cmdOk" : "cmdCancel"), Qt::LeftButton);
        }
        // Only the pass that ended with OK stored the path.
        QCOMPARE(GetPortAssignment(4), path);
        {
            frmSelCommPort w;
            auto* port = Child<QComboBox>(w, "cmbPinPort");
            port->setCurrentIndex(3);
            // Choosing COM4 again fills the device box with the stored path, which shows the
            // window loads existing pins.
            QCOMPARE(Child<QComboBox>(w, "cmbPinDevice")->currentText(), QString::fromStdString(path));
            QTest::mouseClick(Child<QPushButton>(w, "cmdUnpin"), Qt::LeftButton);
            QVERIFY(!Child<QLabel>(w, "lblCommPath_4")->text().endsWith(QStringLiteral("（割当）")));
            QTest::mouseClick(Child<QPushButton>(w, "cmdOk"), Qt::LeftButton);
        }
        QCOMPARE(GetPortAssignment(4), std::string());
        // The whole pin-and-unpin sequence raises no message box.
        QVERIFY(prompt_->boxes.empty());
    }

    // The preferences file is written with bare "\n" line endings. Building the window must raise
    // exactly one message box with the window's own title and disable the pin group.
    void aPreferencesFileFromAnotherEditorIsSaidOnceAndLocksThePins() {
        test::TempDir::WriteBytes(dir_->File("DU21R.CFG"), "[ポート割当]\nCOM1=/home/you/sentovarin\n");
        frmSelCommPort w;
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QCOMPARE(prompt_->boxes[0].title, std::u16string(u"通信ﾎﾟｰﾄ設定"));
        QVERIFY(prompt_->boxes[0].text.find(u"改行がLFだけです。") != std::u16string::npos);
        QVERIFY(!Child<QGroupBox>(w, "fraPortPin")->isEnabled());
    }

    // ShowPortSelection must run the window modally. The zero-delay timer fires inside its event
    // loop, finds the window as the active modal widget, unchecks automatic mode and presses OK,
    // and only then does the call return with the flag stored off.
    void entryPointShowsTheWindowModally() {
        SetComAuto(true);
        QWidget main;
        main.show();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmSelCommPort*>(QApplication::activeModalWidget());
            seen = w != nullptr;
            // If no modal window is found, nothing is clicked and seen stays false, so the check
            // after the call fails.
            if (!w) return;
            QTest::mouseClick(Child<QCheckBox>(*w, "chkComAuto"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(*w, "cmdOk"), Qt::LeftButton);
        });
        ShowPortSelection(&main);
        QVERIFY(seen);
        QVERIFY(!GetComAuto());
    }
};

QTEST_MAIN(FrmSelCommPortTest)
#include "frmSelCommPort_test.moc"
