// The message page (送信メッセージ編集) of the main settings window: the character-limit
// item, the identification code and the eleven messages with their counts, and
// the display sample.
#include "ui/editor/frmSV21.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "editor/display_sample.h"
#include "editor/field_help.h"
#include "ui/editor/frmOuter.h"
#include "editor/main_window_texts.h"
#include "editor/outside_line.h"
#include "editor/test_messages.h"
#include "editor/validation.h"
#include "text/cp932.h"
#include "ui/encoding/frmEditCenter.h"
#include "encoding/mail_centre.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "ui/link/device_commands_qt.h"
#include "ui/link/transfer_entry_qt.h"
#include "support/du_error.h"
#include "ui/support/frmAbout.h"
#include "support/syslog.h"
#include "ui/editor/frmSV21_binding.h"

namespace du21r {

using namespace sv21;

// Picture2: the display sample of the selected message, drawn over the
// phone-display background (Picture3) in rows of 20 half-width columns.
class DisplaySample : public QWidget {
  public:
    // Keeps the owning window so that each paint can ask which message is current.
    DisplaySample(frmSV21* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("Picture2"));
        QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
        f.setStyleHint(QFont::Monospace);
        // Larger than the text of the message boxes, as a phone display is
        // meant to be read at a glance.
        const QFont boxFont = QApplication::font("QMessageBox");
        // A font set in pixels reports a point size of -1, so that case scales the pixel size
        // instead. For example, a 9-point box font gives 13.5 points here.
        if (boxFont.pointSizeF() > 0)
            f.setPointSizeF(boxFont.pointSizeF() * kSampleScale);
        else
            f.setPixelSize(qRound(boxFont.pixelSize() * kSampleScale));
        setFont(f);
        const QFontMetrics fm(font());
        // The width is kSampleColumns cells, each as wide as 'W', plus margins on both sides. The
        // height is the status strip plus kRowsShown text rows plus margins. The size is fixed, so
        // the sample never resizes with its content.
        setFixedSize(fm.horizontalAdvance(QLatin1Char('W')) * kSampleColumns + 2 * kMargin,
                     StripHeight() + fm.height() * kRowsShown + 2 * kMargin);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Picture3: the background of a phone display with its status strip.
        p.fillRect(rect(), QColor(0xC8, 0xD8, 0xB0));
        p.fillRect(QRect(0, 0, width(), StripHeight()), QColor(0x9A, 0xB0, 0x84));
        p.setPen(QColor(0x50, 0x60, 0x40));
        p.drawText(QRect(kMargin, 0, width() - 2 * kMargin, StripHeight()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("\u2709"));
        const QFontMetrics fm(font());
        const int cellW = fm.horizontalAdvance(QLatin1Char('W'));
        const int rowH = fm.height();
        const int top = StripHeight() + kMargin;
        // Each cell's row and column become a pixel rectangle. A wide cell is given two columns.
        for (const SampleCell& c : LayoutDisplaySample(owner_->CurrentMessageIndex())) {
            const int y = top + c.row * rowH;
            // Drawing stops at the first cell whose row starts below the widget, so no later cell
            // in the list is drawn.
            if (y >= height()) break;
            p.setPen(c.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
            // Half of a surrogate pair has no glyph of its own.
            const QChar ch = QChar::isSurrogate(c.ch) ? QChar(0xFFFD) : QChar(c.ch);
            p.drawText(QRect(kMargin + c.column * cellW, y, cellW * (c.wide ? 2 : 1), rowH),
                       Qt::AlignLeft | Qt::AlignVCenter, QString(ch));
        }
    }

  private:
    static constexpr int kMargin = 4;
    static constexpr int kRowsShown = 8;
    static constexpr double kSampleScale = 1.5;
    // The status strip is exactly one text row high.
    int StripHeight() const { return QFontMetrics(font()).height(); }
    frmSV21* owner_;
};

// The left grid holds the limit item, its help text, the identification code and one row per
// message. The right column holds the display sample and the test button. The columns stretch 3 to
// 2.
QWidget* frmSV21::BuildMessagePage() {
    auto* page = Named(new QWidget, QStringLiteral("Picture1_2"));
    auto* cols = new QHBoxLayout(page);
    cols->setContentsMargins(4, 4, 4, 4);
    auto* left = new QGridLayout;
    left->setVerticalSpacing(2);
    cols->addLayout(left, 3);

    Label1_ = MakeLabel(page, QStringLiteral("Label1"), Q(kLabel1Caption));
    cmbMojiLimit_ = Named(new QComboBox(page), QStringLiteral("cmbMojiLimit"));
    lblLimitHelp_ = MakeLabel(page, QStringLiteral("lblLimitHelp"), QString(), true);
    left->addWidget(Label1_, 0, 0);
    left->addWidget(cmbMojiLimit_, 0, 1);
    left->addWidget(lblLimitHelp_, 1, 0, 1, 3);
    lblMes_[0] = MakeLabel(page, ArrayName("lblMes", 0), Q(kIdCodeCaption));
    txtSikibetu_ = Named(new QLineEdit(page), QStringLiteral("txtSikibetu"));
    left->addWidget(lblMes_[0], 2, 0);
    left->addWidget(txtSikibetu_, 2, 1);
    Label2_ = MakeLabel(page, QStringLiteral("Label2"), Q(kLabel2Caption));
    left->addWidget(Label2_, 2, 2);
    for (int n = 1; n <= kMessages; ++n) {
        lblMes_[n] = MakeLabel(page, ArrayName("lblMes", n), Q(MessageLabelCaption(n)));
        txtMessage_[n] = Named(new QLineEdit(page), ArrayName("txtMessage", n));
        lblMojiSuu_[n] = MakeLabel(page, ArrayName("lblMojiSuu", n), QStringLiteral("0"));
        lblMojiSuu_[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblMojiSuu_[n]->setFrameShape(QFrame::StyledPanel);
        // A fixed size keeps a new count from laying the page out again on every keystroke.
        lblMojiSuu_[n]->setFixedSize(
            lblMojiSuu_[n]->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8,
            txtMessage_[n]->sizeHint().height());
        // Message n goes in row 2+n, so message 1 sits in row 3, just below the identification
        // code in row 2.
        left->addWidget(lblMes_[n], 2 + n, 0);
        left->addWidget(txtMessage_[n], 2 + n, 1);
        left->addWidget(lblMojiSuu_[n], 2 + n, 2);
        // Every event of each message box passes through frmSV21's event filter.
        txtMessage_[n]->installEventFilter(this);
        connect(txtMessage_[n], &QLineEdit::textEdited, this, [this, n](const QString& t) {
            Settings.ContactMessage[n] = Entered(txtMessage_[n], t);
            RefreshScreen();
        });
    }
    left->setColumnStretch(1, 1);
    // Only the row after the last message stretches, keeping all the rows packed at the top.
    left->setRowStretch(3 + kMessages, 1);

    auto* right = new QVBoxLayout;
    cols->addLayout(right, 2);
    auto* sampleRow = new QHBoxLayout;
    Label5_ = MakeLabel(page, QStringLiteral("Label5"), QString());
    Label5_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* picture3 = Named(new QFrame(page), QStringLiteral("Picture3"));
    picture3->setFrameShape(QFrame::Panel);
    picture3->setFrameShadow(QFrame::Sunken);
    auto* p3 = new QVBoxLayout(picture3);
    p3->setContentsMargins(2, 2, 2, 2);
    // The sample is the only child of the sunken Picture3 frame.
    Picture2_ = new DisplaySample(this, picture3);
    p3->addWidget(Picture2_);
    sampleRow->addWidget(Label5_);
    sampleRow->addWidget(picture3);
    sampleRow->addStretch(1);
    right->addLayout(sampleRow);
    cmdTest_ = Named(new QPushButton(Q(kCmdTestCaption), page), QStringLiteral("cmdTest"));
    right->addWidget(cmdTest_, 0, Qt::AlignLeft);
    right->addStretch(1);

    connect(cmbMojiLimit_, &QComboBox::activated, this, &frmSV21::cmbMojiLimit_Click);
    connect(txtSikibetu_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Settings.IdCode = Entered(txtSikibetu_, t);
        RefreshScreen();
    });
    connect(cmdTest_, &QPushButton::clicked, this, &frmSV21::cmdTest_Click);
    return page;
}

void frmSV21::ShowMessageSettings() {
    // Selecting the character-limit item applies it, as a choice of the user
    // does: the item shown, its help text and the limits the counts use always
    // agree, even for a record whose limits were edited by hand.
    const int16_t m = Settings.MojiLimitNo;
    // A MojiLimitNo outside the combo's range selects no item (index -1) and skips ApplyMojiLimit,
    // so the limits stay as they are.
    const bool known = m >= 0 && m < cmbMojiLimit_->count();
    cmbMojiLimit_->setCurrentIndex(known ? m : -1);
    if (known) {
        try {
            ApplyMojiLimit(m);
        } catch (const DuError& e) {
            // An error from ApplyMojiLimit is reported, and loading still goes on with the code
            // and the messages.
            ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
        }
    }
    // Stored texts pass through TextForMessageBox before they are shown in the boxes.
    txtSikibetu_->setText(Q(TextForMessageBox(Settings.IdCode)));
    for (int n = 1; n <= kMessages; ++n)
        txtMessage_[n]->setText(Q(TextForMessageBox(Settings.ContactMessage[n])));
}

void frmSV21::ApplyMessagePage(const MessagePageView& v) {
    SetInk(lblMes_[0], v.idCodeInk);
    for (int n = 1; n <= kMessages; ++n) {
        SetInk(lblMes_[n], v.messageInk[n]);
        SetBold(lblMes_[n], v.messageBold[n]);
        const QString count = QString::number(v.count[n]);
        // The text is set only when the count has changed, so an unchanged count does not repaint
        // its label.
        if (lblMojiSuu_[n]->text() != count) lblMojiSuu_[n]->setText(count);
        SetInk(lblMojiSuu_[n], v.countInk[n]);
    }
    const int i = cmbMojiLimit_->currentIndex();
    // The help text follows the selected combo index. It is empty when no item is selected or the
    // index is beyond the help list.
    lblLimitHelp_->setText(i >= 0 && i < MojiLimitHelpList.Count() ? Q(MojiLimitHelpList.Strings(i)) : QString());
    // Schedules a repaint so the sample shows the current message under the new state.
    Picture2_->update();
}

void frmSV21::txtMessage_GotFocus(int n) {
    // The index stored here is the one the display sample draws.
    currentMessageIndex_ = n;
    RefreshScreen();
}

void frmSV21::cmbMojiLimit_Click(int index) {
    try {
        ApplyMojiLimit(index);
    } catch (const DuError& e) {
        ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
    }
    // The screen is refreshed even when ApplyMojiLimit threw.
    RefreshScreen();
}

void frmSV21::cmdTest_Click() {
    for (const TestMessageFill& fill : TestMessageFills())
        SetBoxText(fill.field == 0 ? txtSikibetu_ : txtMessage_[fill.field], fill.text);
}

}  // namespace du21r
