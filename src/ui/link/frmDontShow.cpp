/*
 * Builds the record window, its voice-length chart and the functions that keep its one instance in
 * a function-static QPointer shared by LoadDontShow, DontShowIfLoaded, UnloadDontShow and
 * ShowDontShow. The window registers itself as a transfer log observer when constructed and
 * unregisters when destroyed; the observer callbacks append or clear status lines, repaint the
 * chart and reload the system log text. The settings report and the transfer history are rebuilt
 * at construction, at each show and each activation; the report is not rebuilt while a build is
 * running or for settings that already failed.
 */
#include "ui/link/frmDontShow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "link/settings_report.h"

namespace du21r {
namespace {

QString ToQ(const std::u16string& text) {
    // CRLF line ends become LF, as the plain text boxes expect.
    QString s = QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (s.endsWith(QLatin1Char('\n'))) s.chop(1);  // the box shows lines, not a trailing empty one
    return s;
}

QPointer<frmDontShow>& Instance() {
    // The QPointer becomes null when the window is deleted, so the next LoadDontShow creates a new
    // one.
    static QPointer<frmDontShow> instance;
    return instance;
}

// Fixed-pitch face for the hex dumps of the report, Japanese-capable when installed.
QFont ReportFont() {
    const QString mono = QStringLiteral("Noto Sans Mono CJK JP");
    if (QFontDatabase::families().contains(mono)) return QFont(mono);
    // Without that font installed the system's fixed-pitch font is used.
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QPlainTextEdit* TextBox(const char* name, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

QWidget* Captioned(const char* labelName, const QString& caption, QWidget* content, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* label = new QLabel(caption, panel);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setBuddy(content);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // The content gets stretch 1, so extra height goes to it and the caption keeps its natural
    // size.
    layout->addWidget(content, 1);
    return panel;
}

void ScrollToEnd(QPlainTextEdit* box) { box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum()); }

}  // namespace

VoiceLengthChart::VoiceLengthChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    setMinimumSize(160, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize VoiceLengthChart::sizeHint() const { return {320, 152}; }

void VoiceLengthChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const auto& lengths = VoiceLengths();
    for (int k = 0; k < kVoiceSlots; ++k) {
        // Each column's rectangle comes from VoiceLengthColumn for that slot's length and the
        // chart's current size, so it scales with resizing.
        const VoiceColumn c = VoiceLengthColumn(k, lengths[static_cast<size_t>(k)], width(), height());
        // A column with no width or height is skipped rather than drawn as an empty rectangle.
        if (c.bottom > c.top && c.right > c.left) {
            p.fillRect(QRect(c.left, c.top, c.right - c.left, c.bottom - c.top), Qt::black);
        }
    }
    // A thin frame marks the chart's extent when every column is empty.
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

frmDontShow::frmDontShow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmDontShow"));
    setWindowTitle(QStringLiteral("非表示用フォーム"));
    // Closing this window never ends the program, and it never keeps it alive.
    setAttribute(Qt::WA_QuitOnClose, false);

    Picture1_ = new VoiceLengthChart(this);
    txtSendValue_ = TextBox("txtSendValue", this);
    txtLog_ = TextBox("txtLog", this);
    txtComuniStatus_ = TextBox("txtComuniStatus", this);
    txtHistory_ = TextBox("txtHistory", this);
    cmdDelComuniMemo_ = new QPushButton(QStringLiteral("通信ログ削除"), this);
    cmdDelComuniMemo_->setObjectName(QStringLiteral("cmdDelComuniMemo"));
    cmdClose_ = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    // Enter presses the button that has the focus.
    cmdDelComuniMemo_->setAutoDefault(true);
    cmdClose_->setAutoDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Captioned("lblVoice", QStringLiteral("録音音声"), Picture1_, this), 0, 0);
    // The report spans rows 0 and 1 of the right column; the status and history boxes below span
    // both columns.
    grid->addWidget(Captioned("lblSendValue", QStringLiteral("送信コード"), txtSendValue_, this), 0, 1, 2, 1);
    grid->addWidget(Captioned("lblLog", QStringLiteral("記録済みのログ"), txtLog_, this), 1, 0);
    grid->addWidget(Captioned("lblComuniStatus", QStringLiteral("通信プロセス"), txtComuniStatus_, this), 2, 0, 1, 2);
    grid->addWidget(Captioned("lblHistory", QStringLiteral("転送履歴"), txtHistory_, this), 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Rows stretch in the ratio 2:2:3:2, giving the status box the most height.
    grid->setRowStretch(0, 2);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(2, 3);
    grid->setRowStretch(3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDelComuniMemo_);
    buttons->addWidget(cmdClose_);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    resize(900, 800);

    // The button does not clear txtComuniStatus_ itself; it calls clearComuniStatus.
    connect(cmdDelComuniMemo_, &QPushButton::clicked, this, [] { clearComuniStatus(); });
    // Hiding, not closing, keeps the window and its text loaded.
    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::hide);

