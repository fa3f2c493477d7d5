// The main window's File-menu commands around the device and the handover:
// "本体の設定を元に戻す..." (a backup chosen in frmRestoreBackup written back
// through the transfer wizard), "本体の設定と照合..." (a read through the
// wizard compared with the working settings, the result in a box), "印刷..."
// (the settings sheet in a print preview) and "PDFに出力...".
//
// Object names: frmRestoreBackup, lstBackups, cmdRestore, cmdCancel;
// chkShowPassword in the print preview's tool bar.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "link/device_backup.h"
#include "ui/link/frmSendData21.h"

class QTreeWidget;
class QPushButton;

namespace du21r {

// The list of backups, newest first; Accepted when one was chosen.
class frmRestoreBackup : public QDialog {
    Q_OBJECT
public:
    frmRestoreBackup(std::vector<DeviceBackup> backups, QWidget* parent = nullptr);
    // The chosen backup's folder ("" when none).
    std::string ChosenFolder() const;

private:
    std::vector<DeviceBackup> backups_;
    QTreeWidget* lstBackups_;
    QPushButton* cmdRestore_;
};

// "本体の設定を元に戻す...": lists the backups (a box when there are none),
// and writes the chosen one back through the wizard, which keeps a backup of
// what the device holds first. The device type is the backup's during the
// transfer and the main window's again afterwards. `refresh` runs when the
// wizard closes. Returns the wizard, or nullptr when nothing was started.
frmSendData21* StartRestore(QWidget* mainWindow, std::function<void()> refresh,
                            std::function<std::string(std::vector<DeviceBackup>&)> choose = {});

// "本体の設定と照合...": reads the device through the wizard without changing
// the working settings, compares and shows the result in a box. `refresh`
// runs when the wizard closes.
frmSendData21* StartVerify(QWidget* mainWindow, std::function<void()> refresh);

// "印刷...": the settings sheet of the working settings in a print preview,
// with a check box that shows the password.
void PrintSettingsSheet(QWidget* parent);

// "PDFに出力...": asks for a file name and whether to show the password, and
// writes the sheet as a PDF; a failure is told in a box.
void ExportSettingsSheetPdf();

}  // namespace du21r
