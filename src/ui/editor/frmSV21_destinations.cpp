// The destination page (通報先の設定) of the main settings window: its six frames, their
// markers and the commands of each destination.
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

// Builds one group box per destination, numbered 1 to kDestinations, and stores its widgets in the
// member arrays at that same number, so index 0 of those arrays is never set here. Every handler
// connected below gets the frame number n captured by its lambda.
QWidget* frmSV21::BuildDestinationPage() {
    auto* page = Named(new QWidget, QStringLiteral("Picture1_0"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    for (int n = 1; n <= kDestinations; ++n) {
        // The object name comes from ArrayName with the frame number, so a widget's name carries
        // the same index as the array slot that holds it.
        auto* f = Named(new QGroupBox(Q(DestinationFrameCaption(n)), page), ArrayName("Frame2", n));
        Frame2_[n] = f;
        auto* fv = new QVBoxLayout(f);
        fv->setSpacing(3);
        cmbTelType_[n] = Named(new QComboBox(f), ArrayName("cmbTelType", n));
        // The box is sized for a minimum of 20 characters rather than for its longest item, so
        // long telephone-type names do not widen the frame.
        cmbTelType_[n]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cmbTelType_[n]->setMinimumContentsLength(20);
        fv->addWidget(cmbTelType_[n]);
        lblInfo_[n] = MakeLabel(f, ArrayName("lblInfo", n), QString());  // its lines are broken already
        fv->addWidget(lblInfo_[n]);

        // The inner grid has three rows. Row 0 holds the number, row 1 the centre button with its
        // label, and row 2 the outside-line button with the two call choices. The number box and
        // the centre label span columns 1 and 2.
        auto* g = new QGridLayout;
        lblTelNum_[n] = MakeLabel(f, ArrayName("lblTelNum", n), Q(kLblTelNumCaption));
        txtTelNum_[n] = Named(new QLineEdit(f), ArrayName("txtTelNum", n));
        g->addWidget(lblTelNum_[n], 0, 0);
        g->addWidget(txtTelNum_[n], 0, 1, 1, 2);
        cmdCenter_[n] = Named(new QPushButton(Q(kCmdCenterCaption), f), ArrayName("cmdCenter", n));
        lblMailCenter_[n] = MakeLabel(f, ArrayName("lblMailCenter", n), QString());
        lblMailCenter_[n]->setFrameShape(QFrame::StyledPanel);
        g->addWidget(cmdCenter_[n], 1, 0);
        g->addWidget(lblMailCenter_[n], 1, 1, 1, 2);
        cmdOuter_[n] = Named(new QPushButton(Q(kCmdOuterCaption), f), ArrayName("cmdOuter", n));
        optMustCall_[n] = Named(new QRadioButton(Q(kOptMustCallCaption), f), ArrayName("optMustCall", n));
        optAnyOne_[n] = Named(new QRadioButton(Q(kOptAnyOneCaption), f), ArrayName("optAnyOne", n));
        // The group is parented to the frame, so the two radio buttons are exclusive only within
        // this destination. Each frame keeps its own must-call or any-one choice.
        auto* group = new QButtonGroup(f);
        group->addButton(optMustCall_[n]);
        group->addButton(optAnyOne_[n]);
        g->addWidget(cmdOuter_[n], 2, 0);
        g->addWidget(optMustCall_[n], 2, 1);
        g->addWidget(optAnyOne_[n], 2, 2);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
        fv->addLayout(g);
        fv->addStretch(1);
        // Frames fill two columns. For example, n=1 goes to row 0 col 0, n=4 to (3/2, 3%2) = row 1
        // col 1, and n=5 to row 2 col 0.
        grid->addWidget(f, (n - 1) / 2, (n - 1) % 2);

        // activated is emitted only for a user's choice, not for setCurrentIndex. A refresh that
        // sets the index from Settings therefore does not come back here.
        connect(cmbTelType_[n], &QComboBox::activated, this, [this, n](int i) { cmbTelType_Click(n, i); });
        // textEdited is not emitted by setText. Text written by code does not re-enter
        // txtTelNum_Change.
        connect(txtTelNum_[n], &QLineEdit::textEdited, this,
                [this, n](const QString& t) { txtTelNum_Change(n, t); });
        connect(optMustCall_[n], &QRadioButton::clicked, this, [this, n] { MustCall_Click(n, true); });
        connect(optAnyOne_[n], &QRadioButton::clicked, this, [this, n] { MustCall_Click(n, false); });
        connect(cmdOuter_[n], &QPushButton::clicked, this, [this, n] { cmdOuter_Click(n); });
        connect(cmdCenter_[n], &QPushButton::clicked, this, [this, n] { cmdCenter_Click(n); });
    }
    // The three rows share the page height equally, which covers up to six frames at two per row.
    for (int r = 0; r < 3; ++r) grid->setRowStretch(r, 1);
    return page;
}

// Copies a view that was already computed onto the widgets of every frame. Nothing is read from
// Settings here.
void frmSV21::ApplyDestinationPage(const DestinationPageView& v) {
    for (int n = 1; n <= kDestinations; ++n) {
        const DestinationView& f = v.frames[n];
        // Each label and its box share one visibility flag, as do the centre label and its button,
        // so a caption never shows without its control.
        SetShown(lblTelNum_[n], f.telNumVisible);
        SetShown(txtTelNum_[n], f.telNumVisible);
        SetShown(lblMailCenter_[n], f.mailCenterVisible);
        SetShown(cmdCenter_[n], f.mailCenterVisible);
        SetEnabledIf(cmdCenter_[n], f.centerEnabled);
        SetShown(lblInfo_[n], f.infoVisible);
        SetShown(cmdOuter_[n], f.outerVisible);
        SetEnabledIf(cmdOuter_[n], f.outerEnabled);
        SetShown(optMustCall_[n], f.callChoiceVisible);
        SetShown(optAnyOne_[n], f.callChoiceVisible);
        // A new style sheet on the frame repolishes its children, so the markers come after it.
        SetFrameCaption(Frame2_[n], f.captionInk, f.captionBold);
        // The ink is applied only while the widget is shown. A hidden label keeps whatever ink it
        // had before.
        if (f.telNumVisible) SetInk(lblTelNum_[n], f.telNumInk);
        if (f.mailCenterVisible) SetInk(lblMailCenter_[n], f.mailCenterInk);
    }
}

// The stored type is the combo index. RefreshScreen recomputes which controls the new type shows.
void frmSV21::cmbTelType_Click(int n, int index) {
    Settings.TelType[n] = static_cast<int16_t>(index);
    RefreshScreen();
    // Focus moves only after the refresh, because the number box may have just become visible.
    // isVisibleTo checks visibility relative to the frame, so the test does not depend on whether
    // the page itself is on screen.
    if (txtTelNum_[n]->isVisibleTo(Frame2_[n]) && Picture1_[0]->isEnabled()) txtTelNum_[n]->setFocus();
}

void frmSV21::txtTelNum_Change(int n, const QString& text) {
    // Edits that arrive before screenReady_ is set are ignored and leave Settings unchanged.
    if (!screenReady_) return;
    Settings.TelNum[n] = Entered(txtTelNum_[n], text);
    RefreshScreen();
}

void frmSV21::MustCall_Click(int n, bool mustCall) {
    Settings.MustCall[n] = mustCall;
    RefreshScreen();
}

void frmSV21::cmdOuter_Click(int n) {
    // The chooser pops up at the button's top-left corner, converted to global screen coordinates.
    const int16_t clicked = frmOuter::Choose(this, cmdOuter_[n]->mapToGlobal(QPoint(0, 0)));
    if (clicked == kOuterCancelled) return;
    // The prefix is applied to the stored number, not to the box text. SetBoxText then writes the
    // result into the box.
    SetBoxText(txtTelNum_[n], ApplyOutsideLinePrefix(Settings.TelNum[n], clicked));
}

void frmSV21::cmdCenter_Click(int n) {
    // EditCenterForDestination runs the modal centre dialog and stores its outcome. ShowSettings
    // then reloads the widgets whether or not the user confirmed.
    EditCenterForDestination(this, n);
    ShowSettings();
}

}  // namespace du21r