    // Lines a transfer produced before the window was loaded.
    txtComuniStatus_->setPlainText(ToQ(ComuniStatusText()));
    ScrollToEnd(txtComuniStatus_);
    // The observer is added after the existing lines are shown, so later lines are appended after
    // them.
    AddTransferLogObserver(this);
    RefreshSettingsReport();
    RefreshHistory();
    OnSystemLogRefresh();
}

void frmDontShow::RefreshHistory() {
    std::vector<std::string> lines;
    std::string error;
    QString text;
    // When the history cannot be read, the error text is shown in the box instead.
    if (!ReadTransferHistory(lines, kHistoryLinesShown, &error)) {
        text = QString::fromStdString(error);
    } else {
        text = QString::fromStdString(TransferHistoryHeader());
        // The header comes first, then each history line on its own line.
        for (const auto& l : lines) text += QLatin1Char('\n') + QString::fromStdString(l);
    }
    txtHistory_->setPlainText(text);
    ScrollToEnd(txtHistory_);
}

// Unregistering keeps the transfer log from calling a destroyed window.
frmDontShow::~frmDontShow() { RemoveTransferLogObserver(this); }

void frmDontShow::RefreshSettingsReport() {
    // Building can show a message box, which reactivates this window and calls back here through
    // changeEvent; the flag stops that nested build.
    if (buildingReport_) return;
    const ReportSource source{Settings, CurrentType, DeviceVersion};
    // A source equal to one that failed is skipped; any change of settings, type or version makes
    // it differ, and the report is tried again.
    if (failedReport_ && *failedReport_ == source) return;
    buildingReport_ = true;
    std::u16string text;
    const bool built = BuildSettingsReport(text);
    buildingReport_ = false;
    if (built) {
        failedReport_.reset();
    } else {
        failedReport_ = source;
    }
    // The text is shown whether or not the build succeeded.
    txtSendValue_->setPlainText(ToQ(text));
}

void frmDontShow::showEvent(QShowEvent* event) {
    // The fixed-pitch face is loaded only when the window is first shown: the
    // window is loaded at every start but seldom seen.
    if (!reportFontSet_) {
        txtSendValue_->setFont(ReportFont());
        reportFontSet_ = true;
    }
    RefreshHistory();
    QWidget::showEvent(event);
}

void frmDontShow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only becoming active refreshes; losing activation does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        RefreshSettingsReport();
        RefreshHistory();
    }
}

void frmDontShow::closeEvent(QCloseEvent* event) {
    // Closed from its frame it hides like "閉じる": the record stays loaded.
    event->ignore();
    hide();
}

void frmDontShow::OnStatusLine(const std::u16string& line) {
    txtComuniStatus_->appendPlainText(QString::fromStdU16String(line));
    ScrollToEnd(txtComuniStatus_);
}

void frmDontShow::OnStatusCleared() { txtComuniStatus_->clear(); }

// The lengths argument is not used: the chart reads VoiceLengths() itself when it repaints.
void frmDontShow::OnVoiceLengths(const std::array<int32_t, kVoiceSlots>&) { Picture1_->update(); }

void frmDontShow::OnSystemLogRefresh() { txtLog_->setPlainText(ToQ(SystemLogText())); }

frmDontShow& LoadDontShow() {
    QPointer<frmDontShow>& instance = Instance();
    // Created without a parent and not shown; only ShowDontShow makes it visible.
    if (instance.isNull()) instance = new frmDontShow;
    return *instance;
}

frmDontShow* DontShowIfLoaded() { return Instance().data(); }

void UnloadDontShow() {
    QPointer<frmDontShow>& instance = Instance();
    // Deleting a null pointer does nothing, so unloading twice is harmless.
    delete instance.data();
    instance = nullptr;
}

void ShowDontShow() {
    frmDontShow& w = LoadDontShow();
    w.show();
    // Raising and activating bring an already open window to the front, and the activation
    // refreshes the report and history.
    w.raise();
    w.activateWindow();
}

void InstallDontShowShortcut(QWidget* window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), window);
    // The shortcut works while the window holding `window` is active.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [] { ShowDontShow(); });
}

}  // namespace du21r
