/*
 * Implements the restore, verify, print and PDF commands on top of the transfer wizard and the
 * settings sheet, all reading the globals Settings and CurrentType. StartRestore lists the
 * backups, lets a chooser (frmRestoreBackup by default) return a folder, loads that backup,
 * switches CurrentType to the backup's type and starts a writing wizard whose write hooks are a
 * BackupRestorer. StartVerify starts the wizard and, in its afterExchange callback, puts the
 * working settings and type back before comparing the device's images with the remapped read
 * settings. The print and PDF commands build the sheet from the current globals each time they
 * render.
 */
#include "ui/link/device_commands_qt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "core/device_settings.h"
#include "editor/settings_sheet.h"
#include "link/device_verify.h"
#include "support/app_paths.h"
#include "support/user_prompt.h"
#include "text/cp932.h"
#include "ui/link/transfer_entry_qt.h"
#include "ui/sheet/settings_sheet_qt.h"

namespace du21r {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

constexpr char16_t kVerifyTitle[] = u"本体の設定と照合";
constexpr char16_t kPdfTitle[] = u"PDFに出力";

// Deletes `object` when the wizard goes.
template <typename T>
void OwnedBy(QObject* wizard, T* object) {
    // The connection has no context object, so the lambda runs once, when the wizard emits
    // destroyed; the object therefore lives exactly as long as the wizard.
    QObject::connect(wizard, &QObject::destroyed, [object] { delete object; });
}

}  // namespace

