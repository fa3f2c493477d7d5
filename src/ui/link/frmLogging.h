// frmLogging: the port monitor window. It shows the event codes a working
// device reports on its serial line, with their Japanese descriptions, over
// the port monitor logic (link/port_monitor.h), which also writes each line to
// the system log. The window polls its ports from its own timer.
//
// Object names: txtLog, Timer1, mnuConnect, mnuCOM_1 .. mnuCOM_9, Command1, cmdClose.
#pragma once

#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>

#include "link/port_monitor.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace du21r {

// How often the window polls its ports: as often as is useful at 9600 baud
// (about one byte per millisecond, well within the driver's buffer).
inline constexpr int kMonitorPollMs = 10;

class frmLogging : public QWidget {
    Q_OBJECT
public:
    // Loads the monitor: opens every port 1 to 9 and starts polling. When no
    // port opens the user is told. `onClosed` runs when the window closes (the
    // main window is shown again).
    explicit frmLogging(std::function<void()> onClosed = {}, QWidget* parent = nullptr);
    ~frmLogging() override;

    const PortMonitor& Monitor() const { return monitor_; }
    // One poll of the ports (Timer1).
    void Timer1_Timer();

    // Opens a file with the desktop's default program; replaceable for tests.
    using FileOpener = std::function<bool(const QUrl&)>;
    static void SetFileOpener(FileOpener opener);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateCaption();
    void mnuConnect_Click();
    void mnuCOM_Click(int16_t port);
    void Command1_Click();

    PortMonitor monitor_;
    std::function<void()> onClosed_;
    bool closed_ = false;
    QMenu* mnuConnect_;
    std::array<QAction*, 10> mnuCOM_{};
    QPlainTextEdit* txtLog_;
    QPushButton* Command1_;
    QPushButton* cmdClose_;
    QTimer* Timer1_;
};

}  // namespace du21r
