/*
 * Provides the widgets that the transfer wizard drives. The window implements the WizardView calls
 * by setting the labels, picture, progress bar, bottom line and lamp, and the TransferOwner calls
 * by forwarding to the TransferHooks given at construction. Button clicks go to the wizard, and
 * Cancel and closing also wake the QtWaiter, so a wait in progress ends and the wizard sees its
 * flags. Two small painted widgets, CtsLamp and BottomMessageArea, draw colours given as
 * 0x00BBGGRR.
 */
#include "ui/link/frmSendData21.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/link/frmDontShow.h"
#include "ui/link/qt_waiter_qt.h"
#include "link/wizard_texts.h"

namespace du21r {
namespace {

// Turns CRLF into LF so that a label breaks the line only once.
QString ToQ(const std::u16string& text) {
    return QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The texts name buttons in brackets ("[次へ]"); a word joiner between the
// characters inside keeps a wrapped line from breaking such a name apart.
QString KeepButtonNamesWhole(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 4);
    bool inside = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(']')) inside = false;
        if (inside && i > 0 && text.at(i - 1) != QLatin1Char('[') && !c.isLowSurrogate()) out += QChar(0x2060);
        out += c;
        if (c == QLatin1Char('[')) inside = true;
    }
    return out;
}

// A colour value 0x00BBGGRR.
QColor FromColourValue(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

}  // namespace

