// What the main window calls to reach the device link's windows: the transfer
// wizard (write and read), the port selection and the port monitor.
#pragma once

#include <QWidget>
#include <functional>

#include "ui/link/frmSendData21.h"

namespace du21r {

class frmLogging;

// mnuSendData (readMode false) and mnuReadTransFile (readMode true). A write
// first runs `validateSettings` (the main window's ValidateSettings: true when
// it found and listed errors) and goes on only when there were none or the
// preference "IgnoreErrors" is set; a read is never validated. Then the main
// window is hidden and the wizard shown, not modal. When the wizard closes,
// whatever the outcome, the main window is shown again and `hooks` tell it
// (DataReaded / DataWrited); `hooks.showMainWindow` may stay empty, the main
// window is then shown with QWidget::show. Returns the wizard (it deletes
// itself when closed), or nullptr when validation stopped the write.
frmSendData21* StartTransfer(QWidget* mainWindow, bool readMode, TransferHooks hooks,
                             const std::function<bool()>& validateSettings = {});

// mnuSelPort: the port selection window, modal.
void ShowPortSelection(QWidget* parent);

// mnuLog: hides the main window and shows the port monitor, not modal; closing
// the monitor shows the main window again. The monitor deletes itself when closed.
frmLogging* ShowPortMonitor(QWidget* mainWindow);

}  // namespace du21r
