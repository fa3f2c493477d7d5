// The start-up of the desktop application on the offscreen platform, through
// the same host main() uses: the selection window with the pointer restored,
// the hidden log window, the main window opened on a choice, and the end.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "common/scripted_prompt.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "ui/core/frmSelSVType.h"
#include "core/startup.h"
#include "ui/core/startup_qt.h"
#include "ui/editor/frmSV21.h"
#include "ui/link/frmDontShow.h"
#include "ui/support/japanese_ui_qt.h"
#include "support/app_paths.h"
#include "text/cp932.h"

using namespace du21r;

// Each test gets a fresh scratch program folder holding copies of the reference file and the three
// step bitmaps, and a scripted prompt in place of real message boxes. cleanup() unloads every
// window, so the next test starts with none.
class StartupWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    // Records each message box the code under test raises, with its title and text, instead of
    // showing it. Tests read boxes to count the boxes and check their wording. It is made in
    // init() and dropped in cleanup().
    std::unique_ptr<test::ScriptedPrompt> prompt_;

    // Finds a window of type T that is on screen, or returns nullptr.
    template <typename T>
    static T* Visible() {
        // This scans only top-level widgets and skips hidden ones, so the hidden window loaded at
        // start-up is never returned here; DontShowIfLoaded() is used for that window instead.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) return t;
        }
        return nullptr;
    }

    // Runs start-up with a host that has no command-line file. The file tests build QtStartupHost
    // host(file) themselves.
    static StartupResult Start() {
        QtStartupHost host;
        return RunStartup(host);
    }