// A fixed 16×16 size keeps the lamp from being stretched by the button row's layout.
CtsLamp::CtsLamp(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

void CtsLamp::SetFillColor(int colour) {
    // Setting the same colour again schedules no repaint.
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void CtsLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(FromColourValue(colour_));
    // The ellipse is inset by 1 pixel so its 1-pixel outline is not clipped at the widget's edge.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

BottomMessageArea::BottomMessageArea(QWidget* parent) : QWidget(parent) {
    // The background is filled before each paint, so an emptied line leaves a blank area rather
    // than the previous text.
    setAutoFillBackground(true);
}

// Preferred height is one text line plus 8 pixels.
QSize BottomMessageArea::sizeHint() const { return {400, fontMetrics().height() + 8}; }

void BottomMessageArea::Print(const QString& text, int colour) {
    text_ = text;
    colour_ = colour;
    // repaint() draws at once rather than scheduling a paint, so the line shows even if control
    // does not go back to the event loop before the exchange continues.
    repaint();
}

void BottomMessageArea::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setPen(FromColourValue(colour_));
    const QFontMetrics fm = fontMetrics();
    const int left = fm.horizontalAdvance(QLatin1Char(' '));
    // Centres the line vertically. For example, a height of 30 with a font height of 14 gives top
    // 8, and the baseline sits at 8 plus the ascent.
    const int top = height() / 2 - fm.height() / 2;
    p.drawText(left, top + fm.ascent(), text_);
}

// Members are initialised in declaration order: waiter_ before wizard_, which is declared last and
// takes references to this window and the waiter. The widget pointers are still unset when wizard_
// is constructed.
frmSendData21::frmSendData21(bool readMode, TransferHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window),
      hooks_(std::move(hooks)),
      waiter_(new QtWaiter(this)),
      wizard_(*this, *waiter_, *this, readMode) {
    setObjectName(QStringLiteral("frmSendData21"));
    setWindowTitle(ToQ(kWizardCaptionWrite));

    lblMainMsg_ = new QLabel(this);
    lblMainMsg_->setObjectName(QStringLiteral("lblMainMsg"));
    lblMainMsg_->setWordWrap(true);
    lblStepNumb_ = new QLabel(ToQ(kWizardStep1), this);
    lblStepNumb_->setObjectName(QStringLiteral("lblStepNumb"));
    QFont stepFont = lblStepNumb_->font();
    // The step number is drawn at 1.4 times the normal font size.
    stepFont.setPointSizeF(stepFont.pointSizeF() * 1.4);
    lblStepNumb_->setFont(stepFont);
    lblStepMsg_ = new QLabel(this);
    lblStepMsg_->setObjectName(QStringLiteral("lblStepMsg"));
    lblStepMsg_->setWordWrap(true);
    lblStepMsg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStepMsg_->setMinimumHeight(120);
    imgPctView_ = new QLabel(this);
    imgPctView_->setObjectName(QStringLiteral("imgPctView"));
    imgPctView_->setFixedSize(240, 200);
    imgPctView_->setAlignment(Qt::AlignCenter);
    imgPctView_->setFrameShape(QFrame::Box);

    pctProgress_ = new QWidget(this);
    pctProgress_->setObjectName(QStringLiteral("pctProgress"));
    auto* progressLabel = new QLabel(ToQ(kWizardProgressLabel), pctProgress_);
    progressLabel->setObjectName(QStringLiteral("lblProgress"));
    prgCommStep_ = new QProgressBar(pctProgress_);
    prgCommStep_->setObjectName(QStringLiteral("prgCommStep"));
    prgCommStep_->setRange(0, 100);
    prgCommStep_->setTextVisible(false);
    auto* fullLabel = new QLabel(ToQ(kWizardProgressFull), pctProgress_);
    fullLabel->setObjectName(QStringLiteral("lblProgressFull"));
    auto* progressRow = new QHBoxLayout(pctProgress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(prgCommStep_, 1);
    progressRow->addWidget(fullLabel);

    pctBottomMsg_ = new BottomMessageArea(this);
    pctBottomMsg_->setObjectName(QStringLiteral("pctBottomMsg"));
    shpCts_ = new CtsLamp(this);
    shpCts_->setObjectName(QStringLiteral("shpCts"));
    cmdNext_ = new QPushButton(ToQ(kWizardNext), this);
    cmdNext_->setObjectName(QStringLiteral("cmdNext"));
    cmdCancel_ = new QPushButton(ToQ(kWizardCancel), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdNext_->setDefault(true);
    // Enter presses the button that has the focus, as in a dialog.
    cmdNext_->setAutoDefault(true);
    cmdCancel_->setAutoDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblStepNumb_);
    texts->addWidget(lblStepMsg_, 1);
    auto* page = new QHBoxLayout;
    page->addWidget(imgPctView_, 0, Qt::AlignTop);
    page->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(shpCts_);
    buttons->addStretch();
    buttons->addWidget(cmdNext_);
    buttons->addWidget(cmdCancel_);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(16, 12, 16, 12);
    top->addWidget(lblMainMsg_);
    top->addSpacing(8);
    top->addLayout(page, 1);
    top->addWidget(pctProgress_);
    top->addWidget(pctBottomMsg_);
    top->addLayout(buttons);
    resize(640, 400);

    connect(cmdNext_, &QPushButton::clicked, this, &frmSendData21::cmdNext_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmSendData21::cmdCancel_Click);
    // The application quitting while the exchange waits ends it like Cancel.
    waiter_->SetInterruptHandler([this] { wizard_.MutableState().cancel = true; });
    InstallDontShowShortcut(this);

    // Load comes after every widget exists, since the view methods it may call write to them.
    wizard_.Load();
}

frmSendData21::~frmSendData21() = default;

void frmSendData21::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The chosen port could not be used: the window closes as soon as it shows.
    if (wizard_.CloseOnActivation()) QTimer::singleShot(0, this, [this] { close(); });
}

void frmSendData21::closeEvent(QCloseEvent* event) {
    if (!wizard_.QueryClose()) {
        // The exchange ends at its next wait; the window closes after it.
        waiter_->Wake();
        event->ignore();
        return;
    }
    // Unload runs only once QueryClose has agreed, just before the window is allowed to close.
    wizard_.Unload();
    event->accept();
}

void frmSendData21::cmdNext_Click() { wizard_.Next(); }

void frmSendData21::cmdCancel_Click() {
    wizard_.Cancel();
    // Cancel sets the wizard's flags first, and Wake then ends any wait, so the exchange sees them
    // at once instead of at the next data or tick.
    waiter_->Wake();
}

void frmSendData21::SetCaption(const std::u16string& text) { setWindowTitle(ToQ(text)); }
void frmSendData21::SetMainMessage(const std::u16string& text) {
    lblMainMsg_->setText(KeepButtonNamesWhole(ToQ(text)));
}
void frmSendData21::SetStepNumber(const std::u16string& text) { lblStepNumb_->setText(ToQ(text)); }
void frmSendData21::SetStepMessage(const std::u16string& text) {
    lblStepMsg_->setText(KeepButtonNamesWhole(ToQ(text)));
}

bool frmSendData21::LoadPicture(const std::string& path) {
    QPixmap picture;
    // A failed load clears the frame, so the previous step's picture does not remain, and reports
    // false to the wizard.
    if (!picture.load(QString::fromStdString(path))) {
        imgPctView_->clear();
        return false;
    }
    // The picture is fitted into the 240×200 frame keeping its proportions. For example, 480×300
    // becomes 240×150.
    imgPctView_->setPixmap(picture.scaled(imgPctView_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void frmSendData21::SetNextEnabled(bool enabled) {
    cmdNext_->setEnabled(enabled);
    // Next is the way on whenever it can be pressed: Enter or Space there must
    // not press Cancel, which took the focus while Next was disabled.
    if (enabled) cmdNext_->setFocus();
}

void frmSendData21::SetNextVisible(bool visible) {
    cmdNext_->setVisible(visible);
    // On the closing page "閉じる" is what finishes the wizard.
    cmdCancel_->setDefault(!visible);
    cmdNext_->setDefault(visible);
    // With Next hidden, Cancel takes the focus so Enter presses it.
    if (!visible) cmdCancel_->setFocus();
}
void frmSendData21::SetCancelCaption(const std::u16string& text) { cmdCancel_->setText(ToQ(text)); }
void frmSendData21::ShowProgressArea(bool visible) { pctProgress_->setVisible(visible); }
// The bar's range is 0 to 100, and QProgressBar leaves its value unchanged for anything outside
// that range.
void frmSendData21::SetProgress(int percent) { prgCommStep_->setValue(percent); }

void frmSendData21::DrawBottomMessage(const std::u16string& text, int32_t colour) {
    pctBottomMsg_->Print(ToQ(text), colour);
}

void frmSendData21::SetCtsLamp(int32_t colour) { shpCts_->SetFillColor(colour); }

void frmSendData21::Repaint() {
    // Forces an immediate paint, but only while the window is shown.
    if (isVisible()) repaint();
}

void frmSendData21::CloseWindow() { close(); }

void frmSendData21::ShowMainWindow() {
    // Each hook is optional, and an empty one is skipped.
    if (hooks_.showMainWindow) hooks_.showMainWindow();
}

void frmSendData21::DataReaded(bool completed) {
    if (hooks_.DataReaded) hooks_.DataReaded(completed);
}

void frmSendData21::DataWrited() {
    if (hooks_.DataWrited) hooks_.DataWrited();
}

}  // namespace du21r
