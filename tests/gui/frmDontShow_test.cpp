// The hidden communication log window on the offscreen platform: loaded
// invisibly, it shows the status lines, the system log lines, the settings
// report and the voice chart, and opens on Ctrl+Shift+D.
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "link/settings_report.h"
#include "link/transfer_log.h"
#include "support/app_paths.h"
#include "support/syslog.h"

using namespace du21r;

// Drives the hidden log window through free functions rather than through the object. LoadDontShow
// creates the one instance or returns it, UnloadDontShow destroys it, and DontShowIfLoaded reports
// whether an instance exists. Most tests rely on cleanup to unload the window, clear the status
// record and reset CurrentType, so status lines and reports from one test do not reach the next.
// All tests share one temporary program folder, which holds a copy of DEFAULT.CFG, and the code
// tables are loaded once for the whole run.
class FrmDontShowTest : public QObject {
    Q_OBJECT

    test::TempDir dir_;

    // Calls LoadDontShow, so reading a box loads the window when it is not loaded yet; the name
    // must match an existing text box.
    static QString Box(const char* name) {
        return LoadDontShow().findChild<QPlainTextEdit*>(QString::fromLatin1(name))->toPlainText();
    }
    static QPushButton* Button(const char* name) {
        return LoadDontShow().findChild<QPushButton*>(QString::fromLatin1(name));
    }

private slots:
    // The program folder is set and DEFAULT.CFG is copied into it before LoadCodeTables runs, so
    // loading works from the temporary directory.
    void initTestCase() {
        SetProgramFolder(dir_.Path());
        test::TempDir::WriteBytes(dir_.File("DEFAULT.CFG"),
                                  test::TempDir::ReadBytes(DU21R_SOURCE_DATA_DIR "/DEFAULT.CFG"));
        LoadCodeTables();
        CurrentType = kTypeNone;
    }
    // Runs after every test: unloading first means each test starts with no window, and clearing
    // the status record stops old lines from reappearing when the next test loads the window.
    void cleanup() {
        UnloadDontShow();
        clearComuniStatus();
        CurrentType = kTypeNone;
    }
    void cleanupTestCase() { SetProgramFolder(""); }

