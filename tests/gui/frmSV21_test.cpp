// The main settings window on the offscreen platform, driven through its
// controls by their object names; every question is answered by a script.
#include "ui/editor/frmSV21.h"

#include <QtTest/qtestspontaneevent.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/scripted_prompt.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "support/app_paths.h"
#include "ui/support/japanese_ui_qt.h"
#include "ui/support/qt_prompt_qt.h"

using namespace du21r;
using test::ScriptedPrompt;
using test::TempDir;

// Each slot builds its own frmSV21 on the stack, or on the heap where it is closed and then
// deleted. The window works on the global Settings, CurrentType, CurrentFilePath and AppEnding.
// init() and cleanup() reset these around every slot so one test's edits, type or recent file
// never reach the next.
class FrmSV21Test : public QObject {
    Q_OBJECT

  private:
    // Temporary folder made fresh in init() and registered as the program folder, so DEFAULT.CFG
    // and the preferences file written on close live there. Released in cleanup() after the
    // program folder is cleared.
    std::unique_ptr<TempDir> dir_;
    // Recreated for every slot, so its recorded boxes and dialogs start empty and its queued
    // answers and files start unused. Slots that install a QtPrompt hand this one back through
    // SetCurrentPrompt(prompt_.get()).
    std::unique_ptr<ScriptedPrompt> prompt_;

    // findChild searches all descendants by object name and by type T, so a control of the wrong
    // class counts as missing. qFatal stops the whole run with the control's name instead of
    // letting a null pointer crash a later line.
    template <typename T>
    static T* Find(QWidget& w, const QString& name) {
        T* found = w.findChild<T*>(name);
        if (!found) qFatal("control %s missing", qPrintable(name));
        return found;
    }
    // Menu commands are looked up as QAction children by their Latin-1 object names, the same way
    // as the widgets.
    static QAction* Action(QWidget& w, const char* name) {
        return Find<QAction>(w, QString::fromLatin1(name));
    }
    // Chooses the notification kind of destination n as the user does in its list.
    static void ChooseKind(QWidget& w, int n, int kind) {
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only for user
        // choices. Emitting it by hand runs the handler the window ties to a real choice. The kind
        // index maps as 0 voice, 1 mail (kTelMail) and 2 a third kind, as the tests below show.
        auto* box = Find<QComboBox>(w, QStringLiteral("cmbTelType_%1").arg(n));
        box->setCurrentIndex(kind);
        emit box->activated(kind);
    }
    // The WindowText colour of the label's palette. Tests compare it with pure red, QColor(255, 0,
    // 0), which marks a field in error.
    static QColor Ink(QLabel* l) { return l->palette().color(QPalette::WindowText); }
    static void Type(QLineEdit* box, const QString& text) {
        // Focus first, so the edit lands in the box as a user's would. selectAll makes the insert
        // replace the whole old text instead of adding to it.
        box->setFocus();
        box->selectAll();
        box->insert(text);  // as typing or pasting does: textEdited follows
    }
    // What the close button of the window frame does: a close event from the window system.
    static void CloseFromFrame(QWidget* w) {
        // setSpontaneous marks the event as coming from the window system rather than from
        // QWidget::close(). Sending it to the QWindow lets Qt route it to the widget as a frame
        // close would. The widget must have been shown, or windowHandle() has no window to send
        // to.
        QCloseEvent ev;
        QSpontaneKeyEvent::setSpontaneous(&ev);
        qApp->notify(w->windowHandle(), &ev);
    }

    // A settings file of `type` with destination 1 a voice call to `telNum`.
    std::string MakeSettingsFile(const std::string& name, int16_t type, const std::u16string& telNum) {
        // Any failure to write the fixture ends the run, because every check after it depends on
        // the file. The returned value is the full path inside dir_.
        if (!test::WriteVoiceSettingsFile(dir_->File(name), type, telNum)) qFatal("fixture not written");
        return dir_->File(name);
    }

  private slots:
    // Runs once before all slots, so the Japanese UI setup applies to every window these tests
    // create.
    void initTestCase() { PrepareJapaneseUi(*qApp); }

    // Runs before every slot: a new folder, a fresh default file and fresh code tables. The
    // globals are reset to type A with no file, so each window starts untitled on the A type.
    void init() {
        dir_ = std::make_unique<TempDir>();
        // With default options std::filesystem::copy_file throws if the target already exists,
        // which the new empty folder rules out.
        std::filesystem::copy_file(std::string(DU21R_SOURCE_DATA_DIR) + "/DEFAULT.CFG",
                                   dir_->File("DEFAULT.CFG"));
        SetProgramFolder(dir_->Path());
        LoadCodeTables();
        prompt_ = std::make_unique<ScriptedPrompt>();
        CurrentType = kTypeA;
        CurrentFilePath.clear();
        AppEnding = false;
        DeviceVersionText.clear();
    }

    // Undoes init() in reverse. The hidden log window is unloaded first, the prompt is dropped,
    // and the folder is removed last, once the program folder no longer points at it.
    void cleanup() {
        UnloadDontShow();
        prompt_.reset();
        SetProgramFolder("");
        dir_.reset();
        CurrentType = kTypeNone;
    }

