// frmEditCenter on the offscreen platform: captions and tips, the bindings of
// every control to the dialog's rules, the outside-line window, OK and Cancel,
// and the command the main window runs for a destination.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <string>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "ui/encoding/frmEditCenter.h"
#include "encoding/reference_data.h"
#include "support/app_paths.h"

using namespace du21r;

namespace {

// Tests frmEditCenter, the dialog that edits a mail centre's procedure string, against fixed
// centre and help lists and through EditCenterForDestination against loaded settings. Modal
// dialogs are driven by WhenShown, which queues an action that runs once exec's event loop starts,
// finds the visible dialog by object name and then clicks a button or edits a field. The dialog
// writes typed or changed procedures back into the lists it was given, so tests read the lists
// afterwards to see what was stored. Child aborts the run when a named control is absent, so a
// renamed control fails with its name.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The visible top-level dialog of that object name, if any.
QDialog* FindDialog(const QString& name) {
    // Only visible dialogs count, so a dialog that is closed but not yet deleted is not found.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d && d->isVisible() && d->objectName() == name) return d;
    }
    return nullptr;
}

// Runs `action` on the modal dialog `name` once its event loop runs. When the
// dialog does not show up the test fails and every open dialog is rejected, so
// nothing waits forever.
void WhenShown(const QString& name, std::function<void(QDialog*)> action, bool* ran) {
    // A zero-delay timer fires on the first pass of the event loop, which during a modal exec is
    // the dialog's own loop, so the dialog is already shown. When no dialog matched, ran stays
    // false and the caller's check fails after exec returns.
    QTimer::singleShot(0, [name, action, ran] {
        QDialog* d = FindDialog(name);
        if (!d) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* other = qobject_cast<QDialog*>(w); other && other->isVisible()) other->reject();
            return;
        }
        *ran = true;
        action(d);
    });
}

// Collects the rows in display order, so a whole explanation list compares in one QCOMPARE.
QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QStringList ComboItems(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Red means exactly RGB 255, 0, 0 in the label's window text colour, which the dialog uses to flag
// an invalid procedure.
bool IsRed(QLabel* label) { return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0); }

// Index 0 is the user entry with an empty procedure, and Ｂセンター has empty help so that the info
// label can be seen to clear.
struct Lists {
    CStringList centres;
    CStringList help;
    Lists() {
        centres.AddObject(u"(ユーザー設定)", std::u16string());
        centres.AddObject(u"Ａセンター", std::u16string(u"0570111111D2D8D7"));
        centres.AddObject(u"Ｂセンター", std::u16string(u"0570222222,,D1D9D0D8D7"));
        centres.AddObject(u"Ｃセンター", std::u16string(u"D9D2D8D7"));
        help.AddObject(u"(ユーザー設定)", std::u16string(u"手順を直接入力します。"));
        help.AddObject(u"Ａセンター", std::u16string(u"Ａセンターの説明です。"));
        help.AddObject(u"Ｂセンター", std::u16string());
        help.AddObject(u"Ｃセンター", std::u16string(u"Ｃセンターの説明です。"));
    }
};

}  // namespace

class FrmEditCenterTest : public QObject {
    Q_OBJECT

private:
    // qFatal stops the whole run and names the missing control instead of returning null.
    template <typename T>
    static T* Child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("control %s missing", name);
        return c;
    }

