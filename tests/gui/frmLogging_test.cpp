// The port monitor window on the offscreen platform: the search for the port
// that speaks, the event lines with their descriptions in the box and in
// SYSTEM.LOG, the connect menu, the log-file button and the closing, over
// simulated ports and over du21r-devsim on a pseudo-terminal.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "devsim_child.h"
#include "text/cp932.h"
#include "sim/device_sim.h"
#include "ui/link/frmLogging.h"
#include "link/mdl_comm.h"
#include "link/port_paths.h"
#include "sim/sim_serial.h"
#include "ui/link/transfer_entry_qt.h"
#include "support/app_paths.h"
#include "support/syslog.h"

using namespace du21r;

// Tests the port monitor against a simulated serial backend in which only ports 2 and 5 have
// devices, and once against the external device simulator on a pseudo-terminal. init gives each
// test a fresh temporary program folder, scripted prompt and backend, so SYSTEM.LOG and the
// collected message boxes start empty. The monitor settles on the first port that sends an event
// and keeps only that port open in G_CommHandle, where -1 marks a closed port.
class FrmLoggingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<test::ScriptedPrompt> prompt_;
    std::unique_ptr<SimSerialBackend> backend_;
    DeviceSim quiet_, working_;

    template <typename T>
    static T* Child(QWidget* w, const char* name) {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    static QString Log(QWidget* w) { return Child<QPlainTextEdit>(w, "txtLog")->toPlainText(); }
    // Decodes SYSTEM.LOG from CP932 and converts it to UTF-8 so it can be searched with
    // std::string.
    std::string SystemLog() const {
        std::u16string text;
        DecodeCp932(test::TempDir::ReadBytes(GetSysLogPath()), text);
        return ToUtf8(text);
    }

private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        prompt_ = std::make_unique<test::ScriptedPrompt>();
        SetProgramFolder(dir_->Path());
        backend_ = std::make_unique<SimSerialBackend>();
        quiet_ = DeviceSim{};
        working_ = DeviceSim{};
        quiet_.MutableConfig().modelCode.clear();
        working_.MutableConfig().modelCode.clear();
        backend_->Attach(2, &quiet_);
        backend_->Attach(5, &working_);
        // Port opens now go to the simulation until cleanup sets the backend back to null.
        SetSerialBackend(backend_.get());
    }
    void cleanup() {
        frmLogging::SetFileOpener({});
        SetSerialBackend(nullptr);
        ClearCommPathOverrides();
        prompt_.reset();
        SetProgramFolder("");
        dir_.reset();
    }

    void searchSettlesOnThePortThatSpeaksAndShowsItsEvents() {
        QWidget main;
        main.show();
        QPointer<frmLogging> w = ShowPortMonitor(&main);
        // Opening the monitor hides the main window until the monitor closes.
        QVERIFY(!main.isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("通信ポート監視中 - VE110"));
        QVERIFY2(prompt_->boxes.size() == 7u, "the seven ports without a device fail to open");
        QCOMPARE(Child<QPushButton>(w, "Command1")->text(), QStringLiteral("ログファイルを開く"));
        QCOMPARE(Child<QPushButton>(w, "cmdClose")->text(), QStringLiteral("閉じる"));

        // The first event from port 5 ends the search: the title names COM5, and the event is
        // logged with its description.
        working_.SendEvent("!A7");
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("COM5オープン中 - VE110"));
        QCOMPARE(G_CommHandle[2], -1);  // the search's other ports are closed
        QTRY_COMPARE(Log(w), QStringLiteral("!A7 通話中ON\n"));
        working_.SendEvent("!B0");
        // An empty event still adds an empty line to the box.
        working_.SendEvent("");
        QTRY_COMPARE(Log(w), QStringLiteral("!A7 通話中ON\n!B0\n\n"));
        const std::string log = SystemLog();
        QVERIFY(log.find(" !A7 通話中ON\r\n") != std::string::npos);
        QVERIFY(log.find(" !B0\r\n") != std::string::npos);

        // The connect menu: the monitored port checked, ports without a device off.
        auto* menu = Child<QMenu>(w, "mnuConnect");
        QCOMPARE(menu->title(), QStringLiteral("接続(&C)"));
        // Emitting aboutToShow by hand lets the menu set its items' checked and enabled states, as
        // it would before opening.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        auto item = [&](int port) { return w->findChild<QAction*>(QStringLiteral("mnuCOM_%1").arg(port)); };
        QCOMPARE(item(3)->text(), QStringLiteral("COM3"));
        QVERIFY(item(5)->isChecked());
        QVERIFY(!item(2)->isChecked());
        QVERIFY(item(2)->isEnabled());
        QVERIFY(!item(1)->isEnabled());

        // Choosing another port closes the current one and monitors the chosen port instead.
        item(2)->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("COM2オープン中 - VE110"));
        QCOMPARE(G_CommHandle[5], -1);
        quiet_.SendEvent("!91");
        QTRY_VERIFY(Log(w).endsWith(QStringLiteral("!91 1\n")));

        QUrl opened;
        // The opener hook stands in for opening the file, so the test sees the SYSTEM.LOG URL
        // without launching anything.
        frmLogging::SetFileOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString(GetSysLogPath())));

        // No program to open it with: the user is told where the file is.
        frmLogging::SetFileOpener([](const QUrl&) { return false; });
        const size_t boxes = prompt_->boxes.size();
        QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(prompt_->boxes.size(), boxes + 1);
        QCOMPARE(QString::fromStdU16String(prompt_->boxes.back().title), QStringLiteral("ログファイルを開く"));
        QVERIFY(QString::fromStdU16String(prompt_->boxes.back().text)
                    .endsWith(QStringLiteral("\r\n") + QString::fromStdString(GetSysLogPath())));
        QVERIFY(QString::fromStdU16String(prompt_->boxes.back().text)
                    .startsWith(QStringLiteral("ログファイルを開くプログラムが見つかりません。")));

        // Closing deletes the window, which the QPointer shows by turning null, shows the main
        // window again and closes the port.
        QTest::mouseClick(Child<QPushButton>(w, "cmdClose"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QVERIFY(main.isVisible());
        QCOMPARE(G_CommHandle[2], -1);
    }

    // With no device on any port, the title reports the ports as closed and an information box is
    // shown.
    void withoutPortsTheUserIsTold() {
        backend_->Attach(2, nullptr);
        backend_->Attach(5, nullptr);
        frmLogging w;
        QCOMPARE(w.windowTitle(), QStringLiteral("ポートは閉じています - VE110"));
        const auto& last = prompt_->boxes.back();
        QCOMPARE(last.title, std::u16string(u"ポートのオープンエラー"));
        QCOMPARE(last.text, std::u16string(u"ポートは全て使用中、もしくは使用できません\r\n"));
        QCOMPARE(last.icon, PromptIcon::Information);
        // A port chosen from the menu that opens is monitored.
        backend_->Attach(4, &working_);
        w.findChild<QAction*>(QStringLiteral("mnuCOM_4"))->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("COM4オープン中 - VE110"));
        w.close();
        QCOMPARE(G_CommHandle[4], -1);
    }

    // Every port except 3 is pointed at a path that does not exist, so only the pseudo-terminal
    // from du21r-devsim can answer.
    void eventsFromDevsimOnAPseudoTerminal() {
        SetSerialBackend(nullptr);
        test::DevsimChild sim(dir_->File("sentovarin"), {"--events", "!A5,!E0,!C3", "--event-gap", "0"});
        QVERIFY(sim.Ready());
        SetCommPathOverride(3, sim.Link());
        for (int16_t port = 1; port <= 9; ++port)
            if (port != 3) SetCommPathOverride(port, dir_->File("none"));
        frmLogging w;
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("COM3オープン中 - VE110"));
        QTRY_COMPARE(Log(&w), QStringLiteral("!A5 着信\n!E0 発信者番号通知\n!C3\n"));
        w.close();
        QCOMPARE(G_CommHandle[3], -1);
    }
};

QTEST_MAIN(FrmLoggingTest)
#include "frmLogging_test.moc"
