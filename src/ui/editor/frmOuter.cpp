/*
 * Builds and runs the modal picker for the outside-line digit: eleven number buttons laid out as a
 * keypad, plus a cancel button. A click on any number button stores OuterNumberForButton of its
 * index and accepts the dialog. Cancel stores kOuterCancelled and rejects it. The keyboard reaches
 * the same two handlers: Escape goes to cancel and a digit key to the number button with that
 * index. Choose builds the dialog on the stack, places it and runs exec, then reads ClickedNumber.
 * A close that skips both handlers leaves the value set by the constructor.
 */
#include "ui/editor/frmOuter.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "editor/outside_line.h"

namespace du21r {

// Starting at kOuterNone means a close from the frame returns that value rather than a digit or a
// cancel.
frmOuter::frmOuter(QWidget* owner) : QDialog(owner), clickedNumber_(kOuterNone) {
    setObjectName(QStringLiteral("frmOuter"));
    setWindowTitle(QString::fromStdU16String(kOuterCaption));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // Keypad order: 1 2 3 / 4 5 6 / 7 8 9 / 0 なし ｷｬﾝｾﾙ.
    for (int i = 0; i <= 10; ++i) {
        auto* b = new QPushButton(QString::fromStdU16String(OuterButtonCaption(i)), this);
        b->setObjectName(QStringLiteral("cmdNum_%1").arg(i));
        // Enter presses the button that has the focus.
        b->setAutoDefault(true);
        cmdNum_[i] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { cmdNum_Click(i); });
        // Example: index 5 goes to row (5-1)/3 = 1, column (5-1)%3 = 1, the middle key; index 0
        // goes to row 3, column 0, and index 10 to row 3, column 1.
        if (i >= 1 && i <= 9)
            grid->addWidget(b, (i - 1) / 3, (i - 1) % 3);
        else
            grid->addWidget(b, 3, i == 0 ? 0 : 1);
    }
    cmdCancel_ = new QPushButton(QString::fromStdU16String(kOuterCancelCaption), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(true);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmOuter::cmdCancel_Click);
    grid->addWidget(cmdCancel_, 3, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void frmOuter::cmdNum_Click(int index) {
    // The button index, not a digit, is stored through OuterNumberForButton, so index 10 gets
    // whatever value that function gives it.
    clickedNumber_ = OuterNumberForButton(index);
    accept();
}

void frmOuter::keyPressEvent(QKeyEvent* event) {
    // Escape cancels; taken as a close it would count as "なし" and drop the prefix.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    // A digit key, on the keypad or above the letters, picks that digit.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The keypad flag is masked off so keypad digits match too. Shift is allowed, and Key_0..Key_9
    // are consecutive, so the subtraction gives 0-9, which is the button index of that digit.
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        cmdNum_Click(event->key() - Qt::Key_0);
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmOuter::cmdCancel_Click() {
    clickedNumber_ = kOuterCancelled;
    reject();
}

int16_t frmOuter::Choose(QWidget* owner, const QPoint& topLeft) {
    // The dialog lives only for this call, and its value is read after exec returns and before it
    // is destroyed.
    frmOuter dlg(owner);
    dlg.move(topLeft);
    dlg.exec();
    return dlg.ClickedNumber();
}

}  // namespace du21r
