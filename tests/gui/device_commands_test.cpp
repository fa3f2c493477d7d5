// The main window's device commands on the offscreen platform against
// du21r-devsim through the real serial layer: a write keeps a backup, a restore
// chosen from the list writes it back through the wizard, a verify compares
// without touching the working settings, the log window shows the history,
// and the settings sheet goes to a PDF.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "common/run_program.h"
#include "common/scripted_prompt.h"
#include "common/settings_fixture.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "devsim_child.h"
#include "encoding/reference_data.h"
#include "link/device_backup.h"
#include "link/link_test_support.h"
#include "link/port_paths.h"
#include "link/transfer_history.h"
#include "support/app_paths.h"
#include "ui/editor/frmSV21.h"
#include "ui/link/device_commands_qt.h"
#include "ui/link/frmDontShow.h"
#include "ui/link/transfer_entry_qt.h"

using namespace du21r;

// Each test slot gets a fresh scratch program folder, scripted prompt and shown plain main widget
// from init(), and cleanup() tears them down in reverse order. The slots drive the real device
// commands and transfer wizard, two of them against the simulator child process.
class DeviceCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    // Tests queue file choices and answers on the prompt before a command runs, then read back the
    // boxes and dialogs it recorded to check what the user would have seen.
    std::unique_ptr<test::ScriptedPrompt> prompt_;
    // Stands in for the main window: it is the parent handed to the commands, and RunThrough
    // checks it is still shown once the wizard has gone.
    std::unique_ptr<QWidget> main_;
    // Counts calls of the refresh callback handed to StartRestore and StartVerify.
    int refreshed_ = 0;

    template <typename T>
    static T* Child(QWidget* w, const char* name) {
        // findChild returns null when no descendant has that object name.
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    // Next on STEP 1 runs the exchange; then the cable is unplugged and the
    // wizard closed from its closing page.
    void RunThrough(frmSendData21* w, const test::DevsimChild& sim) {
        QVERIFY(w != nullptr);
        // The guard turns null when the wizard is deleted, which is how the end of this helper
        // sees it closed.
        QPointer<frmSendData21> guard(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The exchange runs inside this click, so the step label already reads STEP 3 right after
        // it.
        QTest::mouseClick(Child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QCOMPARE(Child<QLabel>(w, "lblStepNumb")->text(), QStringLiteral("STEP 3"));
        sim.PullCable();
        auto* next = Child<QPushButton>(w, "cmdNext");
        // QTRY_VERIFY spins the event loop until the wizard has noticed the hang-up and enabled
        // Next.
        QTRY_VERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(main_->isVisible());
    }

    // Starts the write wizard parented to main_; callers assign Settings just before, and the
    // backup checks rely on that order.
    frmSendData21* Write() {
        return StartTransfer(main_.get(), false, TransferHooks{}, [] { return false; });
    }

private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        prompt_ = std::make_unique<test::ScriptedPrompt>();
        // Starting from an empty program folder is why the first restore in a test finds no
        // backups and the history holds only this test's lines.
        test::UseAsProgramFolder(*dir_);
        CurrentFilePath.clear();
        ResetSettings(Settings);
        SetComAuto(false);
        // Auto detection is off and port 1 is fixed, matching the path override to the simulator's
        // link in the test.
        SetComPort(1);
        clearComuniStatus();
        refreshed_ = 0;
        main_ = std::make_unique<QWidget>();
        main_->show();
    }
    void cleanup() {
        // The main widget goes first so windows parented to it close before the folder they may
        // write to is removed.
        main_.reset();
        UnloadDontShow();
        ClearCommPathOverrides();
        prompt_.reset();
        // The program folder setting is reset before the scratch directory it named is deleted.
        SetProgramFolder("");
        dir_.reset();
    }

    void writeKeepsABackupRestoreWritesItBackVerifyCompares() {
        test::DevsimChild sim(dir_->File("sentovarin"),
                              {"--internal", dir_->File("internal.bin"), "--external", dir_->File("external.bin")});
        QVERIFY(sim.Ready());
        // Port 1 now opens the simulator's symlink, which keeps working after PullCable because
        // the simulator replugs behind the same link.
        SetCommPathOverride(1, sim.Link());
        const DeviceSettings a = test::FullSettings(0);
        // The two sets differ at least in the password: the verify further down reports 1234 for B
        // and 7391 for A.
        const DeviceSettings b = test::FullSettings(1);

        // Nothing to restore yet.
        QVERIFY(StartRestore(main_.get(), {}) == nullptr);
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QVERIFY(prompt_->boxes[0].text == kNoBackupsText);
        prompt_->boxes.clear();

        // Two writes leave one backup, and the list shows it holds A, the settings the device held
        // before the second write replaced them with B.
        Settings = a;
        RunThrough(Write(), sim);
        Settings = b;
        RunThrough(Write(), sim);
        auto backups = ListDeviceBackups();
        QCOMPARE(backups.size(), size_t(1));

        // The list window offers it with its row.
        {
            frmRestoreBackup list(backups);
            auto* tree = Child<QTreeWidget>(&list, "lstBackups");
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("Ａタイプ"));
            QCOMPARE(tree->topLevelItem(0)->text(4), QString::fromStdU16String(a.TelNum[1]));
            // With a single row, the folder chosen by default is that backup's folder.
            QCOMPARE(list.ChosenFolder(), backups[0].folder);
        }

        // Restore: chosen from the list, through the wizard; a D-type window
        // gets its own type back afterwards.
        CurrentType = kTypeD;
        // The chooser takes the first backup; while the wizard runs, CurrentType is A, the
        // backup's type, and after RunThrough it is D again.
        frmSendData21* w = StartRestore(
            main_.get(), [this] { ++refreshed_; },
            [](std::vector<DeviceBackup>& list) { return list.front().folder; });
        QCOMPARE(CurrentType, kTypeA);
        RunThrough(w, sim);
        QCOMPARE(CurrentType, kTypeD);
        QCOMPARE(refreshed_, 1);
        // The restore first kept a backup of B, so two backups exist now.
        QCOMPARE(ListDeviceBackups().size(), size_t(2));  // B was kept before A went back
        CurrentType = kTypeA;

        // Verify: the device holds A again; the working settings stay B.
        Settings = a;
        // SavedSettings and CurrentFilePath hold marker values so the checks after the verify can
        // tell it left them untouched.
        SavedSettings = b;
        CurrentFilePath = "/keep/this.ini";
        RunThrough(StartVerify(main_.get(), [this] { ++refreshed_; }), sim);
        QCOMPARE(refreshed_, 2);
        QVERIFY(Settings == a);
        QVERIFY(SavedSettings == b);
        QCOMPARE(CurrentFilePath, std::string("/keep/this.ini"));
        QVERIFY(!prompt_->boxes.empty());
        QVERIFY(prompt_->boxes.back().text == u"本体の設定は設定内容と一致しています。");
        prompt_->boxes.clear();
        // With Settings now B and the device still holding A, the message starts with the mismatch
        // text and lists each differing field, for example the password as setting 1234 and device
        // 7391.
        Settings = b;
        RunThrough(StartVerify(main_.get(), {}), sim);
        QVERIFY(prompt_->boxes.back().text.find(u"本体の設定は設定内容と異なります。") == 0);
        QVERIFY(prompt_->boxes.back().text.find(u"パスワード：設定 「1234」、本体 「7391」") != std::u16string::npos);

        std::vector<std::string> lines;
        QVERIFY(ReadTransferHistory(lines));
        // One line per transfer, in order: the two writes, the restore, the matching verify and
        // the differing verify.
        QCOMPARE(lines.size(), size_t(5));
        QVERIFY(lines[2].find(",DU21R,復元,") != std::string::npos);
        // The restore line names the settings.ini inside the chosen backup folder.
        QVERIFY(lines[2].find(backups[0].folder + "/settings.ini") != std::string::npos);
        QVERIFY(lines[3].find(",照合,") != std::string::npos && lines[3].find(",一致,") != std::string::npos);
        QVERIFY(lines[4].find(",相違,") != std::string::npos);

        // The log window shows the last lines.
        ShowDontShow();
        auto* history = LoadDontShow().findChild<QPlainTextEdit*>(QStringLiteral("txtHistory"));
        QVERIFY(history != nullptr);
        QVERIFY(history->toPlainText().endsWith(QString::fromStdString(lines[4])));
        // The log window text begins with the history header and ends with the newest line.
        QVERIFY(history->toPlainText().startsWith(QString::fromStdString(TransferHistoryHeader())));
    }

    void theFileMenuOffersTheCommands() {
        frmSV21 w;
        const std::pair<const char*, const char*> entries[] = {{"mnuRestoreDevice", "本体の設定を元に戻す..."},
                                                               {"mnuVerifyDevice", "本体の設定と照合..."},
                                                               {"mnuPrint", "印刷..."},
                                                               {"mnuExportPdf", "PDFに出力..."}};
        for (const auto& [name, text] : entries) {
            auto* action = w.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action != nullptr, name);
            QCOMPARE(action->text(), QString::fromUtf8(text));
        }
        // Nothing kept yet: the restore command says so in one box.
        w.findChild<QAction*>(QStringLiteral("mnuRestoreDevice"))->trigger();
        QCOMPARE(prompt_->boxes.size(), size_t(1));
        QVERIFY(prompt_->boxes[0].title == kRestoreTitle);
        // PDF: a cancelled file dialog does nothing more.
        prompt_->files.push_back(std::nullopt);
        w.findChild<QAction*>(QStringLiteral("mnuExportPdf"))->trigger();
        QCOMPARE(prompt_->dialogs.size(), size_t(1));
        QCOMPARE(prompt_->boxes.size(), size_t(1));
    }

    void printPreviewOffersThePassword() {
        Settings = test::FullSettings(1);
        bool seen = false;
        // PrintSettingsSheet blocks in the preview's modal loop, so this zero-delay timer runs
        // while the preview is open. If no preview is the active modal widget, seen stays false
        // and the test fails.
        QTimer::singleShot(0, [&seen] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview) return;
            auto* box = preview->findChild<QCheckBox*>(QStringLiteral("chkShowPassword"));
            seen = box != nullptr && !box->isChecked();
            // Checking the box redraws the preview, and the reject then closes it so
            // PrintSettingsSheet can return.
            if (box) box->setChecked(true);  // the preview is drawn again
            preview->reject();
        });
        PrintSettingsSheet(main_.get());
        QVERIFY(seen);
    }

    void pdfOfTheWorkingSettings() {
        Settings = test::FullSettings(1);
        CurrentFilePath = dir_->File("ビル.INI");
        const std::string pdf = dir_->File("sheet.pdf");
        prompt_->files.push_back(pdf);
        // A No answer to the password question keeps it masked, so the sheet shows asterisks.
        prompt_->answers.push_back(PromptAnswer::No);  // the password stays masked
        ExportSettingsSheetPdf();
        QCOMPARE(prompt_->dialogs.size(), size_t(1));
        // The suggested path is the working file's name with its extension replaced by .pdf:
        // ビル.INI becomes ビル.pdf in the same folder.
        QCOMPARE(prompt_->dialogs[0].initialPath, dir_->File("ビル.pdf"));
        // pdftotext must be installed; exit code 0 means it read the file, and its text output is
        // searched for the file name, sample text and mask.
        const test::ProgramRun text = test::RunProgram("/bin/sh", {"-c", "pdftotext '" + pdf + "' -"});
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.out.find("ビル.INI") != std::string::npos);
        QVERIFY(text.out.find("ｶｻｲ ｹｲﾎｳ") != std::string::npos);
        QVERIFY(text.out.find("****") != std::string::npos);

        // A folder that does not exist: one box that says where.
        prompt_->boxes.clear();
        prompt_->files.push_back(dir_->File("none/sheet.pdf"));
        prompt_->answers.push_back(PromptAnswer::Yes);
        ExportSettingsSheetPdf();
        // After the clear, two boxes are recorded, and the second starts with the save failure
        // text.
        QCOMPARE(prompt_->boxes.size(), size_t(2));
        QVERIFY(prompt_->boxes[1].text.find(u"PDFを保存できませんでした。") == 0);
    }
};

QTEST_MAIN(DeviceCommandsTest)
#include "device_commands_test.moc"
