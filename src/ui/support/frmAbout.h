// frmAbout: the About box ("バージョン情報") opened from the main window's menu.
// It is not modal; while it is open it keeps the main window disabled instead.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "support/about_box.h"

class QLabel;
class QPushButton;

namespace du21r {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // `mainWindow` is the window disabled while the box is open (may be null).
    explicit frmAbout(QWidget* mainWindow);
    ~frmAbout() override;

    // Opens a new box that deletes itself when closed; returns it.
    static frmAbout* Open(QWidget* mainWindow);

    // Where cmdSysInfo looks for the system-information program and how it
    // starts it; the defaults search the system's program folders.
    void SetSysInfoSearch(std::vector<std::string> folders, std::vector<std::string> names,
                          ProgramLauncher* launcher);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void StartSysInfoClicked();
    void ReleaseMainWindow();

    QPointer<QWidget> mainWindow_;
    bool holdsMainWindow_ = false;
    std::vector<std::string> sysInfoFolders_;
    std::vector<std::string> sysInfoNames_;
    std::unique_ptr<ProgramLauncher> ownLauncher_;
    ProgramLauncher* launcher_;

    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblDescription_;
    QLabel* lblFiles_;
    QPushButton* cmdOK_;
    QPushButton* cmdSysInfo_;
};

}  // namespace du21r
