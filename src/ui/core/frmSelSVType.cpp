/*
 * Builds the start-up type selection window from the texts given by SelectionWindowTexts, with two
 * type buttons beside their explanations above an OK button. Each of the three buttons, and a
 * close from the window frame, becomes a SelectionCommand passed to Handle. Handle lets
 * HandleSelection decide the outcome only once and turns it into the typeChosen and
 * endApplicationRequested signals.
 */
#include "ui/core/frmSelSVType.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/device_settings.h"

namespace du21r {
namespace {

QString ToQ(const std::u16string& text) {
    // The texts use CR LF line ends; each CR LF becomes a single LF for Qt.
    return QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

frmSelSVType::frmSelSVType(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSelSVType"));
    setWindowTitle(ToQ(kSelTypeCaption));

    const TypeSelectionTexts texts = SelectionWindowTexts();
    lblSelTypeMsg_ = new QLabel(ToQ(texts.lblSelTypeMsg), this);
    lblSelTypeMsg_->setObjectName(QStringLiteral("lblSelTypeMsg"));
    cmdSV21A_ = new QPushButton(ToQ(texts.cmdSV21A), this);
    cmdSV21A_->setObjectName(QStringLiteral("cmdSV21A"));
    lblSV21AMsg_ = new QLabel(ToQ(texts.lblSV21AMsg), this);
    lblSV21AMsg_->setObjectName(QStringLiteral("lblSV21AMsg"));
    cmdSV21D_ = new QPushButton(ToQ(texts.cmdSV21D), this);
    cmdSV21D_->setObjectName(QStringLiteral("cmdSV21D"));
    lblSV21DMsg_ = new QLabel(ToQ(texts.lblSV21DMsg), this);
    lblSV21DMsg_->setObjectName(QStringLiteral("lblSV21DMsg"));
    cmdOk_ = new QPushButton(ToQ(texts.cmdOk), this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));

    // Large type buttons: this window is a choice between two devices. (No
    // bold face: a second face of the Japanese font would be loaded just for
    // them, which makes the first window of the program noticeably slower.)
    for (QPushButton* b : {cmdSV21A_, cmdSV21D_}) {
        b->setMinimumHeight(48);
        b->setMinimumWidth(200);
    }
    // Enter presses the button that has the focus, as in a dialog; the choice
    // of the A type has it first.
    for (QPushButton* b : {cmdSV21A_, cmdSV21D_, cmdOk_}) b->setAutoDefault(true);
    // Set before the window is shown, so the A button starts with the focus unless Preselect moves
    // it.
    cmdSV21A_->setFocus();

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(16);
    choices->setVerticalSpacing(12);
    choices->addWidget(cmdSV21A_, 0, 0);
    choices->addWidget(lblSV21AMsg_, 0, 1);
    choices->addWidget(cmdSV21D_, 1, 0);
    choices->addWidget(lblSV21DMsg_, 1, 1);
    choices->setColumnStretch(1, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdOk_);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(20, 16, 20, 16);
    top->addWidget(lblSelTypeMsg_);
    top->addSpacing(12);
    top->addLayout(choices);
    top->addSpacing(12);
    top->addWidget(line);
    top->addLayout(bottom);
    // Taken after every widget and spacing is in the layout, so the fixed size fits the whole
    // content and the user cannot resize the window.
    setFixedSize(sizeHint());

    connect(cmdSV21A_, &QPushButton::clicked, this, [this] { Handle(SelectionCommand::ChooseA); });
    connect(cmdSV21D_, &QPushButton::clicked, this, [this] { Handle(SelectionCommand::ChooseD); });
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Handle(SelectionCommand::Quit); });
}

void frmSelSVType::Preselect(int type) {
    // Types other than kTypeA and kTypeD give no button, so nothing changes.
    QPushButton* button = type == kTypeA ? cmdSV21A_ : type == kTypeD ? cmdSV21D_ : nullptr;
    if (button == nullptr) return;
    button->setDefault(true);
    button->setFocus();
}

void frmSelSVType::Handle(SelectionCommand command) {
    if (done_) return;
    // Set before anything else: the close() below sends a close event, and closeEvent must then
    // not handle a second command.
    done_ = true;
    const SelectionOutcome outcome = HandleSelection(command);
    // An outcome may carry a type, an end of the application, both or neither; each part that is
    // present becomes its own signal.
    if (outcome.openType != 0) emit typeChosen(outcome.openType);
    if (outcome.endApplication) emit endApplicationRequested();
    // A close from the frame is already closing the window, so only the commands from the buttons
    // close it here.
    if (command != SelectionCommand::CloseFromFrame) close();
}

void frmSelSVType::closeEvent(QCloseEvent* event) {
    // A close started by Handle arrives with done_ already set and is only accepted.
    if (!done_) Handle(SelectionCommand::CloseFromFrame);
    event->accept();
}

}  // namespace du21r
