// The About box on the offscreen platform: its texts, the main window it holds
// disabled, and the system-information button.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "support/app_paths.h"
#include "ui/support/frmAbout.h"

using namespace du21r;

namespace {

// A launcher that starts nothing: it counts Start calls and reports success, so a test can see
// whether the About box tried to run a program.
class CountingLauncher : public ProgramLauncher {
public:
    int starts = 0;
    bool Start(const std::string&) override {
        ++starts;
        return true;
    }
};

}  // namespace

class FrmAboutTest : public QObject {
    Q_OBJECT

    test::TempDir dir_;

private slots:
    // The box names the folders of the program's files; these tests use a scratch one.
    void initTestCase() { SetProgramFolder(dir_.Path()); }
    // Runs after the last slot, before the scratch directory is destroyed along with the test
    // object.
    void cleanupTestCase() { SetProgramFolder(""); }

    void showsWhereTheFilesAre() {
        frmAbout box(nullptr);
        auto* files = box.findChild<QLabel*>(QStringLiteral("lblFiles"));
        QVERIFY(files != nullptr);
        QVERIFY(files->text().contains(QString::fromStdString(dir_.Path())));
        // The folder text can be selected with the mouse so the user can copy the path.
        QVERIFY(files->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void showsProductAndVersion() {
        frmAbout box(nullptr);
        QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("非常通報装置 Sentovarin 21V 専用設定ソフトウェア\n\n本ソフトウェアは本体付属品(非売品)です。"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 3.1.2"));
        QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("cmdOK"))->text(), QStringLiteral("OK"));
        QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
    }

    // Three ways of closing the box, each checked by the slot below.
    void holdsTheMainWindowDisabledUntilClosed_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("closed by code") << 2;
    }
    void holdsTheMainWindowDisabledUntilClosed() {
        QFETCH(int, how);
        // With a type set, Open disables the main window; the kTypeNone test shows the other case.
        CurrentType = kTypeD;
        QMainWindow main;
        main.show();
        QPointer<frmAbout> box = frmAbout::Open(&main);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(!main.isEnabled());
        QVERIFY(box->isEnabled());
        switch (how) {
            case 0: QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton); break;
            case 1: QTest::keyClick(box, Qt::Key_Escape); break;
            default: box->close(); break;
        }
        // The main window is enabled again right after the close, even before the box's deferred
        // deletion that QTRY_VERIFY then waits for.
        QVERIFY(main.isEnabled());
        QTRY_VERIFY(box.isNull());  // deletes itself when closed
    }

    void leavesTheMainWindowAloneWithoutAType() {
        CurrentType = kTypeNone;
        QMainWindow main;
        main.show();
        frmAbout box(&main);
        box.show();
        // With kTypeNone, a box shown directly leaves its parent enabled.
        QVERIFY(main.isEnabled());
    }

    void sysInfoTellsTheUserWhenThereIsNone() {
        // The scripted prompt records boxes only while it exists, so it is created before the
        // click.
        test::ScriptedPrompt prompt;
        CountingLauncher launcher;
        frmAbout box(nullptr);
        // The search gets an empty first list and only hardinfo in the second; the box then finds
        // nothing to start, leaves the launcher at zero starts and shows a single box.
        box.SetSysInfoSearch({}, {"hardinfo"}, &launcher);
        box.show();
        QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
        QCOMPARE(launcher.starts, 0);
        QCOMPARE(prompt.boxes.size(), size_t{1});
        QVERIFY(prompt.boxes[0].text == u"現時点ではｼｽﾃﾑ情報を使用できません");
    }
};

QTEST_MAIN(FrmAboutTest)
#include "frmAbout_test.moc"
