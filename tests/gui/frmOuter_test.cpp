// The outside-line digit window: what each way of leaving it reports.
#include "ui/editor/frmOuter.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace du21r;

// Checks the value ClickedNumber reports for each way the outside-line window can end. Digit
// buttons and digit keys give 0 to 9, the none button and closing the frame give 15, and Cancel or
// Escape give -1. Run shows the window modally, queues the action on a zero-delay timer so it runs
// inside exec's loop, and reads the result after exec returns. Before any action the value is
// already 15.
class FrmOuterTest : public QObject {
    Q_OBJECT

  private:
    // Opens the window modally and lets `act` leave it; returns ClickedNumber.
    template <typename F>
    static int16_t Run(F act) {
        frmOuter w;
        // Using the window as the timer's context ties the callback to the window's lifetime, and
        // the lambda captures the window by reference.
        QTimer::singleShot(0, &w, [&w, act] { act(w); });
        w.exec();
        return w.ClickedNumber();
    }

  private slots:
    void captions() {
        frmOuter w;
        QCOMPARE(w.windowTitle(), QStringLiteral("外線発信番号"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cmdNum_0"))->text(), QStringLiteral("０"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cmdNum_9"))->text(), QStringLiteral("９"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cmdNum_10"))->text(), QStringLiteral("なし"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        QCOMPARE(w.ClickedNumber(), int16_t(15));
    }

    void buttons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("number");
        QTest::newRow("0") << QStringLiteral("cmdNum_0") << 0;
        QTest::newRow("7") << QStringLiteral("cmdNum_7") << 7;
        QTest::newRow("none") << QStringLiteral("cmdNum_10") << 15;
        QTest::newRow("cancel") << QStringLiteral("cmdCancel") << -1;
    }
    void buttons() {
        QFETCH(QString, button);
        QFETCH(int, number);
        const int16_t got = Run(
            [button](frmOuter& w) { QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton); });
        QCOMPARE(int(got), number);
    }

    void closedFromItsFrameMeansNone() {
        QCOMPARE(int(Run([](frmOuter& w) { w.close(); })), 15);
    }

    void digitKeysPickTheirDigit_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("number");
        // Keypad digits and top-row digits both select their number.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << int(Qt::KeypadModifier) << 0;
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 5;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << int(Qt::KeypadModifier) << 9;
        QTest::newRow("row 3") << int(Qt::Key_3) << int(Qt::NoModifier) << 3;
    }
    void digitKeysPickTheirDigit() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, number);
        const int16_t got = Run([key, modifiers](frmOuter& w) {
            QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, static_cast<Qt::Key>(key),
                            static_cast<Qt::KeyboardModifiers>(modifiers));
        });
        QCOMPARE(int(got), number);
    }

    // Return and keypad Enter both press the focused button, so focusing the none button gives 15.
    void enterPressesTheFocusedButton() {
        const int16_t got = Run([](frmOuter& w) {
            auto* seven = w.findChild<QPushButton*>(QStringLiteral("cmdNum_7"));
            seven->setFocus();
            QTest::keyClick(seven, Qt::Key_Return);
        });
        QCOMPARE(int(got), 7);
        const int16_t none = Run([](frmOuter& w) {
            auto* b = w.findChild<QPushButton*>(QStringLiteral("cmdNum_10"));
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        });
        QCOMPARE(int(none), 15);
    }

    void escapeCancels() {
        QCOMPARE(int(Run([](frmOuter& w) { QTest::keyClick(&w, Qt::Key_Escape); })), -1);
    }
};

QTEST_MAIN(FrmOuterTest)
#include "frmOuter_test.moc"