private slots:
    // Init(0) selects the user entry. The last four captions are searched among both label texts
    // and group box titles, so either kind of widget satisfies the check.
    void captionsAndTips() {
        Lists lists;
        frmEditCenter dlg(lists.centres, lists.help, kTypeA);
        dlg.Init(0);
        QCOMPARE(dlg.objectName(), QStringLiteral("frmEditCenter"));
        QCOMPARE(dlg.windowTitle(), QString::fromUtf16(u"携帯ﾒｰﾙｾﾝﾀｰ設定"));
        QCOMPARE(Child<QLabel>(&dlg, "lblCmd")->text(), QString::fromUtf16(u"手順文字列"));
        QCOMPARE(Child<QPushButton>(&dlg, "cmdOuter")->text(), QString::fromUtf16(u"外線発信番号..."));
        QCOMPARE(Child<QPushButton>(&dlg, "cmdOK")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>(&dlg, "cmdCancel")->text(), QString::fromUtf16(u"ｷｬﾝｾﾙ"));
        QCOMPARE(Child<QComboBox>(&dlg, "cmbCenter")->toolTip(),
                 QString::fromUtf16(u"携帯メールセンターを選択します。「ユーザー設定」を選ぶと"
                                    u"メールセンターへの送信手順を編集できます。"));
        QCOMPARE(Child<QLineEdit>(&dlg, "txtCmd")->toolTip(),
                 QString::fromUtf16(u"携帯メールセンターの電話番号とメッセージ送信手順の文字列です。50文字まで入力できます。"));
        QCOMPARE(Child<QListWidget>(&dlg, "lstCommand")->toolTip(),
                 QString::fromUtf16(u"手順文字列が実際に行う動作が表示されます。"));
        QCOMPARE(Child<QLabel>(&dlg, "lblSummary")->text(),
                 QString::fromUtf16(u"0～9*#…文字そのものをダイヤルします.\n,…0.5秒待ちます.\nD0…1秒待ちます.\n"
                                    u"D1…5秒待ちます.\nD2…10秒待ちます.\nD7…強制切断.\n"
                                    u"D8…メッセージを送信します.\nD9…通報先電話番号を送信します."));

        QStringList captions;
        for (QLabel* l : dlg.findChildren<QLabel*>()) captions << l->text();
        for (QGroupBox* g : dlg.findChildren<QGroupBox*>()) captions << g->title();
        for (const char16_t* text : {u"携帯メールセンター", u"手順詳細", u"コマンドの説明", u"文字の説明"})
            QVERIFY2(captions.contains(QString::fromUtf16(text)), qPrintable(QString::fromUtf16(text)));
    }

    // Init(3) selects Ｃセンター: a listed centre's procedure is shown read-only, and its steps are
    // explained in order. A procedure starting with D9 disables the outside-line button, while one
    // starting with digits enables it. Choosing the user entry enables editing again, shows that
    // entry's empty procedure and clears the explanation.
    void initShowsTheEntryAndItsRules() {
        Lists lists;
        frmEditCenter dlg(lists.centres, lists.help, kTypeA);
        dlg.Init(3);
        auto* cmb = Child<QComboBox>(&dlg, "cmbCenter");
        auto* txt = Child<QLineEdit>(&dlg, "txtCmd");
        QCOMPARE(ComboItems(cmb), (QStringList{QString::fromUtf16(u"(ユーザー設定)"), QString::fromUtf16(u"Ａセンター"),
                                               QString::fromUtf16(u"Ｂセンター"), QString::fromUtf16(u"Ｃセンター")}));
        QCOMPARE(cmb->currentIndex(), 3);
        QCOMPARE(txt->text(), QStringLiteral("D9D2D8D7"));
        QVERIFY(!txt->isEnabled());
        QCOMPARE(Items(Child<QListWidget>(&dlg, "lstCommand")),
                 (QStringList{QString::fromUtf16(u"通報先電話番号送信"), QString::fromUtf16(u"10秒待つ"),
                              QString::fromUtf16(u"メッセージ送信"), QString::fromUtf16(u"強制切断")}));
        QCOMPARE(Child<QLabel>(&dlg, "lblInfo")->text(), QString::fromUtf16(u"Ｃセンターの説明です。"));
        QVERIFY(!Child<QPushButton>(&dlg, "cmdOuter")->isEnabled());  // begins with D9
        QVERIFY(Child<QPushButton>(&dlg, "cmdOK")->isEnabled());

        cmb->setCurrentIndex(1);
        QCOMPARE(txt->text(), QStringLiteral("0570111111D2D8D7"));
        QCOMPARE(Child<QLabel>(&dlg, "lblInfo")->text(), QString::fromUtf16(u"Ａセンターの説明です。"));
        QVERIFY(Child<QPushButton>(&dlg, "cmdOuter")->isEnabled());
        cmb->setCurrentIndex(2);
        QCOMPARE(Child<QLabel>(&dlg, "lblInfo")->text(), QString());
        cmb->setCurrentIndex(0);
        QVERIFY(txt->isEnabled());
        QCOMPARE(txt->text(), QString());
        QCOMPARE(Child<QListWidget>(&dlg, "lstCommand")->count(), 0);
    }

    // Two D2 codes in a row appear as a single 20-second wait, and the typed text goes straight
    // into entry 0 of the centre list.
    void typingExplainsAndChecksTheProcedure() {
        Lists lists;
        frmEditCenter dlg(lists.centres, lists.help, kTypeA);
        dlg.Init(0);
        dlg.show();
        auto* txt = Child<QLineEdit>(&dlg, "txtCmd");
        auto* ok = Child<QPushButton>(&dlg, "cmdOK");
        auto* lbl = Child<QLabel>(&dlg, "lblCmd");
        auto* lst = Child<QListWidget>(&dlg, "lstCommand");

        QTest::keyClicks(txt, QStringLiteral("1234D2D2D8D7"));
        QCOMPARE(Items(lst), (QStringList{QString::fromUtf16(u"1234をダイヤル"), QString::fromUtf16(u"20秒待つ"),
                                          QString::fromUtf16(u"メッセージ送信"), QString::fromUtf16(u"強制切断")}));
        QCOMPARE(lists.centres.ObjectString(0), u"1234D2D2D8D7");
        QVERIFY(ok->isEnabled());
        QVERIFY(!IsRed(lbl));

        // Each case checks that OK is enabled and the label is not red exactly when the text is
        // valid: 51 characters is one over the 50-character limit, an unknown letter fails, and
        // empty text passes.
        const struct {
            QString text;
            bool ok;
        } cases[] = {{QString(51, u'1'), false}, {QString(50, u'1'), true}, {QStringLiteral("X"), false},
                     {QString(), true},          {QStringLiteral("12D34"), true}};
        for (const auto& c : cases) {
            txt->setText(c.text);
            QVERIFY2(ok->isEnabled() == c.ok, qPrintable(c.text));
            QVERIFY2(IsRed(lbl) == !c.ok, qPrintable(c.text));
        }
        // The last case 12D34 is explained as dialling 124, so the D3 pair adds no row of its own.
        QCOMPARE(Items(lst), QStringList{QString::fromUtf16(u"124をダイヤル")});
        // The 50-character limit comes from the validity check, not from the editor, whose
        // maxLength is above 51.
        QVERIFY(txt->maxLength() > 51);  // a long stored procedure is shown whole
    }

    // For type D the outside-line button stays disabled on every entry, including those whose
    // procedure begins with digits.
    void typeDNeverOffersTheOutsideLine() {
        Lists lists;
        frmEditCenter dlg(lists.centres, lists.help, kTypeD);
        dlg.Init(0);
        auto* cmb = Child<QComboBox>(&dlg, "cmbCenter");
        for (int i = 0; i < cmb->count(); ++i) {
            cmb->setCurrentIndex(i);
            QVERIFY(!Child<QPushButton>(&dlg, "cmdOuter")->isEnabled());
        }
    }

    // Each round opens the outside-line window and presses one of its buttons. A digit replaces
    // any existing prefix with that digit and two commas, Cancel leaves the text unchanged, and
    // the none button removes the prefix, so the text goes from 3,,0570111111D2D8D7 to
    // 0,,0570111111D2D8D7 and then to 0570111111D2D8D7.
    void outsideLineChoiceReplacesThePrefix() {
        Lists lists;
        frmEditCenter dlg(lists.centres, lists.help, kTypeA);
        dlg.Init(1);
        dlg.show();
        auto* txt = Child<QLineEdit>(&dlg, "txtCmd");
        const struct {
            const char* button;
            QString expected;
        } steps[] = {{"cmdNum_3", QStringLiteral("3,,0570111111D2D8D7")},
                     {"cmdNum_0", QStringLiteral("0,,0570111111D2D8D7")},
                     {"cmdCancel", QStringLiteral("0,,0570111111D2D8D7")},
                     {"cmdNum_10", QStringLiteral("0570111111D2D8D7")}};
        for (const auto& step : steps) {
            bool ran = false;
            const QString button = QString::fromLatin1(step.button);
            WhenShown(QStringLiteral("frmOuter"), [button](QDialog* outer) {
                auto* b = outer->findChild<QPushButton*>(button);
                // An unknown button name rejects the window, so the step cannot hang.
                if (b) b->click(); else outer->reject();
            }, &ran);
            Child<QPushButton>(&dlg, "cmdOuter")->click();
            QVERIFY(ran);
            QCOMPARE(txt->text(), step.expected);
            // The listed centre's procedure changes in place; the caller reloads the lists.
            QCOMPARE(Q(lists.centres.ObjectString(1)), step.expected);
        }
    }

    void okAndCancel() {
        Lists lists;
        {
            frmEditCenter dlg(lists.centres, lists.help, kTypeA);
            dlg.Init(2);
            bool ran = false;
            WhenShown(QStringLiteral("frmEditCenter"),
                      [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); }, &ran);
            // OK accepts the dialog, sets Result and exposes the selected entry's procedure
            // through UserCmdString.
            QCOMPARE(dlg.exec(), int(QDialog::Accepted));
            QVERIFY(ran);
            QVERIFY(dlg.Result());
            QCOMPARE(dlg.UserCmdString(), u"0570222222,,D1D9D0D8D7");

            // A second opening starts without a result; Cancel leaves it so.
            dlg.Init(1);
            QVERIFY(!dlg.Result());
            ran = false;
            WhenShown(QStringLiteral("frmEditCenter"),
                      [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); }, &ran);
            dlg.exec();
            QVERIFY(ran);
            QVERIFY(!dlg.Result());
        }
    }

    void enterPressesTheFocusedButtonElseOk_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("in the procedure box") << QStringLiteral("txtCmd") << true;
        QTest::newRow("on OK") << QStringLiteral("cmdOK") << true;
        QTest::newRow("on Cancel") << QStringLiteral("cmdCancel") << false;
    }
    // Enter in the line edit or on OK accepts the dialog, and Enter on Cancel rejects it. When
    // Enter leaves the dialog open, the action rejects it, so exec always returns and a missed
    // accept shows up as a mismatch.
    void enterPressesTheFocusedButtonElseOk() {
        QFETCH(QString, focus);
        QFETCH(bool, accepted);
        Lists lists;
        frmEditCenter dlg(lists.centres, lists.help, kTypeA);
        dlg.Init(2);
        bool ran = false;
        WhenShown(
            QStringLiteral("frmEditCenter"),
            [focus](QDialog* d) {
                QWidget* w = d->findChild<QWidget*>(focus);
                w->setFocus();
                QTest::keyClick(w, Qt::Key_Return);
                // Whatever Enter did not end, Escape does.
                if (d->isVisible()) d->reject();
            },
            &ran);
        QCOMPARE(dlg.exec() == QDialog::Accepted, accepted);
        QVERIFY(ran);
        QCOMPARE(dlg.Result(), accepted);
    }

    // Loads the centre and number lists from a test configuration in a temporary program folder,
    // using type A and device version 300. EditCenterForDestination returns true after OK and
    // false after Cancel, and only OK writes Settings.CenterNumber for that destination.
    void destinationCommandStoresOnOkOnly() {
        test::ScriptedPrompt prompt;
        test::TempDir dir;
        test::TempDir::WriteBytes(dir.File("DEFAULT.CFG"),
                                  test::TempDir::ReadBytes(std::string(DU21R_TEST_DATA_DIR) + "/encoding/mail_centre.CFG"));
        SetProgramFolder(dir.Path());
        CurrentType = kTypeA;
        DeviceVersion = 300;
        Settings = DeviceSettings{};
        LoadCenterLists();
        LoadNumberLists();

        // No procedure yet: the number's carrier picks the centre (090 → Ｃセンター).
        Settings.TelNum[1] = u"09098765432";
        bool ran = false;
        int shownIndex = -1;
        WhenShown(QStringLiteral("frmEditCenter"), [&shownIndex](QDialog* d) {
            shownIndex = d->findChild<QComboBox*>(QStringLiteral("cmbCenter"))->currentIndex();
            d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        }, &ran);
        QVERIFY(EditCenterForDestination(nullptr, 1));
        QVERIFY(ran);
        QCOMPARE(shownIndex, 3);
        // OK on a listed centre stores that centre's procedure unchanged.
        QCOMPARE(Settings.CenterNumber[1], u"D9D2D8D7");

        // An own procedure opens on the user entry; typing and Cancel keep the old one
        // and the lists lose the typed text again.
        Settings.CenterNumber[2] = u"0312345678D8";
        ran = false;
        QString shownText;
        WhenShown(QStringLiteral("frmEditCenter"), [&shownText](QDialog* d) {
            auto* txt = d->findChild<QLineEdit*>(QStringLiteral("txtCmd"));
            shownText = txt->text();
            txt->setText(QStringLiteral("999"));
            d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        }, &ran);
        QVERIFY(!EditCenterForDestination(nullptr, 2));
        QVERIFY(ran);
        QCOMPARE(shownText, QStringLiteral("0312345678D8"));
        QCOMPARE(Settings.CenterNumber[2], u"0312345678D8");
        QCOMPARE(CurrentCenterList().ObjectString(0), u"");

        // OK on a typed procedure stores it.
        ran = false;
        WhenShown(QStringLiteral("frmEditCenter"), [](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("txtCmd"))->setText(QStringLiteral("0312345678D2D9"));
            d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        }, &ran);
        QVERIFY(EditCenterForDestination(nullptr, 2));
        QVERIFY(ran);
        QCOMPARE(Settings.CenterNumber[2], u"0312345678D2D9");

        // Destinations 0 and 7 make it return false, and no message box is shown during the whole
        // test.
        QVERIFY(!EditCenterForDestination(nullptr, 0));
        QVERIFY(!EditCenterForDestination(nullptr, 7));
        QVERIFY(prompt.boxes.empty());
        // Resets the program folder so that later tests do not resolve paths inside this test's
        // temporary directory.
        SetProgramFolder("");
    }
};

QTEST_MAIN(FrmEditCenterTest)
#include "frmEditCenter_test.moc"
