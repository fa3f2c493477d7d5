/*
 * The About box: a parentless, non-modal dialog showing the program's texts and file locations,
 * with a button that starts a system-information program. When AboutDisablesMainWindow allows it
 * for CurrentType, showing the box disables the main window and sets holdsMainWindow_. hideEvent
 * and the destructor both release it, and the flag makes that happen once. The SysInfo button
 * passes the folders, names and launcher to StartSysInfo; SetSysInfoSearch can replace all three.
 */
#include "ui/support/frmAbout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "core/device_settings.h"

namespace du21r {
namespace {

// Turns CR LF into LF so that labels break a line only once.
QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class DetachedLauncher : public ProgramLauncher {
public:
    // Starts the program with no arguments and does not wait for it. The result is true only when
    // the start succeeded.
    bool Start(const std::string& path) override {
        return QProcess::startDetached(QString::fromStdString(path), {});
    }
};

}  // namespace

frmAbout::frmAbout(QWidget* mainWindow)
    : QDialog(nullptr),  // not a child: disabling the main window must not disable the box
      mainWindow_(mainWindow),
      sysInfoFolders_(SysInfoFolders()),
      sysInfoNames_(SysInfoProgramNames()),
      ownLauncher_(std::make_unique<DetachedLauncher>()),
      launcher_(ownLauncher_.get()) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(ToQ(kAboutCaption));

    lblTitle_ = new QLabel(ToQ(AboutTitleText()), this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle_->font();
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);

    lblVersion_ = new QLabel(ToQ(AboutVersionText()), this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));

    lblDescription_ = new QLabel(ToQ(AboutDescriptionText()), this);
    lblDescription_->setObjectName(QStringLiteral("lblDescription"));
    lblDescription_->setWordWrap(true);

    // Where the program keeps its files; selectable, so a path can be copied.
    lblFiles_ = new QLabel(ToQ(AboutFilesText(CurrentFileLocations(), ReferenceDataFilePath())), this);
    lblFiles_->setObjectName(QStringLiteral("lblFiles"));
    lblFiles_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    cmdOK_ = new QPushButton(ToQ(kAboutOkCaption), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdSysInfo_ = new QPushButton(ToQ(kAboutSysInfoCaption), this);
    cmdSysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    // Enter presses the focused button; elsewhere it means OK.
    cmdSysInfo_->setAutoDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdSysInfo_);
    buttons->addStretch();

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle_);
    texts->addWidget(lblVersion_);
    texts->addSpacing(8);
    texts->addWidget(line);
    texts->addWidget(lblDescription_);
    texts->addSpacing(8);
    texts->addWidget(lblFiles_);
    texts->addStretch();

    auto* top = new QHBoxLayout(this);
    top->addLayout(texts, 1);
    top->addSpacing(12);
    top->addLayout(buttons);
    setMinimumWidth(520);

    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo_, &QPushButton::clicked, this, &frmAbout::StartSysInfoClicked);

    if (mainWindow_ != nullptr) {
        // Stay above the main window although not its child.
        create();
        QWindow* parentWindow = mainWindow_->window()->windowHandle();
        if (windowHandle() != nullptr && parentWindow != nullptr) windowHandle()->setTransientParent(parentWindow);
    }
}

frmAbout::~frmAbout() { ReleaseMainWindow(); }

frmAbout* frmAbout::Open(QWidget* mainWindow) {
    auto* box = new frmAbout(mainWindow);
    // Closing deletes the box, so the returned pointer stays valid only until the user closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

void frmAbout::SetSysInfoSearch(std::vector<std::string> folders, std::vector<std::string> names,
                                ProgramLauncher* launcher) {
    sysInfoFolders_ = std::move(folders);
    sysInfoNames_ = std::move(names);
    // A null launcher brings back the owned default, so launcher_ is never left null.
    launcher_ = launcher != nullptr ? launcher : ownLauncher_.get();
}

void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag keeps a second show from disabling the window again. mainWindow_ is a QPointer, so
    // a destroyed main window reads as null.
    if (!holdsMainWindow_ && mainWindow_ != nullptr && AboutDisablesMainWindow(CurrentType)) {
        mainWindow_->setEnabled(false);
        holdsMainWindow_ = true;
    }
}

void frmAbout::hideEvent(QHideEvent* event) {
    // Closing by OK, the frame, Escape or code all end in a hide.
    ReleaseMainWindow();
    QDialog::hideEvent(event);
}

void frmAbout::ReleaseMainWindow() {
    // Only a window this box disabled is re-enabled, and only once; a main window deleted
    // meanwhile is skipped through the QPointer.
    if (!holdsMainWindow_) return;
    holdsMainWindow_ = false;
    if (mainWindow_ != nullptr) mainWindow_->setEnabled(true);
}

void frmAbout::StartSysInfoClicked() { StartSysInfo(*launcher_, sysInfoFolders_, sysInfoNames_); }

}  // namespace du21r