frmRestoreBackup::frmRestoreBackup(std::vector<DeviceBackup> backups, QWidget* parent)
    : QDialog(parent), backups_(std::move(backups)) {
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(Q(kRestoreTitle));
    lstBackups_ = new QTreeWidget(this);
    lstBackups_->setObjectName(QStringLiteral("lstBackups"));
    lstBackups_->setRootIsDecorated(false);
    lstBackups_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headers;
    // Rows are added in the order of backups_, so a tree row index is also an index into backups_,
    // which ChosenFolder relies on.
    for (const auto& c : BackupListColumns()) headers << Q(c);
    lstBackups_->setHeaderLabels(headers);
    for (const auto& b : backups_) {
        QStringList cells;
        for (const auto& c : BackupListRow(b)) cells << Q(c);
        lstBackups_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    lstBackups_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Selecting the first row lets Enter or the restore button act at once, without a click in the
    // list.
    if (!backups_.empty()) lstBackups_->setCurrentItem(lstBackups_->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(this);
    cmdRestore_ = buttons->addButton(QStringLiteral("書き戻す"), QDialogButtonBox::AcceptRole);
    cmdRestore_->setObjectName(QStringLiteral("cmdRestore"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts like the restore button.
    connect(lstBackups_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // The restore button is enabled only while some row is current.
    connect(lstBackups_, &QTreeWidget::currentItemChanged, this,
            [this] { cmdRestore_->setEnabled(lstBackups_->currentItem() != nullptr); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstBackups_);
    layout->addWidget(buttons);
    resize(720, 360);
}

std::string frmRestoreBackup::ChosenFolder() const {
    const int row = lstBackups_->indexOfTopLevelItem(lstBackups_->currentItem());
    // With no current item indexOfTopLevelItem gives -1, and the bounds check turns that into "",
    // which StartRestore treats as a cancel.
    return row >= 0 && static_cast<size_t>(row) < backups_.size() ? backups_[static_cast<size_t>(row)].folder : "";
}

frmSendData21* StartRestore(QWidget* mainWindow, std::function<void()> refresh,
                            std::function<std::string(std::vector<DeviceBackup>&)> choose) {
    std::vector<DeviceBackup> backups = ListDeviceBackups();
    if (backups.empty()) {
        MsgBox(kNoBackupsText, PromptButtons::OK, PromptIcon::Information, kRestoreTitle);
        return nullptr;
    }
    // The default chooser runs frmRestoreBackup modally; a rejected dialog yields "".
    if (!choose) {
        choose = [mainWindow](std::vector<DeviceBackup>& list) {
            frmRestoreBackup window(list, mainWindow);
            return window.exec() == QDialog::Accepted ? window.ChosenFolder() : std::string();
        };
    }
    const std::string folder = choose(backups);
    // An empty folder (cancelled or nothing chosen) starts nothing and shows no message.
    if (folder.empty()) return nullptr;
    auto backup = std::make_unique<DeviceBackup>();
    std::string error;
    if (!LoadDeviceBackup(folder, *backup, error)) {
        MsgBox(std::u16string(u"本体の設定の控えを読み込めません。") + u"\r\n" + FromUtf8(error), PromptButtons::OK,
               PromptIcon::Exclamation, kRestoreTitle);
        return nullptr;
    }

    // The handshake expects the backup's device type while the wizard runs.
    const int16_t mainType = CurrentType;
    // mainType is kept so that both the wizard's showMainWindow hook and the failed start below
    // can put the main window's type back.
    CurrentType = backup->type;
    // QPointer turns null if the main window is destroyed before the hook runs, so the hook does
    // not show a deleted widget.
    QPointer<QWidget> main(mainWindow);
    TransferHooks hooks;
    hooks.showMainWindow = [main, mainType] {
        CurrentType = mainType;
        if (main) main->show();
    };
    // The refresh runs after a read whatever its outcome; the bool is ignored.
    hooks.DataReaded = [refresh](bool) {
        if (refresh) refresh();
    };
    hooks.DataWrited = [refresh] {
        if (refresh) refresh();
    };
    frmSendData21* wizard = StartTransfer(mainWindow, false, std::move(hooks));
    if (!wizard) {
        // The wizard did not start, so the type switched above is put back here.
        CurrentType = mainType;
        return nullptr;
    }
    TransferWizard& w = wizard->Wizard();
    // The restorer works on the wizard's own session and state and asks through
    // AskWriteWithoutBackup; it is installed as the wizard's write hooks and deleted with the
    // wizard.
    auto* restorer = new BackupRestorer(*backup, w.Session(), w.State(), AskWriteWithoutBackup);
    OwnedBy(wizard, restorer);
    w.SetWriteHooks(restorer);
    w.Journal().SetKind(TransferKind::Restore);
    // The journal records the run as a restore and names the settings file inside the chosen
    // backup's folder.
    w.Journal().SetSettingsFile(JoinPath(backup->folder, kBackupSettingsFile));
    return wizard;
}

frmSendData21* StartVerify(QWidget* mainWindow, std::function<void()> refresh) {
    TransferHooks hooks;
    // The working settings stay as they are: only the fields are shown again.
    hooks.DataReaded = [refresh](bool) {
        if (refresh) refresh();
    };
    frmSendData21* wizard = StartTransfer(mainWindow, true, std::move(hooks));
    if (!wizard) return nullptr;
    TransferWizard& w = wizard->Wizard();
    w.Journal().SetKind(TransferKind::Verify);
    // Copies of the working settings and type are captured by value, so the callback can restore
    // them after the read has overwritten the globals.
    const DeviceSettings working = Settings;
    const int16_t type = CurrentType;
    // The callback holds a reference to the wizard's TransferWizard, which is the object that
    // stores and calls it.
    w.afterExchange = [&w, working, type](int16_t result) {
        // A read replaces the working settings (and, searching, the type): both come back.
        Settings = working;
        CurrentType = type;
        // A non-zero result is a failed exchange: the globals are already restored and nothing is
        // compared or reported.
        if (result != 0) return;
        // Laid out for the device's version, as a write would lay them out.
        RemapCenterNumbers();
        // The remapped settings are copied out and the working ones put back at once, so the
        // globals are left as they were before the read.
        const DeviceSettings compared = Settings;
        Settings = working;
        const auto& in = w.Session().InternalImage();
        const auto& ex = w.Session().ExternalImage();
        VerifyReport report;
        // When the comparison itself fails, neither the journal outcome nor the result box is set.
        if (!CompareDeviceWithSettings(compared, std::span<const uint8_t>(in.data(), 256),
                                       std::span<const uint8_t>(ex.data(), 4096), report))
            return;
        w.Journal().SetOutcome(report.equal ? u"一致" : u"相違",
                               report.deviceHeldNoSettings ? u"本体に設定がありません" : u"");
        MsgBox(VerifyReportText(report), PromptButtons::OK,
               report.equal ? PromptIcon::Information : PromptIcon::Exclamation, kVerifyTitle);
    };
    return wizard;
}

void PrintSettingsSheet(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("印刷"));
    auto* showPassword = new QCheckBox(QStringLiteral("パスワードを表示する"), &preview);
    showPassword->setObjectName(QStringLiteral("chkShowPassword"));
    // The check box goes into the first tool bar the preview holds; it is owned by the preview
    // either way.
    if (auto* bar = preview.findChild<QToolBar*>()) bar->addWidget(showPassword);
    // Each paint request rebuilds the sheet from the current globals and reads the check box at
    // that moment.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [showPassword](QPrinter* p) {
        RenderSettingsSheet(BuildSettingsSheet(Settings, CurrentType, WorkingSheetOptions(showPassword->isChecked())),
                            *p);
    });
    // updatePreview makes the preview ask for painting again, so toggling the box re-renders the
    // sheet with or without the password.
    QObject::connect(showPassword, &QCheckBox::toggled, &preview, [&preview] {
        if (auto* view = preview.findChild<QPrintPreviewWidget*>()) view->updatePreview();
    });
    preview.exec();
}

void ExportSettingsSheetPdf() {
    FileDialogRequest request;
    request.title = kPdfTitle;
    request.filter = u"PDF ファイル (*.pdf)|*.pdf";
    request.defaultExt = u"*.pdf";
    if (!CurrentFilePath.empty()) {
        // The proposed name is the current file with its extension replaced: "/a/set.dat" gives
        // "/a/set.pdf", while in "/a.b/set" the dot lies before the last slash, so the whole path
        // is kept and ".pdf" appended.
        const auto dot = CurrentFilePath.find_last_of('.');
        const auto slash = CurrentFilePath.find_last_of('/');
        request.initialPath =
            (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? CurrentFilePath.substr(0, dot)
                                                                                     : CurrentFilePath) +
            ".pdf";
    }
    const std::optional<std::string> path = CurrentPrompt().SaveFileName(request);
    if (!path) return;
    // The password question comes only after a path was chosen; cancelling the file dialog asks
    // nothing.
    const bool showPassword =
        MsgBox(u"パスワードを表示しますか？", PromptButtons::YesNo, PromptIcon::Question, kPdfTitle) == PromptAnswer::Yes;
    std::string error;
    // On failure the error text from WriteSettingsSheetPdf is shown between the fixed lines of the
    // box.
    if (!WriteSettingsSheetPdf(BuildSettingsSheet(Settings, CurrentType, WorkingSheetOptions(showPassword)), *path,
                               error))
        MsgBox(std::u16string(u"PDFを保存できませんでした。") + u"\r\n" + FromUtf8(error) + u"\r\n" +
                   u"保存先のフォルダーと空き容量を確かめてから、もう一度行ってください。",
               PromptButtons::OK, PromptIcon::Exclamation, kPdfTitle);
}

}  // namespace du21r
