#include "ui/core/startup_qt.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "support/version.h"
#include "ui/core/frmSelSVType.h"
#include "ui/editor/frmSV21.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "ui/support/japanese_ui_qt.h"

namespace du21r {

namespace {

// The desktop entry, icon and metainfo share this name.
constexpr char kDesktopId[] = "org.du21r.du21r";

// The window icon, from the same pictures the desktop uses. Decoding them
// waits until the first window has been painted: the window manager takes
// the icon as well a moment later.
void SetApplicationIcon() {
    static bool set = false;
    if (set) return;
    set = true;
    QIcon icon;
    for (const char* size : {"48", "256"})
        icon.addFile(QStringLiteral(":/du21r/icons/du21r-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
}

}  // namespace

void PrepareApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("DU21R"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersionString));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    PrepareJapaneseUi(app);
    WarnIfNoJapaneseFont(CanShowJapanese(QApplication::font()));
}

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

void QtStartupHost::LoadCodeTables() {
    // One reading of the file serves the code tables and the check after them.
    const Cls_Ini reference = ReadReferenceData(ReferenceDataFilePath());
    du21r::LoadCodeTables(reference);
    referenceProblem_ = CheckReferenceFile(reference);
}

std::u16string QtStartupHost::CheckReferenceData() {
    const std::string path = ReferenceDataFilePath();
    return ReferenceProblemText(path, referenceProblem_ ? *referenceProblem_ : CheckReferenceFile(path));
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

namespace {

// Loads the hidden log window, and gives the application its window icon,
// once the first frame of the application is on the screen, so the user sees
// the selection window without waiting for a window he does not see. It waits for the first paint of any visible window
// (the selection window, or the main window should a choice come first) and
// loads the window from the event loop just after that frame is flushed. The
// end of the application before then cancels the load.
class HiddenWindowLoader : public QObject {
public:
    HiddenWindowLoader() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isVisible()) {
            painted_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued twice: the first turn of the event loop ends the repaint
            // and flushes the frame, along with whatever else that frame
            // queued; the load comes in the turn after.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (!AppEnding) {
                                SetApplicationIcon();
                                LoadDontShow();
                            }
                            deleteLater();
                        },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool painted_ = false;
};

QPointer<HiddenWindowLoader>& PendingLoader() {
    static QPointer<HiddenWindowLoader> loader;
    return loader;
}

void CancelHiddenWindowLoad() { delete PendingLoader().data(); }

}  // namespace

void QtStartupHost::LoadHiddenLogWindow() {
    if (DontShowIfLoaded() != nullptr || !PendingLoader().isNull()) return;
    PendingLoader() = new HiddenWindowLoader;
}

frmSV21* OpenMainWindow() {
    auto* main = new frmSV21;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    return main;
}

void EndApplication() {
    CancelHiddenWindowLoad();
    UnloadDontShow();
}

void UnloadAllWindows() {
    // Only windows without a parent: a parent deletes its own dialogs.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->parentWidget() == nullptr) windows.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : windows) delete w.data();
    CancelHiddenWindowLoad();
    UnloadDontShow();
}

}  // namespace du21r