    void loadsUntitledWithNewSettings() {
        frmSV21 w;
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("(無題) - 非常通報装置 Sentovarin 21NAの設定(アナログ回線タイプ)"));
        QCOMPARE(Action(w, "mnuChangeType")->text(), QStringLiteral("Ｄタイプの設定"));
        QCOMPARE(Find<QLabel>(w, "lblVersion")->text(), QStringLiteral("本体バージョン ?\?\?/?\?\?"));
        QVERIFY(Find<QLabel>(w, "lblProsessMsg")
                    ->text()
                    .startsWith(QStringLiteral("このプログラムでは、非常通報装置")));
        // The vertical caption is stored with one character per line, separated by newlines.
        QCOMPARE(Find<QLabel>(w, "Label5")->text(), QStringLiteral("表\n示\nサ\nン\nプ\nル"));
        QCOMPARE(Find<QLineEdit>(w, "txtCmd_4")->toolTip(),
                 QStringLiteral("出力信号をONにする為のコマンドを数字４桁で設定します"));
        QCOMPARE(Find<QLineEdit>(w, "txtCmd_5")->toolTip(),
                 QStringLiteral("出力信号をOFFにする為のコマンドを数字４桁で設定します"));
        QVERIFY(w.ScreenReady());
        // CurrentTab counts pages from 1, while the QTabBar index counts from 0. Index 1 in the
        // bar is CurrentTab 2 throughout these tests.
        QCOMPARE(w.CurrentTab(), 1);
        QVERIFY(!IsSettingsChanged());
        // Only the first unused destination carries the guidance.
        for (int n = 1; n <= 6; ++n) {
            // isVisibleTo(frame) judges visibility relative to the frame, so it works although
            // this window is never shown. Only destination 1, the first unused one, shows lblInfo;
            // no number box shows yet, because every destination starts unused.
            auto* frame = Find<QGroupBox>(w, QStringLiteral("Frame2_%1").arg(n));
            QCOMPARE(Find<QLabel>(w, QStringLiteral("lblInfo_%1").arg(n))->isVisibleTo(frame), n == 1);
            QVERIFY(!Find<QLineEdit>(w, QStringLiteral("txtTelNum_%1").arg(n))->isVisibleTo(frame));
        }
        // QVERIFY2 puts the name of the failing action in the message.
        for (const char* name : {"mnuReadTransFile", "mnuLog", "mnuSendData", "mnuSelPort"})
            QVERIFY2(Action(w, name)->isEnabled(), name);
        QVERIFY(Action(w, "mnuViewVersion")->isEnabled());
    }

    void destinationKindShowsItsControlsAndMarkers() {
        frmSV21 w;
        w.show();
        // Focus and isVisible checks need a shown, active window; qWaitForWindowActive waits until
        // the offscreen platform reports it so.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Destination 2 becomes a mail destination. The Settings arrays are indexed by destination
        // number, so destination 2 is element [2].
        ChooseKind(w, 2, 1);
        QCOMPARE(Settings.TelType[2], kTelMail);
        auto* tel = Find<QLineEdit>(w, "txtTelNum_2");
        QVERIFY(tel->isVisible());
        QVERIFY(tel->hasFocus());
        QVERIFY(Find<QPushButton>(w, "cmdCenter_2")->isVisible());
        // An empty number marks the label red and keeps the centre button disabled until digits
        // arrive.
        QCOMPARE(Ink(Find<QLabel>(w, "lblTelNum_2")), QColor(255, 0, 0));  // empty number
        QVERIFY(!Find<QPushButton>(w, "cmdCenter_2")->isEnabled());
        // keyClicks sends real key events to the focused box, so each digit goes through the same
        // handlers as typing.
        QTest::keyClicks(tel, QStringLiteral("09012345678"));
        QCOMPARE(Settings.TelNum[2], u"09012345678");
        QVERIFY(Ink(Find<QLabel>(w, "lblTelNum_2")) != QColor(255, 0, 0));
        QVERIFY(Find<QPushButton>(w, "cmdCenter_2")->isEnabled());
        QCOMPARE(Ink(Find<QLabel>(w, "lblMailCenter_2")), QColor(255, 0, 0));  // no centre yet
        // The mail-centre dialog: the first centre of the list, then OK.
        QTimer::singleShot(0, [] {
            QWidget* dlg = QApplication::activeModalWidget();
            QVERIFY(dlg);
            dlg->findChild<QComboBox*>(QStringLiteral("cmbCenter"))->setCurrentIndex(1);
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        QTest::mouseClick(Find<QPushButton>(w, "cmdCenter_2"), Qt::LeftButton);
        // Choosing index 1 in the dialog must store the list's object string 1 as the centre
        // number and show its display string 1 in the label.
        QCOMPARE(Settings.CenterNumber[2], CurrentCenterList().ObjectString(1));
        QCOMPARE(Find<QLabel>(w, "lblMailCenter_2")->text(),
                 QString::fromStdU16String(CurrentCenterList().Strings(1)));
        QVERIFY(Ink(Find<QLabel>(w, "lblMailCenter_2")) != QColor(255, 0, 0));
        // The outside-line button follows the chosen centre: enabled exactly when StartsWithD9
        // holds for its number. The check holds whichever centre the list puts first.
        QCOMPARE(Find<QPushButton>(w, "cmdOuter_2")->isEnabled(), StartsWithD9(Settings.CenterNumber[2]));
        // The cursor sits at the end of the box, so the number becomes "09012345678-1". The label
        // turning red again shows this text is rejected, just as an empty number is.
        QTest::keyClicks(tel, QStringLiteral("-1"));
        QCOMPARE(Ink(Find<QLabel>(w, "lblTelNum_2")), QColor(255, 0, 0));
        auto* must = Find<QRadioButton>(w, "optMustCall_2");
        // click() emits the signals a mouse click does, so the handler stores MustCall[2] and
        // restyles the frame caption through its captionBold and captionColor properties.
        must->click();
        QVERIFY(Settings.MustCall[2]);
        QCOMPARE(Find<QGroupBox>(w, "Frame2_2")->property("captionBold").toBool(), true);
        QCOMPARE(Find<QGroupBox>(w, "Frame2_2")->property("captionColor").value<QColor>(),
                 QColor(128, 64, 64));
        // The guidance moved on: destination 1 is still the first unused one.
        QVERIFY(Find<QLabel>(w, "lblInfo_1")->isVisible());
    }

    // Focus is put in a text box first, so the check shows that Ctrl+Shift+D still reaches the
    // window while a line edit holds the keyboard.
    void ctrlShiftDShowsTheHiddenLogWindow() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Find<QLineEdit>(w, "txtTelNum_1")->setFocus();
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // DontShowIfLoaded returns null until the log window has been loaded, so non-null here
        // means the key combination loaded it.
        QVERIFY(DontShowIfLoaded() != nullptr);
        QVERIFY(DontShowIfLoaded()->isVisible());
    }

    void outsideLinePrefixIsReplaced() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Kind 0 is a voice destination, the kind whose number can carry an outside-line prefix.
        ChooseKind(w, 1, 0);
        Type(Find<QLineEdit>(w, "txtTelNum_1"), QStringLiteral("9,,0312345678"));
        // button is captured by value because the timer fires after clickLater has returned.
        auto clickLater = [](const QString& button) {
            QTimer::singleShot(0, [button] {
                QWidget* dlg = QApplication::activeModalWidget();
                QVERIFY(dlg);
                QCOMPARE(dlg->windowTitle(), QStringLiteral("外線発信番号"));
                QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
            });
        };
        auto* outer = Find<QPushButton>(w, "cmdOuter_1");
        // Worked case: "9,,0312345678" with button 3 becomes "3,,0312345678". Only the prefix
        // digit before the commas changes, and both Settings and the box follow.
        clickLater(QStringLiteral("cmdNum_3"));
        QTest::mouseClick(outer, Qt::LeftButton);
        QCOMPARE(Settings.TelNum[1], u"3,,0312345678");
        QCOMPARE(Find<QLineEdit>(w, "txtTelNum_1")->text(), QStringLiteral("3,,0312345678"));
        // Cancel in the dialog leaves the number as it was.
        clickLater(QStringLiteral("cmdCancel"));
        QTest::mouseClick(outer, Qt::LeftButton);
        QCOMPARE(Settings.TelNum[1], u"3,,0312345678");
        // cmdNum_10 removes the prefix and its commas, leaving "0312345678".
        clickLater(QStringLiteral("cmdNum_10"));
        QTest::mouseClick(outer, Qt::LeftButton);
        QCOMPARE(Settings.TelNum[1], u"0312345678");
    }

    void openingADTypeFileSwitchesWindowTitleAndMenu() {
        const std::string d = MakeSettingsFile("d.ini", kTypeD, u"09011112222");
        frmSV21 w;
        // The scripted prompt hands this path to the open dialog, so the command opens d.ini
        // without any real file dialog.
        prompt_->files = {d};
        Action(w, "mnuOpenConfigFile")->trigger();
        QCOMPARE(CurrentType, kTypeD);
        QCOMPARE(w.windowTitle(),
                 QString::fromStdString(d) +
                     QStringLiteral(" - 非常通報装置 Sentovarin 21NDの設定(デジタル回線タイプ)"));
        QCOMPARE(Action(w, "mnuChangeType")->text(), QStringLiteral("Ａタイプの設定"));
        QCOMPARE(Find<QLineEdit>(w, "txtTelNum_1")->text(), QStringLiteral("09011112222"));
        QCOMPARE(Find<QComboBox>(w, "cmbTelType_1")->currentIndex(), 0);
        QVERIFY(!Find<QPushButton>(w, "cmdOuter_1")->isEnabled());  // no outside line on the D type
        QVERIFY(Action(w, "mnuFileRef_0")->isVisible());
        // The recent-file entry gets a "&1 " accelerator prefix before the path. Only slot 0 is
        // used after one open.
        QCOMPARE(Action(w, "mnuFileRef_0")->text(), QStringLiteral("&1 ") + QString::fromStdString(d));
        QVERIFY(!Action(w, "mnuFileRef_1")->isVisible());
        // Index 1 is the second page, where Frame3 is disabled for the D type.
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
        QVERIFY(!Find<QGroupBox>(w, "Frame3")->isEnabled());
        // The window was unchanged, so opening asked no save question and reported no error.
        QVERIFY(prompt_->boxes.empty());
    }

    void chosenSaveThatDoesNotHappenKeepsTheEdits() {
        const std::string other = MakeSettingsFile("other.ini", kTypeA, u"0311112222");
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Making destination 3 kind 2 changes the settings, so every command below first asks
        // whether to save.
        ChooseKind(w, 3, 2);
        QVERIFY(IsSettingsChanged());
        const QString title = w.windowTitle();
        for (const char* command : {"mnuOpenConfigFile", "mnuNewConfigFile", "mnuChangeType", "mnuReadTransFile"}) {
            prompt_->boxes.clear();
            prompt_->dialogs.clear();
            // Yes to the save question, then a cancelled save dialog. The second file would go to
            // an open dialog only if the command wrongly went on; the dialogs.size() of 1 checks
            // that it does not.
            prompt_->answers = {PromptAnswer::Yes};
            prompt_->files = {std::nullopt, other};  // the save dialog is cancelled
            Action(w, command)->trigger();
            QCOMPARE(prompt_->boxes.size(), size_t(1));
            QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].title), QStringLiteral("設定内容の保存"));
            QCOMPARE(prompt_->dialogs.size(), size_t(1));
            QVERIFY2(IsSettingsChanged(), command);
            QCOMPARE(Find<QComboBox>(w, "cmbTelType_3")->currentIndex(), 2);
            QCOMPARE(w.windowTitle(), title);
            QCOMPARE(CurrentType, kTypeA);
            QVERIFY(w.isVisible());
        }
        // No send wizard (frmSendData21) may have opened from the read command either.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QStringLiteral("frmSendData21"));
    }

    void questionBeforeReadingFromTheDevice() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ChooseKind(w, 2, 0);
        prompt_->answers = {PromptAnswer::Cancel};
        Action(w, "mnuReadTransFile")->trigger();
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        // The expected text uses "\r\n" line breaks, as the stored message does.
        QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].text),
                 QStringLiteral("設定内容の変更があります。\r\n現在の設定を保存しますか？"));
        QVERIFY(w.isVisible());
        QCOMPARE(Settings.TelType[2], kTelVoice);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QStringLiteral("frmSendData21"));

        // Saved first, the read goes on: the wizard opens in read mode.
        prompt_->answers = {PromptAnswer::Yes};
        // Yes plus a file name: the settings are saved there first, and only then does the read go
        // on to open the wizard.
        prompt_->files = {dir_->File("before-read.ini")};
        Action(w, "mnuReadTransFile")->trigger();
        QVERIFY(FileExists(dir_->File("before-read.ini")));
        QWidget* wizard = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("frmSendData21")) wizard = top;
        QVERIFY(wizard != nullptr);
        QCOMPARE(wizard->windowTitle(), QStringLiteral("設定内容を読み込む"));
        wizard->close();
        // Flushes deletions posted by the close, so a wizard scheduled for deletion does not
        // linger into later topLevelWidgets scans.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void badFilesLeaveWindowAsItWas() {
        // A folder with a .ini name, a file of binary bytes and a path that does not exist: three
        // ways an open can fail.
        std::filesystem::create_directory(dir_->File("folder.ini"));
        // The explicit length of 10 keeps the two trailing zero bytes, which a plain C string
        // literal would cut off at the first NUL.
        TempDir::WriteBytes(dir_->File("binary.ini"), std::string("\x89PNG\r\n\x1a\n\x00\x00", 10));
        frmSV21 w;
        // The edit marks the settings as changed, so each open first asks to save. The No answer
        // lets it go on to the dialog and then fail.
        Type(Find<QLineEdit>(w, "txtSikibetu"), QStringLiteral("keep"));
        const QString title = w.windowTitle();
        for (const char* name : {"folder.ini", "binary.ini", "missing.ini"}) {
            prompt_->boxes.clear();
            prompt_->answers = {PromptAnswer::No};
            prompt_->files = {dir_->File(name)};
            Action(w, "mnuOpenConfigFile")->trigger();
            QCOMPARE(w.windowTitle(), title);
            // Even after No to saving, a failed open must keep the edits already in Settings.
            QCOMPARE(Settings.IdCode, u"keep");
            QVERIFY(!prompt_->boxes.empty());
            // back() is the last box shown, the failure notice. Earlier boxes in the same round
            // are the save question.
            QVERIFY(QString::fromStdU16String(prompt_->boxes.back().text)
                        .startsWith(QString::fromStdString(dir_->File(name)) + QStringLiteral("は開けませんでした")));
        }
    }

    void tabThreeWithoutMailIsRefused() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tabs = Find<QTabBar>(w, "TabStrip1");
        tabs->setCurrentIndex(1);
        QCOMPARE(w.CurrentTab(), 2);
        // With no mail destination the message page is refused. The bar goes back to index 1,
        // CurrentTab stays 2, and the message page widget stays disabled.
        tabs->setCurrentIndex(2);
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].text),
                 QStringLiteral("通報先に携帯メールが無いのでメッセージを設定する必要はありません"));
        QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].title), QStringLiteral("DU21R設定"));
        // The notice is shown with no icon.
        QCOMPARE(prompt_->boxes[0].icon, PromptIcon::None);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(w.CurrentTab(), 2);
        QVERIFY(!Find<QWidget>(w, "Picture1_2")->isEnabled());
        QVERIFY(Find<QWidget>(w, "Picture1_1")->isEnabled());
    }

    void messagePageMarkersCountsAndSample() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A mail destination on 1 is what allows the message page to open.
        ChooseKind(w, 1, 1);
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
        QCOMPARE(w.CurrentTab(), 3);
        QVERIFY(Find<QWidget>(w, "Picture1_2")->isEnabled());
        QVERIFY(!Find<QWidget>(w, "Picture1_0")->isEnabled());
        auto* box = Find<QLineEdit>(w, "txtMessage_2");
        box->setFocus();
        // Focusing a message box makes it the current message, and its lblMes label turns bold.
        QCOMPARE(w.CurrentMessageIndex(), 2);
        QVERIFY(Find<QLabel>(w, "lblMes_2")->font().bold());
        QVERIFY(!Find<QLabel>(w, "lblMes_1")->font().bold());
        // Anything typed is stored and marked: control characters, emoji, a long paste.
        const QString odd =
            QStringLiteral("火事\t\u0001") + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10000, 'A');
        Type(box, odd);
        // Settings holds exactly what the box holds, with nothing filtered out.
        QCOMPARE(Settings.ContactMessage[2], box->text().toStdU16String());
        QVERIFY(Settings.ContactMessage[2].size() > 10000);
        QCOMPARE(Ink(Find<QLabel>(w, "lblMes_2")), QColor(255, 0, 0));
        QCOMPARE(Ink(Find<QLabel>(w, "lblMojiSuu_2")), QColor(255, 0, 0));
        // The count label shows MessageLength of the stored text, and both labels are red because
        // the text breaks the limits.
        QCOMPARE(Find<QLabel>(w, "lblMojiSuu_2")->text().toInt(), MessageLength(Settings.ContactMessage[2]));
        // repaint() paints the display sample at once, so drawing this text is exercised here and
        // not left to a later event.
        Find<QWidget>(w, "Picture2")->repaint();
        // Three half-width katakana characters count as 3 and clear the red marker.
        Type(box, QStringLiteral("ｶｼﾞ"));
        QVERIFY(Ink(Find<QLabel>(w, "lblMes_2")) != QColor(255, 0, 0));
        QCOMPARE(Find<QLabel>(w, "lblMojiSuu_2")->text(), QStringLiteral("3"));
    }

    void testButtonFillsOnlyEmptyFields() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ChooseKind(w, 1, 1);
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
        // A single space counts as content, so the test button must leave message 3 as it is.
        Type(Find<QLineEdit>(w, "txtMessage_3"), QStringLiteral(" "));
        QTest::mouseClick(Find<QPushButton>(w, "cmdTest"), Qt::LeftButton);
        // Empty fields get the sample texts: the identifier and input messages. lblMojiSuu_9 shows
        // the count of the text filled in at that position.
        QCOMPARE(Find<QLineEdit>(w, "txtSikibetu")->text(), QStringLiteral("テスト"));
        QCOMPARE(Settings.IdCode, u"テスト");
        QCOMPARE(Settings.ContactMessage[1], u"入力信号１");
        QCOMPARE(Settings.ContactMessage[3], u" ");
        QCOMPARE(Settings.ContactMessage[11], u"復電");
        QCOMPARE(Find<QLabel>(w, "lblMojiSuu_9")->text(), QStringLiteral("3"));
    }

    void clearCallNoticeOnceAndTeleconMarkers() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* kind = Find<QComboBox>(w, "cmbTelType_1");
        // The same choice ChooseKind makes, written out, to give destination 1 the mail kind.
        kind->setCurrentIndex(1);
        emit kind->activated(1);
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
        auto* each = Find<QRadioButton>(w, "optClearCallType_2");
        QVERIFY(each->isEnabled());
        // The first choice of the per-input clear call shows an information notice titled 注意.
        each->click();
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].title), QStringLiteral("注意"));
        QCOMPARE(prompt_->boxes[0].icon, PromptIcon::Information);
        QVERIFY(Settings.EachClearCall);
        // A second click on the same option adds no box, so the notice appears only once.
        each->click();
        QCOMPARE(prompt_->boxes.size(), size_t(1));

        auto* telcome = Find<QCheckBox>(w, "chkTelCome");
        // The command boxes stay disabled until incoming calls are allowed with chkTelCome.
        QVERIFY(!Find<QLineEdit>(w, "txtCmd_2")->isEnabled());
        telcome->click();
        QVERIFY(Settings.AllowIncoming);
        QVERIFY(Find<QLineEdit>(w, "txtCmd_2")->isEnabled());
        // Putting the value stored at TeleconCmd[1] into the second command box marks only
        // lblCmd_2 red, not lblCmd_1.
        Type(Find<QLineEdit>(w, "txtCmd_2"), QString::fromStdU16String(Settings.TeleconCmd[1]));
        QCOMPARE(Ink(Find<QLabel>(w, "lblCmd_2")), QColor(255, 0, 0));
        QVERIFY(Ink(Find<QLabel>(w, "lblCmd_1")) != QColor(255, 0, 0));
        // A two-digit password is marked as invalid.
        Type(Find<QLineEdit>(w, "txtPassword"), QStringLiteral("12"));
        QCOMPARE(Ink(Find<QLabel>(w, "lblPassword")), QColor(255, 0, 0));

        // A voice destination ends the clear call per input the next time the page is shown.
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(0);
        auto* kind2 = Find<QComboBox>(w, "cmbTelType_2");
        kind2->setCurrentIndex(0);
        emit kind2->activated(0);
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
        QVERIFY(!each->isEnabled());
        // After destination 2 becomes voice, the per-input option is disabled. optClearCallType_3
        // is selected, and both clear-call flags are false.
        QVERIFY(Find<QRadioButton>(w, "optClearCallType_3")->isChecked());
        QVERIFY(!Settings.EachClearCall && !Settings.AllClearCall);
    }

    void validationTakesTheUserToTheFirstError() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // With untouched settings ValidateSettings returns false and shows no box. It returns true
        // only when it has found and reported errors.
        QVERIFY(!w.ValidateSettings());
        QVERIFY(prompt_->boxes.empty());
        // Destination 4 becomes mail without a number, which is the error the report must point
        // to.
        ChooseKind(w, 4, 1);
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
        Type(Find<QLineEdit>(w, "txtSikibetu"), QStringLiteral("AB"));
        Type(Find<QLineEdit>(w, "txtMessage_1"), QStringLiteral("X"));
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
        QVERIFY(w.ValidateSettings());
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].title), QStringLiteral("設定エラー"));
        QVERIFY(QString::fromStdU16String(prompt_->boxes[0].text)
                    .contains(QStringLiteral("通報先4：電話番号を入力してください。")));
        QCOMPARE(w.CurrentTab(), 1);
        // The error report moves to page 1 and focuses the empty number box of destination 4.
        QVERIFY(Find<QLineEdit>(w, "txtTelNum_4")->hasFocus());
        // Focus as the keyboard gives it, so its frame is drawn.
        QVERIFY(w.testAttribute(Qt::WA_KeyboardFocusChange));
        QCOMPARE(Find<QLabel>(w, "lblMojiSuu_1")->text(), QStringLiteral("4"));  // "AB" + separator + "X"

        // The transfer command stops at the errors: the window stays and no wizard opens.
        prompt_->boxes.clear();
        // With errors still present, the send command shows the one error box and stops there.
        Action(w, "mnuSendData")->trigger();
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QVERIFY(w.isVisible());
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QStringLiteral("frmSendData21"));
    }

    void chatterTimeBoxAndSpin() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
        auto* box = Find<QLineEdit>(w, "txtCT_3");
        // Worked case: "1500ms" keeps its leading digits as 1500. "abc" has none and gives 0.
        Type(box, QStringLiteral("1500ms"));
        QCOMPARE(Settings.ChatterTime[3], 1500);
        Type(box, QStringLiteral("abc"));
        QCOMPARE(Settings.ChatterTime[3], 0);
        Type(box, QStringLiteral("1200"));
        // UpDownCT_2 steps txtCT_3, which stores ChatterTime[3].
        auto* spin = Find<ChatterSpin>(w, "UpDownCT_2");
        // A press on the up arrow starts from the box's value and steps by 100.
        const QPoint up(spin->width() / 2, 3);
        QTest::mousePress(spin, Qt::LeftButton, {}, up);
        QTest::mouseRelease(spin, Qt::LeftButton, {}, up);
        // Up from the box's 1200 by a step of 100 gives 1300, written back to both Settings and
        // the box.
        QCOMPARE(Settings.ChatterTime[3], 1300);
        QCOMPARE(box->text(), QStringLiteral("1300"));
        QCOMPARE(spin->singleStep(), 100);
        Type(box, QStringLiteral("5000"));
        spin->stepBy(-1);  // the wheel or a key steps from the box's value too
        // From the typed 5000, one step down gives 4900.
        QCOMPARE(Settings.ChatterTime[3], 4900);
    }

    void closingFromTheFrameAsksOnceAndSavesRecentFiles() {
        const std::string f = MakeSettingsFile("f.ini", kTypeA, u"0311112222");
        // On the heap, and deleted at the end only after the close and the preferences checks.
        auto* w = new frmSV21;
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The log window is loaded, so the check after the close can show that closing unloads it.
        LoadDontShow();
        prompt_->files = {f};
        Action(*w, "mnuOpenConfigFile")->trigger();
        Type(Find<QLineEdit>(*w, "txtTelNum_1"), QStringLiteral("0399999999"));
        prompt_->boxes.clear();
        prompt_->answers = {PromptAnswer::Cancel};
        // Edited after opening, so a frame close asks to save. Cancel keeps the window open.
        CloseFromFrame(w);
        QVERIFY(w->isVisible());
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        prompt_->answers = {PromptAnswer::No};
        // No closes without saving, after one more question: two boxes in all.
        CloseFromFrame(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(prompt_->boxes.size(), size_t(2));
        QVERIFY(DontShowIfLoaded() == nullptr);
        // The preferences file is read as raw bytes, so the section header is passed through
        // test::Sjis before the search. FILE0 must hold the opened path.
        const std::string prefs = TempDir::ReadBytes(PreferencesFilePath());
        QVERIFY(prefs.find(test::Sjis("[履歴]")) != std::string::npos);
        QVERIFY(prefs.find("FILE0=" + f) != std::string::npos);
        delete w;
    }

    void endCommandAsksOnce() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Type(Find<QLineEdit>(w, "txtSikibetu"), QStringLiteral("x"));
        prompt_->answers = {PromptAnswer::Cancel};
        // Cancel to the save question stops the end command: the window stays and AppEnding stays
        // false.
        Action(w, "mnuEndOfApp")->trigger();
        QVERIFY(w.isVisible());
        QVERIFY(!AppEnding);
        prompt_->answers = {PromptAnswer::No};
        // No ends the program: the window hides, AppEnding is set and the preferences file is
        // written.
        Action(w, "mnuEndOfApp")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(AppEnding);
        QCOMPARE(prompt_->boxes.size(), size_t(2));
        QVERIFY(FileExists(PreferencesFilePath()));
    }

    void failedSaveTellsTheUserAndStaysUnsaved() {
        frmSV21 w;
        Type(Find<QLineEdit>(w, "txtSikibetu"), QStringLiteral("x"));
        // The folder does not exist, so the save fails with the folder-not-found message built
        // around the path.
        const std::string bad = dir_->File("missing-folder/s.ini");
        prompt_->files = {bad};
        Action(w, "mnuMakeConfigFile")->trigger();
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdU16String(prompt_->boxes[0].text),
                 QString::fromStdString(bad) +
                     QStringLiteral("は保存できませんでした\r\nフォルダが見つかりません。\r\n"
                                    "別の場所を選んで保存してください。"));
        // After the failed save the settings still count as changed and the window stays untitled.
        QVERIFY(IsSettingsChanged());
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("(無題) - ")));
        // A save into the existing folder clears the changed state and puts the path in the title.
        prompt_->files = {dir_->File("s.ini")};
        Action(w, "mnuMakeConfigFile")->trigger();
        QVERIFY(!IsSettingsChanged());
        QVERIFY(w.windowTitle().startsWith(QString::fromStdString(dir_->File("s.ini"))));
    }

    void changeOfTypeTwiceReturnsWithNewSettings() {
        frmSV21 w;
        Type(Find<QLineEdit>(w, "txtSikibetu"), QStringLiteral("x"));
        // No to the save question lets the type change go on, which replaces the settings with new
        // ones for the D type and clears the identifier.
        prompt_->answers = {PromptAnswer::No};
        Action(w, "mnuChangeType")->trigger();
        QCOMPARE(CurrentType, kTypeD);
        QVERIFY(w.windowTitle().contains(QStringLiteral("Sentovarin 21ND")));
        QCOMPARE(Find<QLineEdit>(w, "txtSikibetu")->text(), QString());
        // Nothing was edited after the first change, so the second one asks nothing. That is why
        // only one box is recorded.
        Action(w, "mnuChangeType")->trigger();
        QCOMPARE(CurrentType, kTypeA);
        QCOMPARE(prompt_->boxes.size(), size_t(1));  // nothing changed the second time
        QCOMPARE(Action(w, "mnuChangeType")->text(), QStringLiteral("Ｄタイプの設定"));
    }

    void fitsTheScreenWithoutOverlaps() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window must fit within 1024 by 740, and the failure message prints its actual size.
        QVERIFY2(w.width() <= 1024 && w.height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        // Make every kind of control visible once, then look at each page.
        for (int n = 1; n <= 6; ++n) {
            auto* kind = Find<QComboBox>(w, QStringLiteral("cmbTelType_%1").arg(n));
            // n % 3 for n = 1 to 6 gives kinds 1, 2, 0, 1, 2, 0, so every kind appears. Mail on 1
            // and 4 also lets the message page open in the loop below.
            kind->setCurrentIndex(n % 3);
            emit kind->activated(n % 3);
        }
        auto* tabs = Find<QTabBar>(w, "TabStrip1");
        for (int t = 0; t < 3; ++t) {
            tabs->setCurrentIndex(t);
            // Processing events lets visibility and layout changes from the tab switch settle
            // before geometry is measured.
            QApplication::processEvents();
            QWidget* page = Find<QWidget>(w, QStringLiteral("Picture1_%1").arg(t));
            const QList<QWidget*> all = page->findChildren<QWidget*>();
            for (QWidget* a : all) {
                // Hidden and unnamed widgets are skipped. Group boxes are skipped too, since they
                // are meant to contain other controls.
                if (!a->isVisible() || a->objectName().isEmpty() || qobject_cast<QGroupBox*>(a)) continue;
                const QRect ra(a->mapTo(page, QPoint(0, 0)), a->size());
                QVERIFY2(page->rect().contains(ra), qPrintable(a->objectName()));
                for (QWidget* b : all) {
                    if (b == a || !b->isVisible() || b->objectName().isEmpty() || qobject_cast<QGroupBox*>(b))
                        continue;
                    // A widget and its own ancestor or child overlap by design, so such pairs are
                    // not compared.
                    if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                    const QRect rb(b->mapTo(page, QPoint(0, 0)), b->size());
                    QVERIFY2(!ra.intersects(rb),
                             qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
                }
            }
        }
    }

    void unsavedChangesBoxSpeaksJapanese() {
        // The real message box, with Qt's own texts on its standard buttons.
        QtPrompt real;
        // The real message box replaces the scripted prompt for this one command, so Qt's own
        // button texts can be read.
        SetCurrentPrompt(&real);
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ChooseKind(w, 1, 0);
        QStringList buttons;
        QTimer::singleShot(0, [&buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            // Cancel closes the box and keeps the edits.
            box->button(QMessageBox::Cancel)->click();
        });
        Action(w, "mnuNewConfigFile")->trigger();
        // real is destroyed when the slot returns, so the scripted prompt is put back before any
        // check that could return early.
        SetCurrentPrompt(prompt_.get());
        QCOMPARE(buttons.size(), 3);
        // startsWith accepts a button text that adds something after the Japanese word.
        for (const QString& word : {QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")}) {
            QVERIFY2(std::any_of(buttons.begin(), buttons.end(), [&](const QString& t) { return t.startsWith(word); }),
                     qPrintable(buttons.join(QLatin1Char('|'))));
        }
        QVERIFY(IsSettingsChanged());  // Cancel kept the edits
    }

    void saveDialogOpensAtTheCurrentFile() {
        const std::string f = MakeSettingsFile("site.ini", kTypeA, u"0311112222");
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        prompt_->files = {f};
        Action(w, "mnuOpenConfigFile")->trigger();
        QtPrompt real;
        // The real file dialog is used so that its starting folder and preselected file can be
        // read.
        SetCurrentPrompt(&real);
        QString folder, file;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            folder = dlg->directory().absolutePath();
            file = dlg->selectedFiles().value(0);
            // Rejecting the dialog cancels the save without writing anything.
            dlg->reject();
        });
        Action(w, "mnuMakeConfigFile")->trigger();
        SetCurrentPrompt(prompt_.get());
        // The save dialog opens in the folder of the file opened above, with its name preselected.
        QCOMPARE(folder, QFileInfo(QString::fromStdString(f)).absolutePath());
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("site.ini"));
    }

    void keysForTabsAndFileCommands() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tabs = Find<QTabBar>(w, "TabStrip1");
        Find<QLineEdit>(w, "txtTelNum_1")->setFocus();
        // Without a mail destination the message page is passed over, without a notice.
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.CurrentTab(), 2);
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.CurrentTab(), 1);
        QVERIFY(prompt_->boxes.empty());
        ChooseKind(w, 2, 1);
        // With mail on destination 2, two Ctrl+PageDown presses go from page 1 to page 3.
        // Ctrl+Shift+Backtab goes back to 2, Ctrl+PageUp to 1, and once more wraps to 3.
        QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.CurrentTab(), 3);
        QVERIFY(Find<QWidget>(w, "Picture1_2")->isEnabled());
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.CurrentTab(), 2);
        QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.CurrentTab(), 3);
        QVERIFY(prompt_->boxes.empty());

        // The file commands, their keys shown in the menu.
        const std::pair<const char*, QString> keys[] = {
            {"mnuNewConfigFile", QStringLiteral("Ctrl+N")},
            {"mnuOpenConfigFile", QStringLiteral("Ctrl+O")},
            {"mnuOverwriteFile", QStringLiteral("Ctrl+S")},
            {"mnuMakeConfigFile", QStringLiteral("Ctrl+Shift+S")},
        };
        // QKeySequence::toString() gives the portable text, so the comparison does not depend on
        // the platform.
        for (const auto& [name, key] : keys) QCOMPARE(Action(w, name)->shortcut().toString(), key);
        prompt_->answers = {PromptAnswer::Cancel};
        // Three cancelled file dialogs are queued, but only the two save dialogs use them; Cancel
        // to the question stops the open before its dialog.
        prompt_->files = {std::nullopt, std::nullopt, std::nullopt};
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(prompt_->boxes.size(), size_t(1));  // the unsaved-changes question before opening
        QCOMPARE(prompt_->dialogs.size(), size_t(2));  // Cancel to the question: no open dialog
        QCOMPARE(QString::fromStdU16String(prompt_->dialogs[0].title), QStringLiteral("名前をつけて保存"));
        QCOMPARE(QString::fromStdU16String(prompt_->dialogs[1].title), QStringLiteral("名前をつけて保存"));
        prompt_->answers = {PromptAnswer::No};
        // Ctrl+N with No to saving starts new settings, which leaves nothing changed and
        // destination 2 unused again.
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!IsSettingsChanged());
        QCOMPARE(Settings.TelType[2], kTelNotUsed);
    }

    void limitItemOfAnOpenedFileIsApplied() {
        // Item 2 allows 25 full-width characters; the file says 50.
        const std::string f = dir_->File("limits.ini");
        TempDir::WriteBytes(f, test::Sjis("[設定]\r\nSentovarin の機種=3\r\n通報種別1=1\r\n"
                                          "電話番号1=09012345678\r\n文字制限番号=2\r\n"
                                          "送信最大全角文字数=50\r\n送信最大半角文字数=50\r\n"));
        // The limits the program holds for item 2, read before opening, are what Settings must
        // take instead of the file's 50.
        const MojiLimitItem item = ReadMojiLimitItem(2);
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        prompt_->files = {f};
        Action(w, "mnuOpenConfigFile")->trigger();
        QCOMPARE(Settings.MojiLimitNo, int16_t(2));
        QCOMPARE(Settings.MaxFullWidth, item.MaxFullWidth);
        QCOMPARE(Settings.MaxHalfWidth, item.MaxHalfWidth);
        QCOMPARE(Settings.AllowKuten, item.AllowKuten);
        // The file's limits were overridden by the item, so what would be sent differs from the
        // file.
        QVERIFY(IsSettingsChanged());  // what would be sent differs from the file
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
        // The limit list shows index 2 and its help text from the same item.
        QCOMPARE(Find<QComboBox>(w, "cmbMojiLimit")->currentIndex(), 2);
        QCOMPARE(Find<QLabel>(w, "lblLimitHelp")->text(), QString::fromStdU16String(item.Help));
        // 26 full-width characters are over the item's limit.
        Type(Find<QLineEdit>(w, "txtMessage_1"), QString(26, QChar(0x6F22)));
        QCOMPARE(Ink(Find<QLabel>(w, "lblMojiSuu_1")), QColor(255, 0, 0));

        // A file whose limits agree with its item opens unchanged.
        const std::string agreeing = MakeSettingsFile("agree.ini", kTypeA, u"0311112222");
        // The previous open left changes, so the save question comes first. No lets the agreeing
        // file open.
        prompt_->answers = {PromptAnswer::No};
        prompt_->files = {agreeing};
        Action(w, "mnuOpenConfigFile")->trigger();
        QVERIFY(!IsSettingsChanged());
    }

    void newSettingsOrTypeChangeLeaveAnEmptyMessagePage() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tabs = Find<QTabBar>(w, "TabStrip1");
        for (const char* command : {"mnuNewConfigFile", "mnuChangeType"}) {
            // Each round sets mail on destination 1 and opens the message page, so the command
            // below starts from page 3.
            ChooseKind(w, 1, 1);
            tabs->setCurrentIndex(2);
            QCOMPARE(w.CurrentTab(), 3);
            prompt_->answers = {PromptAnswer::No};
            Action(w, command)->trigger();
            // Both commands return to the first page, with the message page disabled again.
            QCOMPARE(tabs->currentIndex(), 0);
            QCOMPARE(w.CurrentTab(), 1);
            QVERIFY(Find<QWidget>(w, "Picture1_0")->isEnabled());
            QVERIFY(!Find<QWidget>(w, "Picture1_2")->isEnabled());
            QVERIFY(Find<QWidget>(w, "Picture1_0")->isVisible());
        }
        // One save question for each command, and no refusal notice from the message page.
        QCOMPARE(prompt_->boxes.size(), size_t(2));  // the two questions, no notice
    }

    void teleconLabelsLookDisabledWhenDisabled() {
        frmSV21 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Find<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
        auto* telcome = Find<QCheckBox>(w, "chkTelCome");
        telcome->click();
        // Two digits make the command invalid, so its label turns red while the box is enabled.
        Type(Find<QLineEdit>(w, "txtCmd_2"), QStringLiteral("12"));
        auto* label = Find<QLabel>(w, "lblCmd_2");
        QCOMPARE(Ink(label), QColor(255, 0, 0));
        // Unchecking disables the command boxes. The disabled colour of the red label must then
        // match that of an ordinary label, lblHelpPassword, so the red does not show through.
        telcome->click();
        QVERIFY(!label->isEnabled());
        const QColor grey = Find<QLabel>(w, "lblHelpPassword")->palette().color(QPalette::Disabled, QPalette::WindowText);
        QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), grey);
        QVERIFY(grey != QColor(255, 0, 0));
        // Enabled again, the label is red once more, since the two digits are still invalid.
        telcome->click();
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    }

    void displaySampleIsReadable() {
        frmSV21 w;
        // The window is not shown: only the font's resolved pixel size is compared with the font
        // Qt gives to message boxes.
        const QFontInfo sample(Find<QWidget>(w, "Picture2")->font());
        const QFontInfo box(QApplication::font("QMessageBox"));
        QVERIFY2(sample.pixelSize() >= box.pixelSize(),
                 qPrintable(QStringLiteral("%1 < %2").arg(sample.pixelSize()).arg(box.pixelSize())));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(FrmSV21Test)
#include "frmSV21_test.moc"
