/*
 * Shows a serial-port monitor: a COM1 to COM9 menu, a log box and buttons, all driven by the
 * PortMonitor member monitor_. The constructor opens every port and starts a timer that calls
 * monitor_.Tick and, when new lines arrive, shows the monitor's whole log text. Closing stops the
 * timer, closes the ports and runs onClosed_ once; closed_ lets the destructor close the ports
 * only when no close happened. The log file is opened through a replaceable function-static
 * opener.
 */
#include "ui/link/frmLogging.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "support/syslog.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

frmLogging::FileOpener& Opener() {
    // The default opener hands the URL to QDesktopServices; SetFileOpener replaces it for the
    // whole process, and an empty function brings the default back.
    static frmLogging::FileOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace

void frmLogging::SetFileOpener(FileOpener opener) {
    Opener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

frmLogging::frmLogging(std::function<void()> onClosed, QWidget* parent)
    : QWidget(parent, Qt::Window), onClosed_(std::move(onClosed)) {
    setObjectName(QStringLiteral("frmLogging"));

    auto* bar = new QMenuBar(this);
    mnuConnect_ = bar->addMenu(QStringLiteral("接続(&C)"));
    mnuConnect_->setObjectName(QStringLiteral("mnuConnect"));
    // mnuCOM_ is indexed by the port number itself, 1 to 9.
    for (int16_t port = 1; port <= 9; ++port) {
        QAction* item = mnuConnect_->addAction(QStringLiteral("COM%1").arg(port));
        item->setObjectName(QStringLiteral("mnuCOM_%1").arg(port));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, port] { mnuCOM_Click(port); });
        mnuCOM_[port] = item;
    }
    // Checks and enabled states are read from the monitor each time the menu is about to open.
    connect(mnuConnect_, &QMenu::aboutToShow, this, &frmLogging::mnuConnect_Click);

    txtLog_ = new QPlainTextEdit(this);
    txtLog_->setObjectName(QStringLiteral("txtLog"));
    txtLog_->setReadOnly(true);
    txtLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Command1_ = new QPushButton(QStringLiteral("ログファイルを開く"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    cmdClose_ = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    // Enter presses the button that has the focus.
    Command1_->setAutoDefault(true);
    cmdClose_->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1_);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(bar);
    top->addWidget(txtLog_, 1);
    top->addLayout(buttons);
    resize(480, 360);

    connect(Command1_, &QPushButton::clicked, this, &frmLogging::Command1_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);

    // Window load.
    if (monitor_.OpenAll() == 0) {
        UpdateCaption();
        MsgBox(std::u16string(u"ポートは全て使用中、もしくは使用できません") + u"\r\n", PromptButtons::OK,
               PromptIcon::Information, u"ポートのオープンエラー");
    }
    UpdateCaption();
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kMonitorPollMs);
    connect(Timer1_, &QTimer::timeout, this, &frmLogging::Timer1_Timer);
    Timer1_->start();
}

frmLogging::~frmLogging() {
    // When the window was closed, the ports were already closed in closeEvent.
    if (!closed_) monitor_.CloseAll();
}

void frmLogging::UpdateCaption() { setWindowTitle(ToQ(monitor_.Caption())); }

void frmLogging::Timer1_Timer() {
    // The caption is redrawn only when Tick changed the selected port.
    const int16_t before = monitor_.SelectedPort();
    const std::vector<std::u16string> lines = monitor_.Tick();
    if (monitor_.SelectedPort() != before) UpdateCaption();
    // Without new lines the box is left untouched, so the user's scroll position stays.
    if (lines.empty()) return;
    // The whole log text replaces the box's content rather than being appended.
    txtLog_->setPlainText(ToQ(monitor_.LogText()));
    // The last line in view.
    QScrollBar* bar = txtLog_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void frmLogging::mnuConnect_Click() {
    for (int16_t port = 1; port <= 9; ++port) {
        mnuCOM_[port]->setChecked(monitor_.MenuChecked(port));
        mnuCOM_[port]->setEnabled(PortMonitor::MenuEnabled(port));
    }
}

void frmLogging::mnuCOM_Click(int16_t port) {
    monitor_.Choose(port);
    UpdateCaption();
    // Every item is checked again, since choosing one port can change the check of the others.
    for (int16_t p = 1; p <= 9; ++p) mnuCOM_[p]->setChecked(monitor_.MenuChecked(p));
}

void frmLogging::Command1_Click() {
    const std::string path = GetSysLogPath();
    // A desktop without a program for text files: say where the file is.
    if (!Opener()(QUrl::fromLocalFile(QString::fromStdString(path))))
        MsgBox(LogFileNotOpenedText(path), PromptButtons::OK, PromptIcon::Information, kLogFileNotOpenedTitle);
}

void frmLogging::closeEvent(QCloseEvent* event) {
    // closed_ makes the stop, close and onClosed_ run once even if several close events arrive.
    if (!closed_) {
        closed_ = true;
        Timer1_->stop();
        monitor_.CloseAll();
        if (onClosed_) onClosed_();
    }
    event->accept();
}

}  // namespace du21r
