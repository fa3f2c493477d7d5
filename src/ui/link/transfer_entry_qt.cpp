/*
 * Opens the link windows from the main window. The wizard and the monitor hide the main window and
 * show themselves non-modally with WA_DeleteOnClose; a callback guarded by QPointer shows the main
 * window again and does nothing if it was destroyed meanwhile. Port selection runs as a modal
 * dialog on the stack.
 */
#include "ui/link/transfer_entry_qt.h"

#include <QPointer>

#include "ui/link/frmLogging.h"
#include "ui/link/frmSelCommPort.h"

namespace du21r {

frmSendData21* StartTransfer(QWidget* mainWindow, bool readMode, TransferHooks hooks,
                             const std::function<bool()>& validateSettings) {
    // When the check refuses, the main window stays visible and the caller gets null.
    if (!MayOpenTransferWizard(readMode, validateSettings)) return nullptr;
    if (!hooks.showMainWindow) {
        QPointer<QWidget> main(mainWindow);
        hooks.showMainWindow = [main] {
            if (main) main->show();
        };
    }
    if (mainWindow) mainWindow->hide();
    auto* wizard = new frmSendData21(readMode, std::move(hooks));
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->show();
    return wizard;
}

void ShowPortSelection(QWidget* parent) {
    frmSelCommPort window(parent);
    window.exec();
}

frmLogging* ShowPortMonitor(QWidget* mainWindow) {
    QPointer<QWidget> main(mainWindow);
    if (mainWindow) mainWindow->hide();
    auto* monitor = new frmLogging([main] {
        if (main) main->show();
    });
    monitor->setAttribute(Qt::WA_DeleteOnClose);
    monitor->show();
    return monitor;
}

}  // namespace du21r