private slots:
    // Runs once, before the first test.
    void initTestCase() {
        // The tests look at the windows after each close themselves.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Runs before each test. It points the program folder at the new scratch directory, copies in
    // the start-up files, and resets CurrentType so no type chosen in an earlier test carries
    // over.
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        prompt_ = std::make_unique<test::ScriptedPrompt>();
        SetProgramFolder(dir_->Path());
        // Start-up reads these four files from the program folder. missingFileLoadsNoWindow
        // deletes Step3.bmp from this copy to make start-up fail.
        for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
            test::TempDir::WriteBytes(dir_->File(name),
                                      test::TempDir::ReadBytes(std::string(DU21R_SOURCE_DATA_DIR "/") + name));
        }
        CurrentType = kTypeNone;
    }
    void cleanup() {
        // Windows are unloaded first, while the prompt and the program folder still exist. Only
        // then is the prompt dropped, the folder setting emptied and the directory removed.
        UnloadAllWindows();
        QApplication::restoreOverrideCursor();  // in case a failing test left it
        prompt_.reset();
        SetProgramFolder("");
        dir_.reset();
    }

    // After a normal start the selection window is shown and the wait cursor is gone. The hidden
    // window is loaded but not shown, no box has been raised and no type is chosen yet.
    void showsSelectionWithPointerRestored() {
        QCOMPARE(Start(), StartupResult::Running);
        QVERIFY(Visible<frmSelSVType>() != nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // QTRY_VERIFY spins the event loop, because the hidden window arrives only after the first
        // frame is painted, not within Start().
        QTRY_VERIFY(DontShowIfLoaded() != nullptr);
        QVERIFY(!DontShowIfLoaded()->isVisible());
        QVERIFY(prompt_->boxes.empty());
        QCOMPARE(static_cast<int>(CurrentType), 0);
    }

    // Clicking the D button goes through a real mouse event. It opens the main window in that
    // type, with the type shown in the title, and the selection window is then deleted.
    void dTypeButtonOpensTheMainWindowInDType() {
        QCOMPARE(Start(), StartupResult::Running);
        // QPointer turns null when the widget is deleted, which lets the test wait for the
        // selection window to go away.
        QPointer<frmSelSVType> selection = Visible<frmSelSVType>();
        QTest::mouseClick(selection->findChild<QPushButton*>(QStringLiteral("cmdSV21D")), Qt::LeftButton);
        frmSV21* main = Visible<frmSV21>();
        QVERIFY(main != nullptr);
        // The value this test expects after the D button; the file test below checks the same
        // value against a D-type file.
        QCOMPARE(static_cast<int>(CurrentType), 4);
        QCOMPARE(main->windowTitle(),
                 QStringLiteral("(無題) - 非常通報装置 Sentovarin 21NDの設定(デジタル回線タイプ)"));
        QTRY_VERIFY(selection.isNull());
        QTRY_VERIFY(DontShowIfLoaded() != nullptr);
    }

    // The hidden window is created lazily: not during Start(), but in the event-loop turn after
    // the selection window is first exposed, and only once.
    void hiddenWindowIsLoadedOnceTheFirstFrameIsPainted() {
        QCOMPARE(Start(), StartupResult::Running);
        QPointer<frmSelSVType> selection = Visible<frmSelSVType>();
        QVERIFY(selection != nullptr);
        // Nothing has been painted yet: the hidden window waits for that.
        QCOMPARE(DontShowIfLoaded(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(selection));
        QTRY_VERIFY(DontShowIfLoaded() != nullptr);
        QVERIFY(!DontShowIfLoaded()->isVisible());
        // The window icon comes in the same turn, in the sizes the desktop has.
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        // The window icon must offer both of these sizes.
        QVERIFY(sizes.contains(QSize(48, 48)) && sizes.contains(QSize(256, 256)));
        frmDontShow* loaded = DontShowIfLoaded();
        // Forcing another paint, then letting events run for 20 ms, gives a second frame. The
        // unchanged pointer shows that a later frame does not load the window again.
        selection->update();
        QTest::qWait(20);
        QCOMPARE(DontShowIfLoaded(), loaded);  // loaded once
    }

    // Pressing the quit button before the event loop has run means no frame is ever painted. The
    // 20 ms wait lets any queued load run, and none must.
    void endingBeforeTheFirstFrameLoadsNoHiddenWindow() {
        QCOMPARE(Start(), StartupResult::Running);
        QPointer<frmSelSVType> selection = Visible<frmSelSVType>();
        selection->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        QTRY_VERIFY(selection.isNull());
        QTest::qWait(20);
        QCOMPARE(DontShowIfLoaded(), nullptr);
    }

    // Choosing A and then the menu's end command closes the main window, unloads the hidden window
    // and sets AppEnding.
    void endCommandUnloadsTheHiddenWindow() {
        QCOMPARE(Start(), StartupResult::Running);
        Visible<frmSelSVType>()->findChild<QPushButton*>(QStringLiteral("cmdSV21A"))->click();
        QPointer<frmSV21> main = Visible<frmSV21>();
        QVERIFY(main != nullptr);
        // trigger() runs the action as the menu would. Nothing was edited, so no save question is
        // raised.
        main->findChild<QAction*>(QStringLiteral("mnuEndOfApp"))->trigger();
        QTRY_VERIFY(main.isNull());
        QCOMPARE(DontShowIfLoaded(), nullptr);
        QVERIFY(AppEnding);
        QVERIFY(prompt_->boxes.empty());  // nothing changed: no question
    }

    // The same quit as above, but by mouse. DontShowIfLoaded() is checked before any wait, since
    // the click ends start-up before a first frame.
    void quitButtonEndsTheApplication() {
        QCOMPARE(Start(), StartupResult::Running);
        QPointer<frmSelSVType> selection = Visible<frmSelSVType>();
        QTest::mouseClick(selection->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QCOMPARE(DontShowIfLoaded(), nullptr);
        QTRY_VERIFY(selection.isNull());
        QCOMPARE(Visible<frmSV21>(), nullptr);
    }

    // DU21R FILE.INI: the file's type is preselected, and whichever type is
    // chosen the file opens as the open command opens it.
    void fileFromTheCommandLineOpensAfterTheChoice() {
        // The file holds the D type and a phone number, so the test can see that the file itself
        // was loaded.
        const std::string file = dir_->File("site.ini");
        QVERIFY(test::WriteVoiceSettingsFile(file, kTypeD, u"0311112222"));
        // Two rounds: the empty name means press Return on the preselected button; "cmdSV21A"
        // means click the other type's button.
        for (const char* chosen : {"", "cmdSV21A"}) {  // Enter on the preselected button; the other type
            QtStartupHost host(file);
            QCOMPARE(RunStartup(host), StartupResult::Running);
            QPointer<frmSelSVType> selection = Visible<frmSelSVType>();
            QVERIFY(selection != nullptr);
            auto* d = selection->findChild<QPushButton*>(QStringLiteral("cmdSV21D"));
            // Only the button for the file's type is made the default; the other type's button
            // stays an ordinary button.
            QVERIFY(d->isDefault());
            QVERIFY(!selection->findChild<QPushButton*>(QStringLiteral("cmdSV21A"))->isDefault());
            // Checks the first character, so the empty entry takes the keyboard path, which also
            // needs the D button to hold the focus.
            if (*chosen == '\0') {
                QCOMPARE(selection->focusWidget(), d);
                QTest::keyClick(d, Qt::Key_Return);
            } else {
                selection->findChild<QPushButton*>(QString::fromLatin1(chosen))->click();
            }
            frmSV21* main = Visible<frmSV21>();
            QVERIFY(main != nullptr);
            // QTRY_COMPARE because the file is opened after the main window is shown, in a later
            // event-loop turn.
            QTRY_COMPARE(CurrentFilePath, file);
            // Even after clicking A, the type is D's value, so the type stored in the file
            // overrides the button that was pressed.
            QCOMPARE(static_cast<int>(CurrentType), 4);  // the file's type, whichever was chosen
            QVERIFY(Settings.TelNum[1] == u"0311112222");
            // The title starts with the opened file's path.
            QVERIFY(main->windowTitle().startsWith(QString::fromStdString(file) + QStringLiteral(" - ")));
            QVERIFY(prompt_->boxes.empty());
            // Closes this round's windows, so the next round starts from the selection window
            // alone.
            UnloadAllWindows();
        }
    }

    // A file named on the command line that cannot be read leaves the buttons as if no file were
    // given. After the choice it gives exactly one box, with the open command's message, and no
    // file is kept as current.
    void unreadableFileFromTheCommandLineIsReportedOnce() {
        const std::string file = dir_->File("missing.ini");
        QtStartupHost host(file);
        QCOMPARE(RunStartup(host), StartupResult::Running);
        QPointer<frmSelSVType> selection = Visible<frmSelSVType>();
        // No type to preselect: the window is as without a file.
        QVERIFY(!selection->findChild<QPushButton*>(QStringLiteral("cmdSV21A"))->isDefault());
        QVERIFY(!selection->findChild<QPushButton*>(QStringLiteral("cmdSV21D"))->isDefault());
        selection->findChild<QPushButton*>(QStringLiteral("cmdSV21A"))->click();
        // The box comes only after the choice, and in a later turn, hence QTRY.
        QTRY_COMPARE(prompt_->boxes.size(), size_t{1});
        // The open command's own message, naming the file.
        QVERIFY(prompt_->boxes[0].text.rfind(FromUtf8(file) + u"は開けませんでした", 0) == 0);
        QCOMPARE(CurrentFilePath, std::string());
        // No type came from the file, so the type is the one the clicked A button sets.
        QCOMPARE(static_cast<int>(CurrentType), 3);
    }

    // A reference file that is not in CP932 gives one warning box. The same text is written to
    // SYSTEM.LOG, and start-up still reaches the selection window without ending.
    void referenceFileSavedAsUtf8IsOneWarningAndStartUpGoesOn() {
        // The shipped file converted to UTF-8, as an editor on Linux may save it.
        const std::string cp932 = test::TempDir::ReadBytes(dir_->File("DEFAULT.CFG"));
        // The CP932 bytes are decoded to UTF-16 and wrapped in a QString, and toStdString() then
        // writes them back out as UTF-8.
        const QString utf8 = QString::fromStdU16String([&] {
            std::u16string text;
            DecodeCp932(cp932, text);
            return text;
        }());
        test::TempDir::WriteBytes(dir_->File("DEFAULT.CFG"), utf8.toStdString());
        QCOMPARE(Start(), StartupResult::Running);
        QVERIFY(Visible<frmSelSVType>() != nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(prompt_->boxes.size(), size_t{1});
        QVERIFY(prompt_->boxes[0].title == u"DU21R設定");
        // Both the box and the log must begin with, or contain, this text naming the file's full
        // path.
        const std::u16string named = u"コード変換用ファイル " + FromUtf8(dir_->File("DEFAULT.CFG"));
        QVERIFY(prompt_->boxes[0].text.rfind(named, 0) == 0);
        std::u16string log;
        // SYSTEM.LOG is stored in CP932, so it is decoded before the search.
        DecodeCp932(test::TempDir::ReadBytes(dir_->File("SYSTEM.LOG")), log);
        QVERIFY(log.find(named) != std::u16string::npos);
        QVERIFY(!AppEnding);
    }

    // With one bitmap missing, start-up returns Failed. No window, hidden or shown, is loaded, the
    // cursor is restored, there is exactly one start-up error box, and AppEnding is set.
    void missingFileLoadsNoWindow() {
        ::remove(dir_->File("Step3.bmp").c_str());
        QCOMPARE(Start(), StartupResult::Failed);
        QCOMPARE(Visible<frmSelSVType>(), nullptr);
        QCOMPARE(DontShowIfLoaded(), nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(prompt_->boxes.size(), size_t{1});
        QVERIFY(prompt_->boxes[0].title == u"プログラム起動エラー");
        QVERIFY(AppEnding);
    }

    // CanShowJapanese must agree with whether the font database lists any Japanese family, both
    // for the application font and for a family that does not exist.
    void japaneseFontCheckAgreesWithTheFontsInstalled() {
        PrepareJapaneseUi(*qApp);
        // The expected answer is taken from the platform's own font list, so the test holds
        // whether or not Japanese fonts are installed.
        const bool installed = !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
        QCOMPARE(CanShowJapanese(QApplication::font()), installed);
        // A family that does not exist is stood in for by the system's fallback.
        QCOMPARE(CanShowJapanese(QFont(QStringLiteral("No Such Family 21V"))), installed);
        // The box comes exactly when the check fails.
        WarnIfNoJapaneseFont(CanShowJapanese(QApplication::font()));
        QCOMPARE(prompt_->boxes.size(), size_t(installed ? 0 : 1));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test, with init() and
// cleanup() around each.
QTEST_MAIN(StartupWindowsTest)
#include "startup_windows_test.moc"
