// The type selection window on the offscreen platform: its texts, what each
// button reports, and a layout in which no text is cut.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/device_settings.h"
#include "ui/core/frmSelSVType.h"
#include "ui/support/japanese_ui_qt.h"

using namespace du21r;

// Has no state of its own. Each test builds its own selection window, and the tests that check the
// chosen type reset the global CurrentType first.
class FrmSelSVTypeTest : public QObject {
    Q_OBJECT

private:
    // Looks the name up first as a label, then as a button. A missing widget yields "<missing>",
    // so QCOMPARE reports a readable mismatch instead of dereferencing null.
    static QString Text(QWidget& w, const char* name) {
        if (auto* l = w.findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
        if (auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name))) return b->text();
        return QStringLiteral("<missing>");
    }

private slots:
    // Runs once before all tests, so every window below is built with the application prepared by
    // PrepareJapaneseUi.
    void initTestCase() { PrepareJapaneseUi(*qApp); }

    void showsTheTextsOfTheWindow() {
        frmSelSVType w;
        QCOMPARE(w.windowTitle(), QStringLiteral("設定機種の選択"));
        QCOMPARE(Text(w, "lblSelTypeMsg"),
                 QStringLiteral("これから設定を行う機種のボタンをクリックして下さい。\n"
                                "本ソフトを終了する場合は、[設定ソフトを終了]をクリックして下さい。"));
        QCOMPARE(Text(w, "cmdSV21A"), QStringLiteral("Sentovarin 21NA の設定"));
        QCOMPARE(Text(w, "lblSV21AMsg"), QStringLiteral("アナログ電話回線に接続して通報するタイプです。"));
        QCOMPARE(Text(w, "cmdSV21D"), QStringLiteral("Sentovarin 21ND の設定"));
        QCOMPARE(Text(w, "lblSV21DMsg"), QStringLiteral("デジタル携帯電話機に接続して通報するタイプです。"));
        QCOMPARE(Text(w, "cmdOk"), QStringLiteral("設定ソフトを終了"));
    }

    // Each row pairs a button's object name with the type value it must report: cmdSV21A gives 3
    // and cmdSV21D gives 4.
    void typeButtonsChooseAndClose_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("type");
        QTest::newRow("A") << QStringLiteral("cmdSV21A") << 3;
        QTest::newRow("D") << QStringLiteral("cmdSV21D") << 4;
    }
    void typeButtonsChooseAndClose() {
        QFETCH(QString, button);
        QFETCH(int, type);
        // Resetting to kTypeNone means the later check of CurrentType proves the click set it.
        CurrentType = kTypeNone;
        frmSelSVType w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy chosen(&w, &frmSelSVType::typeChosen);
        QSignalSpy ended(&w, &frmSelSVType::endApplicationRequested);
        // The main window must be up before the selection window goes.
        bool visibleWhenChosen = false;
        // A direct connection runs this slot during the emission, so it records whether the window
        // was still visible at that moment.
        connect(&w, &frmSelSVType::typeChosen, this, [&] { visibleWhenChosen = w.isVisible(); });
        QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        // The signal's single argument carries the type from the data row.
        QCOMPARE(chosen.at(0).at(0).toInt(), type);
        QCOMPARE(static_cast<int>(CurrentType), type);
        QCOMPARE(ended.count(), 0);
        QVERIFY(visibleWhenChosen);
        QVERIFY(!w.isVisible());
    }

    // Tab counts start from cmdSV21A, which has the focus first. 0 stays on A, 1 reaches D, and 2
    // reaches the quit button cmdOk, whose row expects endApplicationRequested instead of a type.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("tabs");  // Tab presses from the first focus
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("type");  // 0: the end of the application
        QTest::newRow("A by Return") << 0 << int(Qt::Key_Return) << 3;
        QTest::newRow("D by Enter") << 1 << int(Qt::Key_Enter) << 4;
        QTest::newRow("end by Return") << 2 << int(Qt::Key_Return) << 0;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(int, type);
        CurrentType = kTypeNone;
        frmSelSVType w;
        w.show();
        // Waits for the window to become active, not merely exposed, because key events go to the
        // focus widget and focus needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy chosen(&w, &frmSelSVType::typeChosen);
        QSignalSpy ended(&w, &frmSelSVType::endApplicationRequested);
        // The starting focus is fixed here, so the tab counts in the data rows mean the same thing
        // on every run.
        QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton*>(QStringLiteral("cmdSV21A")));
        for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Qt::Key_Enter is the keypad key, so it is sent with KeypadModifier as a real keypad
        // press would be; Return is sent without a modifier.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(chosen.count(), type != 0 ? 1 : 0);
        if (type != 0) QCOMPARE(chosen.at(0).at(0).toInt(), type);
        QCOMPARE(ended.count(), type == 0 ? 1 : 0);
        QVERIFY(!w.isVisible());
    }

    // One pass presses the quit button and the other closes the window as the frame's close box
    // would. Both must request the end exactly once, report no choice and leave CurrentType at 0.
    void quitAndFrameCloseEndTheApplication() {
        for (bool fromFrame : {false, true}) {
            CurrentType = kTypeNone;
            frmSelSVType w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QSignalSpy chosen(&w, &frmSelSVType::typeChosen);
            QSignalSpy ended(&w, &frmSelSVType::endApplicationRequested);
            if (fromFrame) {
                w.close();
            } else {
                QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
            }
            QCOMPARE(ended.count(), 1);
            QCOMPARE(chosen.count(), 0);
            QCOMPARE(static_cast<int>(CurrentType), 0);
            QVERIFY(!w.isVisible());
        }
    }

    // Checks the layout at its shown size: the window fits 1024×768, and every label and button is
    // at least its size hint, lies inside the window and overlaps no other.
    void layoutShowsEveryTextWhole() {
        frmSelSVType w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.width() <= 1024 && w.height() <= 768);
        // The pattern matches object names that start with lbl or cmd. Six is the number of texts
        // checked in showsTheTextsOfTheWindow, so an added or renamed widget fails here.
        const QList<QWidget*> parts = w.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(lbl|cmd)")));
        QCOMPARE(parts.size(), 6);
        for (QWidget* a : parts) {
            // A widget narrower or lower than its size hint would cut its text.
            QVERIFY2(a->width() >= a->sizeHint().width(), qPrintable(a->objectName()));
            QVERIFY2(a->height() >= a->sizeHint().height(), qPrintable(a->objectName()));
            QVERIFY2(w.rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget* b : parts) {
                // Compares every ordered pair, so each pair is checked twice; that is harmless.
                if (a != b) QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(a->objectName()));
            }
        }
    }
};

QTEST_MAIN(FrmSelSVTypeTest)
#include "frmSelSVType_test.moc"