    // Two loads return the same address, and loading alone never shows the window.
    void loadsHiddenWithItsCaptions() {
        frmDontShow& w = LoadDontShow();
        QCOMPARE(&LoadDontShow(), &w);  // one instance
        QVERIFY(!w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("非表示用フォーム"));
        const std::vector<std::pair<const char*, const char*>> labels{{"lblVoice", "録音音声"},
                                                                      {"lblSendValue", "送信コード"},
                                                                      {"lblLog", "記録済みのログ"},
                                                                      {"lblComuniStatus", "通信プロセス"}};
        for (const auto& [name, caption] : labels) {
            QCOMPARE(w.findChild<QLabel*>(QString::fromLatin1(name))->text(), QString::fromUtf8(caption));
        }
        QCOMPARE(Button("cmdDelComuniMemo")->text(), QStringLiteral("通信ログ削除"));
        QCOMPARE(Button("cmdClose")->text(), QStringLiteral("閉じる"));
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("Picture1")) != nullptr);
    }

    // Each status call appends one line of name, full-width colon and value; an empty value leaves
    // only the name, and bytes are printed as uppercase hex, of which only the first two are
    // checked here. The lines also reach the transfer log file, and the delete button clears both
    // the box and that file.
    void statusLinesFillTheBoxAndDeleteClearsThem() {
        LoadDontShow();
        G_viewComuniStatus(u"受信", u"");
        const uint8_t bytes[] = {0x0A, 0xFF, 0x3C};
        G_viewComuniStatusBytes(u"受信", bytes);
        G_viewComuniStatus(u"照合", u"正常");
        const QStringList lines = Box("txtComuniStatus").split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("受信"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("受信：0AFF")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("照合：正常"));
        QVERIFY(FileExists(TransferLogPath()));

        QTest::mouseClick(Button("cmdDelComuniMemo"), Qt::LeftButton);
        QCOMPARE(Box("txtComuniStatus"), QString());
        QVERIFY(!FileExists(TransferLogPath()));
    }

    // Lines sent while no window exists are kept and appear once the window loads;
    // DontShowIfLoaded is checked first because Box itself loads the window.
    void linesBeforeLoadingAreShownOnLoad() {
        UnloadDontShow();
        G_viewComuniStatus(u"日時", u"2004/05/10 14:32");  // nothing loaded: only the record
        QCOMPARE(DontShowIfLoaded(), nullptr);
        QCOMPARE(Box("txtComuniStatus"), QStringLiteral("日時：2004/05/10 14:32"));
    }

    void systemLogBoxShowsTheKeptLines() {
        // The log file is written in Shift JIS with CRLF endings, but the box shows the decoded
        // lines joined by plain newlines with no trailing empty line.
        test::TempDir::WriteBytes(dir_.File("SYSTEM.LOG"), test::Sjis("2004/01/01 10:00:00 一行目\r\n"
                                                                      "2004/01/01 10:00:01 二行目\r\n"));
        // InitSysLog reads the file before G_showLogMsg pushes the kept lines toward the box.
        InitSysLog();
        G_showLogMsg();
        QCOMPARE(Box("txtLog"), QStringLiteral("2004/01/01 10:00:00 一行目\n2004/01/01 10:00:01 二行目"));
    }

    void chartFillsColumnsByLength() {
        frmDontShow& w = LoadDontShow();
        // Offsets 224+k and 240+k hold the high and low bytes of slot k's end address, so slot 2's
        // end of 792 is stored as 3 and 24.
        std::vector<uint8_t> internal(256, 0);
        // Slot 0: base 0, end 304 (full); slot 1: end equals its base 320 (empty);
        // slot 2: base 640, end 640 + 152 (half).
        const int ends[3] = {304, 320, 640 + 152};
        for (int k = 0; k < 3; ++k) {
            internal[static_cast<size_t>(224 + k)] = static_cast<uint8_t>(ends[k] >> 8);
            internal[static_cast<size_t>(240 + k)] = static_cast<uint8_t>(ends[k] & 0xFF);
        }
        // Slots 3 to 15 end at their own base, so they draw no bar.
        for (int k = 3; k < 16; ++k) {
            internal[static_cast<size_t>(224 + k)] = static_cast<uint8_t>(VoiceSlotBase(k) >> 8);
            internal[static_cast<size_t>(240 + k)] = static_cast<uint8_t>(VoiceSlotBase(k) & 0xFF);
        }
        SetVoiceLength(internal);
        auto* chart = w.findChild<QWidget*>(QStringLiteral("Picture1"));
        // At a width of 320 pixels each of the 16 columns is 20 pixels wide, and the probe reads
        // the middle of column k at x = 20k + 10.
        chart->resize(320, 152);
        const QImage image = chart->grab().toImage();
        const int column = image.width() / 16;
        auto black = [&](int k, int y) { return image.pixelColor(k * column + column / 2, y) == QColor(Qt::black); };
        // The full slot is black near the top, and the half slot is black near the bottom but not
        // at a quarter of the height, so bars rise from the bottom in proportion to their length.
        QVERIFY(black(0, 5));
        QVERIFY(!black(1, image.height() - 5));
        QVERIFY(black(2, image.height() - 5));
        QVERIFY(!black(2, image.height() / 4));
        QVERIFY(!black(15, image.height() - 5));
    }

    // BuildSettingsReport yields CRLF lines with a final line break, while the box holds LF lines
    // without the last break, so the expected text is normalised before comparing.
    void reportIsBuiltAgainOnActivation() {
        CurrentType = kTypeA;
        ResetSettings(Settings);
        frmDontShow& w = LoadDontShow();
        std::u16string expected;
        QVERIFY(BuildSettingsReport(expected));
        QVERIFY(!expected.empty());
        QCOMPARE(Box("txtSendValue") + QLatin1Char('\n'),
                 QString::fromStdU16String(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        // Showing and activating the window rebuilds the report, so the number set here appears in
        // the box.
        Settings.TelNum[1] = u"0312345678";
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(Box("txtSendValue").contains(QStringLiteral("0312345678")));
    }

    // A password containing a letter makes the report fail, which leaves the box empty and shows
    // at least one message box. A refresh with unchanged settings adds no further box, and after
    // the password is corrected the refresh fills the box, again without any box.
    void failedReportIsNotRetriedForTheSameSettings() {
        test::ScriptedPrompt prompt;
        CurrentType = kTypeA;
        ResetSettings(Settings);
        Settings.Password = u"12a4";
        frmDontShow& w = LoadDontShow();
        QCOMPARE(Box("txtSendValue"), QString());
        const size_t boxes = prompt.boxes.size();
        QVERIFY(boxes >= 1);
        w.RefreshSettingsReport();
        QCOMPARE(prompt.boxes.size(), boxes);

        Settings.Password = u"1234";
        w.RefreshSettingsReport();
        QVERIFY(!Box("txtSendValue").isEmpty());
        QCOMPARE(prompt.boxes.size(), boxes);
    }

    // Both the close button and a close request only hide the window; DontShowIfLoaded still
    // returns the same instance.
    void closeHidesButKeepsTheWindowLoaded() {
        for (bool byButton : {true, false}) {
            ShowDontShow();
            frmDontShow* w = DontShowIfLoaded();
            QVERIFY(w != nullptr && w->isVisible());
            if (byButton) {
                QTest::mouseClick(Button("cmdClose"), Qt::LeftButton);
            } else {
                w->close();
            }
            QVERIFY(!w->isVisible());
            QCOMPARE(DontShowIfLoaded(), w);
        }
    }

    // The shortcut lives on a host widget that must be active to receive the key; the press loads
    // the window if needed and shows it.
    void ctrlShiftDShowsTheWindow() {
        QWidget host;
        InstallDontShowShortcut(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QTest::keyClick(&host, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(DontShowIfLoaded() != nullptr);
        QVERIFY(DontShowIfLoaded()->isVisible());
    }

    // After unloading, the status, voice-length and log calls still run, and none of them creates
    // a window again.
    void unloadedWindowNoLongerListens() {
        LoadDontShow();
        UnloadDontShow();
        QCOMPARE(DontShowIfLoaded(), nullptr);
        G_viewComuniStatus(u"送信", u"V");  // must not reach a deleted window
        SetVoiceLength(std::vector<uint8_t>(256, 0));
        G_showLogMsg();
        QCOMPARE(DontShowIfLoaded(), nullptr);
    }
};

QTEST_MAIN(FrmDontShowTest)
#include "frmDontShow_test.moc"
