#include "ui/core/startup_qt.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "ui/core/frmSelSVType.h"
#include "ui/editor/frmSV21.h"
#include "core/settings_file.h"
#include "core/device_settings.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"

namespace du21r {

QtStartupHost::~QtStartupHost() { SetBusyPointer(false); }

void QtStartupHost::SetBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtStartupHost::LoadCodeTables() { du21r::LoadCodeTables(); }

std::u16string QtStartupHost::CheckReferenceData() {
    const std::string path = ReferenceDataFilePath();
    return ReferenceProblemText(path, CheckReferenceFile(path));
}

void QtStartupHost::ShowTypeSelection() {
    auto* selection = new frmSelSVType;
    selection->setAttribute(Qt::WA_DeleteOnClose);
    if (!fileToOpen_.empty()) selection->Preselect(SettingsFileType(fileToOpen_));
    QObject::connect(selection, &frmSelSVType::typeChosen, [file = fileToOpen_] {
        frmSV21* main = OpenMainWindow();
        if (file.empty()) return;
        // Once the selection window has gone, so a refusal shows over the main window.
        QTimer::singleShot(0, main, [main, file] { main->Commands().OpenGivenFile(file); });
    });
    QObject::connect(selection, &frmSelSVType::endApplicationRequested, [] { EndApplication(); });
    selection->show();
}

void QtStartupHost::LoadHiddenLogWindow() { LoadDontShow(); }

frmSV21* OpenMainWindow() {
    auto* main = new frmSV21;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    return main;
}

void EndApplication() { UnloadDontShow(); }

void UnloadAllWindows() {
    // Only windows without a parent: a parent deletes its own dialogs.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->parentWidget() == nullptr) windows.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : windows) delete w.data();
    UnloadDontShow();
}

}  // namespace du21r
