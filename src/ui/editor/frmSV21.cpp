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

namespace du21r {
namespace {

QString Q(const std::u16string& s) {
    // Labels break lines at LF; the system's texts carry CR LF.
    return QString::fromStdU16String(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
QString Q(const char16_t* s) { return Q(std::u16string(s)); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

QColor ColorOf(Ink ink) {
    switch (ink) {
        case Ink::ButtonText:
            return QApplication::palette().color(QPalette::ButtonText);
        case Ink::GreyText:
            return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
        default: {
            const Rgb c = RgbOf(ink);
            return QColor(c.r, c.g, c.b);
        }
    }
}

void SetInk(QLabel* label, Ink ink) {
    // The marker colours the label while it is enabled; a disabled label keeps
    // the grey of its disabled look.
    const QColor c = ColorOf(ink);
    if (label->palette().color(QPalette::Active, QPalette::WindowText) == c &&
        label->palette().color(QPalette::Inactive, QPalette::WindowText) == c)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, c);
    p.setColor(QPalette::Inactive, QPalette::WindowText, c);
    label->setPalette(p);
}

void SetBold(QWidget* w, bool bold) {
    if (w->font().bold() == bold) return;
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

void SetShown(QWidget* w, bool shown) {
    if (w->isHidden() == shown) w->setVisible(shown);
}

void SetEnabledIf(QWidget* w, bool enabled) {
    if (w->isEnabled() != enabled) w->setEnabled(enabled);
}

// Caption colour and weight of a destination frame; only the caption changes,
// the controls inside keep their own font and colours.
void SetFrameCaption(QGroupBox* box, Ink ink, bool bold) {
    const QColor c = ColorOf(ink);
    const QString sheet =
        QStringLiteral(
            "QGroupBox#%1 { font-weight: %2; border: 1px solid palette(mid); border-radius: 3px;"
            " margin-top: 0.8em; padding-top: 0.4em; }"
            "QGroupBox#%1::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %3; }")
            .arg(box->objectName(), bold ? QStringLiteral("bold") : QStringLiteral("normal"), c.name());
    if (box->styleSheet() == sheet) return;
    box->setStyleSheet(sheet);
    box->setProperty("captionColor", c);
    box->setProperty("captionBold", bold);
}

template <typename W>
W* Named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

QString ArrayName(const char* array, int index) { return QString::fromStdString(ControlName(array, index)); }

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, bool wrap = false) {
    auto* l = Named(new QLabel(text, parent), name);
    l->setWordWrap(wrap);
    return l;
}

std::u16string Trimmed(const std::u16string& s) {
    const size_t b = s.find_first_not_of(u' ');
    if (b == std::u16string::npos) return {};
    const size_t e = s.find_last_not_of(u' ');
    return s.substr(b, e - b + 1);
}

const QSize kInitialSize(980, 690);

// Drawn in the reports of failures inside a window event.
constexpr char16_t kErrorSource[] = u"frmSV21.";

}  // namespace

// Picture2: the display sample of the selected message, drawn over the
// phone-display background (Picture3) in rows of 20 half-width columns.
class DisplaySample : public QWidget {
  public:
    DisplaySample(frmSV21* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("Picture2"));
        QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
        f.setStyleHint(QFont::Monospace);
        // Larger than the text of the message boxes, as a phone display is
        // meant to be read at a glance.
        const QFont boxFont = QApplication::font("QMessageBox");
        if (boxFont.pointSizeF() > 0)
            f.setPointSizeF(boxFont.pointSizeF() * kSampleScale);
        else
            f.setPixelSize(qRound(boxFont.pixelSize() * kSampleScale));
        setFont(f);
        const QFontMetrics fm(font());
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
        for (const SampleCell& c : LayoutDisplaySample(owner_->CurrentMessageIndex())) {
            const int y = top + c.row * rowH;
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
    int StripHeight() const { return QFontMetrics(font()).height(); }
    frmSV21* owner_;
};

ChatterSpin::ChatterSpin(QWidget* parent) : QSpinBox(parent) {
    setRange(SpinAccelerator::kMinimum, SpinAccelerator::kMaximum);
    setSingleStep(accel_.Step());
    // Only the arrows are shown; the number lives in the text box beside it.
    lineEdit()->setVisible(false);
    setFixedWidth(18);
}

void ChatterSpin::stepBy(int steps) {
    emit AboutToStep();
    QSpinBox::stepBy(steps);
}

void ChatterSpin::mousePressEvent(QMouseEvent* event) {
    accel_.Press();
    setSingleStep(accel_.Step());
    QSpinBox::mousePressEvent(event);
}

void ChatterSpin::mouseReleaseEvent(QMouseEvent* event) {
    QSpinBox::mouseReleaseEvent(event);
    accel_.Release();
    setSingleStep(accel_.Step());
}

frmSV21::frmSV21(QWidget* parent) : QMainWindow(parent), commands_(*this) {
    setObjectName(QStringLiteral("frmSV21"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildMenus();

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(4);
    TabStrip1_ = Named(new QTabBar(central), QStringLiteral("TabStrip1"));
    TabStrip1_->setExpanding(false);
    for (int t = 1; t <= 3; ++t) TabStrip1_->addTab(Q(TabCaption(t)));
    pages_ = new QStackedWidget(central);
    pages_->addWidget(BuildDestinationPage());
    pages_->addWidget(BuildGeneralPage());
    pages_->addWidget(BuildMessagePage());
    for (int k = 0; k < 3; ++k) Picture1_[k] = pages_->widget(k);
    v->addWidget(TabStrip1_);
    v->addWidget(pages_, 1);
    lblVersion_ = MakeLabel(central, QStringLiteral("lblVersion"), QString());
    v->addWidget(lblVersion_);
    lblProsessMsg_ = MakeLabel(central, QStringLiteral("lblProsessMsg"), QString(), true);
    lblProsessMsg_->setFrameShape(QFrame::StyledPanel);
    lblProsessMsg_->setMargin(4);
    v->addWidget(lblProsessMsg_);
    setCentralWidget(central);

    connect(TabStrip1_, &QTabBar::currentChanged, this, &frmSV21::TabStrip1_Click);

    showLogWindow = [] { ShowDontShow(); };
    unloadLogWindow = [] { UnloadDontShow(); };
    // The window sees Ctrl+Shift+D before its controls do.
    auto* dontShow = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    dontShow->setObjectName(QStringLiteral("DontShowShortcut"));
    dontShow->setContext(Qt::WindowShortcut);
    connect(dontShow, &QShortcut::activated, this, [this] {
        if (showLogWindow) showLogWindow();
    });
    BindKeys();
    Form_Load();
    // Roomy enough for every page, small enough for a 1024 x 768 screen.
    // Wrapped labels take their height at the narrowest width the window
    // allows; a width that suits every page keeps that height small.
    centralWidget()->setMinimumWidth(940);
    resize(kInitialSize);
}

frmSV21::~frmSV21() = default;

void frmSV21::BindKeys() {
    // The file commands by their usual keys, shown beside them in the menu.
    mnuNewConfigFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpenConfigFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuOverwriteFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuMakeConfigFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The tab pages in turn, as in any tabbed window.
    auto tabKeys = [this](const char* name, std::initializer_list<QKeySequence> keys, int step) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(QList<QKeySequence>(keys));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, step] {
            TabStrip1_->setCurrentIndex(NeighbourTab(TabStrip1_->currentIndex() + 1, step) - 1);
        });
    };
    tabKeys("NextTabKeys", {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, +1);
    tabKeys("PreviousTabKeys",
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            -1);
}

void frmSV21::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const char16_t* caption) {
        QAction* a = menu->addAction(Q(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenuBar* bar = menuBar();
    mnuFile_ = Named(bar->addMenu(Q(kMnuFile)), QStringLiteral("mnuFile"));
    mnuNewConfigFile_ = action(mnuFile_, "mnuNewConfigFile", kMnuNewConfigFile);
    mnuOpenConfigFile_ = action(mnuFile_, "mnuOpenConfigFile", kMnuOpenConfigFile);
    mnuOverwriteFile_ = action(mnuFile_, "mnuOverwriteFile", kMnuOverwriteFile);
    mnuMakeConfigFile_ = action(mnuFile_, "mnuMakeConfigFile", kMnuMakeConfigFile);
    mnuReadTransFile_ = action(mnuFile_, "mnuReadTransFile", kMnuReadTransFile);
    mnuRestoreDevice_ = action(mnuFile_, "mnuRestoreDevice", kMnuRestoreDevice);
    mnuVerifyDevice_ = action(mnuFile_, "mnuVerifyDevice", kMnuVerifyDevice);
    mnuPrint_ = action(mnuFile_, "mnuPrint", kMnuPrint);
    mnuExportPdf_ = action(mnuFile_, "mnuExportPdf", kMnuExportPdf);
    mnuChangeType_ = action(mnuFile_, "mnuChangeType", ChangeTypeCaption(kTypeA).c_str());
    mnuLog_ = action(mnuFile_, "mnuLog", kMnuLog);
    mnuEndOfApp_ = action(mnuFile_, "mnuEndOfApp", kMnuEndOfApp);
    mnuSep1_ = mnuFile_->addSeparator();
    mnuSep1_->setObjectName(QStringLiteral("mnuSep1"));
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        mnuFileRef_[i] = mnuFile_->addAction(QString());
        mnuFileRef_[i]->setObjectName(ArrayName("mnuFileRef", i));
        connect(mnuFileRef_[i], &QAction::triggered, this, [this, i] { commands_.FileRef(i); });
    }
    mnuSendData_ = bar->addAction(Q(kMnuSendData));
    mnuSendData_->setObjectName(QStringLiteral("mnuSendData"));
    mnuSelPort_ = bar->addAction(Q(kMnuSelPort));
    mnuSelPort_->setObjectName(QStringLiteral("mnuSelPort"));
    mnuHelp_ = Named(bar->addMenu(Q(kMnuHelp)), QStringLiteral("mnuHelp"));
    mnuViewVersion_ = action(mnuHelp_, "mnuViewVersion", kMnuViewVersion);

    connect(mnuSendData_, &QAction::triggered, this, [this] { StartTransferWizard(false); });
    connect(mnuReadTransFile_, &QAction::triggered, this, [this] {
        if (commands_.ReadTransFile()) StartTransferWizard(true);
    });
    connect(mnuRestoreDevice_, &QAction::triggered, this, [this] { StartRestore(this, [this] { commands_.DataWrited(); }); });
    connect(mnuVerifyDevice_, &QAction::triggered, this, [this] { StartVerify(this, [this] { commands_.DataWrited(); }); });
    connect(mnuPrint_, &QAction::triggered, this, [this] { PrintSettingsSheet(this); });
    connect(mnuExportPdf_, &QAction::triggered, this, [] { ExportSettingsSheetPdf(); });
    connect(mnuSelPort_, &QAction::triggered, this, [this] { ShowPortSelection(this); });
    connect(mnuLog_, &QAction::triggered, this, [this] { ShowPortMonitor(this); });

    connect(mnuNewConfigFile_, &QAction::triggered, this, [this] { commands_.NewConfigFile(); });
    connect(mnuOpenConfigFile_, &QAction::triggered, this, [this] { commands_.OpenConfigFile(); });
    connect(mnuOverwriteFile_, &QAction::triggered, this, [this] { commands_.OverwriteFile(); });
    connect(mnuMakeConfigFile_, &QAction::triggered, this, [this] { commands_.MakeConfigFile(); });
    connect(mnuChangeType_, &QAction::triggered, this, [this] { commands_.ChangeType(); });
    connect(mnuEndOfApp_, &QAction::triggered, this, &frmSV21::mnuEndOfApp_Click);
    connect(mnuViewVersion_, &QAction::triggered, this, [this] { frmAbout::Open(this); });
}

QWidget* frmSV21::BuildDestinationPage() {
    auto* page = Named(new QWidget, QStringLiteral("Picture1_0"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    for (int n = 1; n <= kDestinations; ++n) {
        auto* f = Named(new QGroupBox(Q(DestinationFrameCaption(n)), page), ArrayName("Frame2", n));
        Frame2_[n] = f;
        auto* fv = new QVBoxLayout(f);
        fv->setSpacing(3);
        cmbTelType_[n] = Named(new QComboBox(f), ArrayName("cmbTelType", n));
        cmbTelType_[n]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cmbTelType_[n]->setMinimumContentsLength(20);
        fv->addWidget(cmbTelType_[n]);
        lblInfo_[n] = MakeLabel(f, ArrayName("lblInfo", n), QString());  // its lines are broken already
        fv->addWidget(lblInfo_[n]);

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
        grid->addWidget(f, (n - 1) / 2, (n - 1) % 2);

        connect(cmbTelType_[n], &QComboBox::activated, this, [this, n](int i) { cmbTelType_Click(n, i); });
        connect(txtTelNum_[n], &QLineEdit::textEdited, this,
                [this, n](const QString& t) { txtTelNum_Change(n, t); });
        connect(optMustCall_[n], &QRadioButton::clicked, this, [this, n] { MustCall_Click(n, true); });
        connect(optAnyOne_[n], &QRadioButton::clicked, this, [this, n] { MustCall_Click(n, false); });
        connect(cmdOuter_[n], &QPushButton::clicked, this, [this, n] { cmdOuter_Click(n); });
        connect(cmdCenter_[n], &QPushButton::clicked, this, [this, n] { cmdCenter_Click(n); });
    }
    for (int r = 0; r < 3; ++r) grid->setRowStretch(r, 1);
    return page;
}

QWidget* frmSV21::BuildGeneralPage() {
    auto* page = Named(new QWidget, QStringLiteral("Picture1_1"));
    auto* cols = new QHBoxLayout(page);
    cols->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    Frame3_ = Named(new QGroupBox(Q(kFrame3Caption), page), QStringLiteral("Frame3"));
    auto* f3 = new QHBoxLayout(Frame3_);
    auto* circuit = new QButtonGroup(Frame3_);
    for (int i = 0; i < 3; ++i) {
        optCircuit_[i] = Named(new QRadioButton(Q(CircuitCaption(i)), Frame3_), ArrayName("optCircuit", i));
        circuit->addButton(optCircuit_[i]);
        f3->addWidget(optCircuit_[i]);
        connect(optCircuit_[i], &QRadioButton::clicked, this, &frmSV21::optCircuit_Click);
    }
    left->addWidget(Frame3_);

    Frame1_ = Named(new QGroupBox(Q(kFrame1Caption), page), QStringLiteral("Frame1"));
    auto* f1 = new QGridLayout(Frame1_);
    f1->setVerticalSpacing(2);
    for (int n = 1; n <= kInputs; ++n) {
        const int row = (n - 1) % 4, col = (n - 1) / 4 * 4;
        lblCT_[n] = MakeLabel(Frame1_, ArrayName("lblCT", n), Q(ChatterLabelCaption(n)));
        txtCT_[n] = Named(new QLineEdit(Frame1_), ArrayName("txtCT", n));
        txtCT_[n]->setMaximumWidth(90);
        auto* spin = Named(new ChatterSpin(Frame1_), ArrayName("UpDownCT", n - 1));
        UpDownCT_[n - 1] = spin;
        // The unit beside every box; the first one is lblCTMS.
        auto* ms = new QLabel(Q(kLblCTMSCaption), Frame1_);
        if (n == 1) lblCTMS_ = Named(ms, QStringLiteral("lblCTMS"));
        f1->addWidget(lblCT_[n], row, col);
        f1->addWidget(txtCT_[n], row, col + 1);
        f1->addWidget(spin, row, col + 2);
        f1->addWidget(ms, row, col + 3);
        connect(txtCT_[n], &QLineEdit::textEdited, this, [this, n](const QString& t) { txtCT_Change(n, t); });
        connect(spin, &ChatterSpin::AboutToStep, this, [n, spin] {
            const QSignalBlocker block(spin);
            spin->setValue(
                std::clamp(Settings.ChatterTime[n], SpinAccelerator::kMinimum, SpinAccelerator::kMaximum));
        });
        connect(spin, &QSpinBox::valueChanged, this, [this, n](int value) { UpDownCT_Change(n, value); });
    }
    Label3_ = MakeLabel(Frame1_, QStringLiteral("Label3"), Q(kLabel3Caption), true);
    f1->addWidget(Label3_, 4, 0, 1, 8);
    left->addWidget(Frame1_);

    chkWakeUpTime_ = Named(new QCheckBox(Q(kChkWakeUpTimeCaption), page), QStringLiteral("chkWakeUpTime"));
    left->addWidget(chkWakeUpTime_);
    chkBlackOut_ = Named(new QCheckBox(Q(kChkBlackOutCaption), page), QStringLiteral("chkBlackOut"));
    left->addWidget(chkBlackOut_);

    Frame7_ = Named(new QGroupBox(Q(kFrame7Caption), page), QStringLiteral("Frame7"));
    auto* f7 = new QVBoxLayout(Frame7_);
    auto* clear = new QButtonGroup(Frame7_);
    for (int k = 1; k <= 3; ++k) {
        optClearCallType_[k] =
            Named(new QRadioButton(Q(ClearCallCaption(k)), Frame7_), ArrayName("optClearCallType", k));
        clear->addButton(optClearCallType_[k]);
        f7->addWidget(optClearCallType_[k]);
        connect(optClearCallType_[k], &QRadioButton::clicked, this, [this, k] { optClearCallType_Click(k); });
    }
    left->addWidget(Frame7_);
    left->addStretch(1);

    chkTelCome_ = Named(new QCheckBox(Q(kChkTelComeCaption), page), QStringLiteral("chkTelCome"));
    right->addWidget(chkTelCome_);
    fraTelCome_ = Named(new QGroupBox(page), QStringLiteral("fraTelCome"));
    auto* ft = new QGridLayout(fraTelCome_);
    ft->setVerticalSpacing(2);
    lblPassword_ = MakeLabel(fraTelCome_, QStringLiteral("lblPassword"), Q(kLblPasswordCaption));
    txtPassword_ = Named(new QLineEdit(fraTelCome_), QStringLiteral("txtPassword"));
    txtPassword_->setMaximumWidth(70);
    lblHelpPassword_ =
        MakeLabel(fraTelCome_, QStringLiteral("lblHelpPassword"), Q(kLblHelpPasswordCaption), true);
    ft->addWidget(lblPassword_, 0, 0);
    ft->addWidget(txtPassword_, 0, 1);
    ft->addWidget(lblHelpPassword_, 0, 2, 1, 4);
    for (int a = 1; a <= kTeleconCmds; ++a) {
        const int group = (a - 1) / 4, row = 1 + (a - 1) % 4;
        lblCmd_[a] = MakeLabel(fraTelCome_, ArrayName("lblCmd", a), Q(CommandLabelCaption(a)));
        txtCmd_[a] = Named(new QLineEdit(fraTelCome_), ArrayName("txtCmd", a));
        txtCmd_[a]->setMaximumWidth(70);
        ft->addWidget(lblCmd_[a], row, group * 2);
        ft->addWidget(txtCmd_[a], row, group * 2 + 1);
        connect(txtCmd_[a], &QLineEdit::textEdited, this, [this, a](const QString& t) {
            Settings.TeleconCmd[a] = U(t);
            RefreshScreen();
        });
    }
    for (int i = 0; i < 3; ++i) {
        lblHelpCmd_[i] = MakeLabel(fraTelCome_, ArrayName("lblHelpCmd", i), Q(CommandHelpCaption(i)), true);
        lblHelpCmd_[i]->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        ft->addWidget(lblHelpCmd_[i], 5, i * 2, 1, 2);
    }
    right->addWidget(fraTelCome_);

    Frame4_ = Named(new QGroupBox(Q(kFrame4Caption), page), QStringLiteral("Frame4"));
    auto* f4 = new QGridLayout(Frame4_);
    for (int n = 1; n <= kInputs; ++n) {
        chkInputType_[n] =
            Named(new QCheckBox(Q(InputTypeCaption(n)), Frame4_), ArrayName("chkInputType", n));
        f4->addWidget(chkInputType_[n], (n - 1) / 4, (n - 1) % 4);
        connect(chkInputType_[n], &QCheckBox::clicked, this,
                [n](bool checked) { Settings.InputType[n] = checked ? 1 : 0; });
    }
    Label19_ = MakeLabel(Frame4_, QStringLiteral("Label19"), Q(kLabel19Caption), true);
    f4->addWidget(Label19_, 2, 0, 1, 4);
    right->addWidget(Frame4_);
    right->addStretch(1);

    connect(chkWakeUpTime_, &QCheckBox::clicked, this, [this](bool checked) {
        Settings.IgnoreInputAtPowerOn = checked;
        RefreshScreen();
    });
    connect(chkTelCome_, &QCheckBox::clicked, this, [this](bool checked) {
        Settings.AllowIncoming = checked;
        RefreshScreen();
    });
    connect(txtPassword_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Settings.Password = U(t);
        RefreshScreen();
    });
    connect(chkBlackOut_, &QCheckBox::clicked, this,
            [](bool checked) { Settings.PowerFailReport = checked; });
    return page;
}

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
        left->addWidget(lblMes_[n], 2 + n, 0);
        left->addWidget(txtMessage_[n], 2 + n, 1);
        left->addWidget(lblMojiSuu_[n], 2 + n, 2);
        txtMessage_[n]->installEventFilter(this);
        connect(txtMessage_[n], &QLineEdit::textEdited, this, [this, n](const QString& t) {
            Settings.ContactMessage[n] = U(t);
            RefreshScreen();
        });
    }
    left->setColumnStretch(1, 1);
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
        Settings.IdCode = U(t);
        RefreshScreen();
    });
    connect(cmdTest_, &QPushButton::clicked, this, &frmSV21::cmdTest_Click);
    return page;
}

void frmSV21::Form_Load() {
    if (CurrentType != kTypeA && CurrentType != kTypeD) CurrentType = kTypeA;
    screenReady_ = false;
    currentTab_ = 1;
    UpdateTitle();
    auto guarded = [](auto&& step) {
        // A damaged reference data file must not keep the window from opening.
        try {
            step();
        } catch (const DuError& e) {
            ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
        } catch (const std::exception& e) {
            ShowErrMsg(0, FromUtf8(e.what()), kErrorSource, 0);
        }
    };
    guarded([] {
        LoadCenterLists();
        LoadNumberLists();
        LoadNgNumbers();
    });
    lblProsessMsg_->setText(Q(StartText()));
    guarded([this] {
        cmbMojiLimit_->clear();
        for (const std::u16string& name : LoadMojiLimits()) cmbMojiLimit_->addItem(Q(name));
        cmbMojiLimit_->setCurrentIndex(cmbMojiLimit_->count() > 0 ? 0 : -1);
    });
    for (int n = 1; n <= kDestinations; ++n) {
        const CStringList& centres = CurrentCenterList();
        lblMailCenter_[n]->setText(centres.Count() > 0 ? Q(centres.Strings(0)) : QString());
        cmbTelType_[n]->clear();
        for (const std::u16string& t : TelTypeChoiceTexts()) cmbTelType_[n]->addItem(Q(t));
        cmbTelType_[n]->setCurrentIndex(kTelNotUsed);
        lblInfo_[n]->setText(Q(DestinationInfoText()));
    }
    mnuChangeType_->setText(Q(ChangeTypeCaption(CurrentType)));
    guarded([this] { commands_.LoadRecentFiles(); });
    RebuildRecentMenu();
    SetFieldHelp();
    NewSettings();
    ShowSettings();
    screenReady_ = true;
    TabStrip1_Click(TabStrip1_->currentIndex());
}

void frmSV21::SetFieldHelp() {
    for (const FieldHelp& h : FieldHelpTable()) {
        if (auto* w = findChild<QWidget*>(QString::fromStdString(h.objectName))) w->setToolTip(Q(h.text));
    }
    Label5_->setText(Q(DisplaySampleTitle()));
}

void frmSV21::StartTransferWizard(bool readMode) {
    TransferHooks hooks;
    hooks.DataReaded = [this](bool completed) { commands_.DataReaded(completed); };
    hooks.DataWrited = [this] { commands_.DataWrited(); };
    StartTransfer(this, readMode, std::move(hooks), [this] { return ValidateSettings(); });
}

void frmSV21::UpdateTitle() { setWindowTitle(Q(WindowTitle(CurrentType, CurrentFilePath))); }

void frmSV21::NewSettings() {
    screenReady_ = false;
    ResetSettings(Settings);
    for (int n = 1; n <= kDestinations; ++n) txtTelNum_[n]->setText(Q(Trimmed(Settings.TelNum[n])));
    txtSikibetu_->setText(Q(Settings.IdCode));
    for (int n = 1; n <= kMessages; ++n) txtMessage_[n]->setText(Q(Settings.ContactMessage[n]));
    SavedSettings = Settings;
    CurrentFilePath.clear();
    UpdateTitle();
    screenReady_ = true;
}

void frmSV21::ShowSettings() {
    screenReady_ = false;
    const CStringList& centres = CurrentCenterList();
    for (int n = 1; n <= kDestinations; ++n) {
        const int16_t t = Settings.TelType[n];
        cmbTelType_[n]->setCurrentIndex(t >= kTelVoice && t <= kTelNotUsed ? t : -1);
        txtTelNum_[n]->setText(Q(Settings.TelNum[n]));
        const int32_t i = FindCenterIndex(centres, Settings.CenterNumber[n]);
        lblMailCenter_[n]->setText(i >= 0 && i < centres.Count() ? Q(centres.Strings(i)) : QString());
    }
    ShowGeneralSettings();
    ShowMessageSettings();
    screenReady_ = true;
    // New settings or another record may leave nothing for the message page to show.
    const int tab = TabAfterSettingsReplaced(TabStrip1_->currentIndex() + 1);
    if (tab != TabStrip1_->currentIndex() + 1) {
        TabStrip1_->setCurrentIndex(tab - 1);  // its handler refreshes the page
        return;
    }
    RefreshScreen();
}

void frmSV21::ShowGeneralSettings() {
    chkBlackOut_->setChecked(Settings.PowerFailReport);
    optClearCallType_[ClearCallButtonOf(Settings)]->setChecked(true);
    const int16_t d = Settings.DialType;
    optCircuit_[d == 0 ? 0 : d == 1 ? 1 : 2]->setChecked(true);
    for (int n = 1; n <= kInputs; ++n) chkInputType_[n]->setChecked(Settings.InputType[n] != 0);
    for (int n = 1; n <= kDestinations; ++n) {
        optMustCall_[n]->setChecked(Settings.MustCall[n]);
        optAnyOne_[n]->setChecked(!Settings.MustCall[n]);
    }
    chkWakeUpTime_->setChecked(Settings.IgnoreInputAtPowerOn);
    for (int n = 1; n <= kInputs; ++n) txtCT_[n]->setText(QString::number(Settings.ChatterTime[n]));
    chkTelCome_->setChecked(Settings.AllowIncoming);
    txtPassword_->setText(Q(Settings.Password));
    for (int a = 1; a <= kTeleconCmds; ++a) txtCmd_[a]->setText(Q(Settings.TeleconCmd[a]));
}

void frmSV21::ShowMessageSettings() {
    // Selecting the character-limit item applies it, as a choice of the user
    // does: the item shown, its help text and the limits the counts use always
    // agree, even for a record whose limits were edited by hand.
    const int16_t m = Settings.MojiLimitNo;
    const bool known = m >= 0 && m < cmbMojiLimit_->count();
    cmbMojiLimit_->setCurrentIndex(known ? m : -1);
    if (known) {
        try {
            ApplyMojiLimit(m);
        } catch (const DuError& e) {
            ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
        }
    }
    txtSikibetu_->setText(Q(TextForMessageBox(Settings.IdCode)));
    for (int n = 1; n <= kMessages; ++n)
        txtMessage_[n]->setText(Q(TextForMessageBox(Settings.ContactMessage[n])));
}

void frmSV21::RefreshScreen() {
    if (!screenReady_) return;
    screenReady_ = false;
    mnuChangeType_->setText(Q(ChangeTypeCaption(CurrentType)));
    switch (TabStrip1_->currentIndex() + 1) {
        case 1:
            ApplyDestinationPage(ComputeDestinationPage());
            break;
        case 2:
            ApplyGeneralPage(ComputeGeneralPage());
            break;
        case 3:
            ApplyMessagePage(ComputeMessagePage(currentMessageIndex_));
            {
                const int i = cmbMojiLimit_->currentIndex();
                lblLimitHelp_->setText(
                    i >= 0 && i < MojiLimitHelpList.Count() ? Q(MojiLimitHelpList.Strings(i)) : QString());
            }
            Picture2_->update();
            break;
        default:
            break;
    }
    lblVersion_->setText(Q(VersionLabelText(DeviceVersionText)));
    screenReady_ = true;
}

void frmSV21::ApplyDestinationPage(const DestinationPageView& v) {
    for (int n = 1; n <= kDestinations; ++n) {
        const DestinationView& f = v.frames[n];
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
        if (f.telNumVisible) SetInk(lblTelNum_[n], f.telNumInk);
        if (f.mailCenterVisible) SetInk(lblMailCenter_[n], f.mailCenterInk);
    }
}

void frmSV21::ApplyGeneralPage(const GeneralPageView& v) {
    if (!optClearCallType_[v.clearCallButton]->isChecked())
        optClearCallType_[v.clearCallButton]->setChecked(true);
    SetEnabledIf(optClearCallType_[2], v.clearCall2Enabled);
    SetEnabledIf(Frame3_, v.circuitEnabled);
    for (QRadioButton* o : optCircuit_) SetEnabledIf(o, v.circuitEnabled);
    QWidget* telecon[] = {fraTelCome_, lblPassword_, txtPassword_, lblHelpPassword_};
    for (QWidget* w : telecon) SetEnabledIf(w, v.teleconEnabled);
    for (int a = 1; a <= kTeleconCmds; ++a) {
        SetEnabledIf(lblCmd_[a], v.teleconEnabled);
        SetEnabledIf(txtCmd_[a], v.teleconEnabled);
    }
    for (QLabel* l : lblHelpCmd_) SetEnabledIf(l, v.teleconEnabled);
    if (v.markersComputed) {
        SetInk(lblPassword_, v.passwordInk);
        for (int a = 1; a <= kTeleconCmds; ++a) SetInk(lblCmd_[a], v.commandInk[a]);
    }
}

void frmSV21::ApplyMessagePage(const MessagePageView& v) {
    SetInk(lblMes_[0], v.idCodeInk);
    for (int n = 1; n <= kMessages; ++n) {
        SetInk(lblMes_[n], v.messageInk[n]);
        SetBold(lblMes_[n], v.messageBold[n]);
        const QString count = QString::number(v.count[n]);
        if (lblMojiSuu_[n]->text() != count) lblMojiSuu_[n]->setText(count);
        SetInk(lblMojiSuu_[n], v.countInk[n]);
    }
}

bool frmSV21::ValidateSettings() {
    const ValidationResult r = du21r::ValidateSettings(Settings);
    QPointer<QWidget> target;
    // Focus given as the Tab key gives it: a box shows its focus frame with its
    // text selected, a button its focus rectangle, so the user sees where to go.
    auto focusTarget = [this, &target] {
        if (!target || !target->isEnabled() || !target->isVisible()) return;
        setAttribute(Qt::WA_KeyboardFocusChange);
        target->setFocus(Qt::TabFocusReason);
        target->update();
    };
    if (r.HasErrors()) {
        const ValidationError& first = r.errors.front();
        TabStrip1_->setCurrentIndex(first.tab - 1);
        const QString name = first.index > 0 ? ArrayName(first.control.c_str(), first.index)
                                             : QString::fromStdString(first.control);
        target = findChild<QWidget*>(name);
        focusTarget();
    }
    // The totals include the identification code and the room for " OFF"; they
    // stay until the message page is recomputed.
    if (r.totalsComputed)
        for (int n = 1; n <= kMessages; ++n) lblMojiSuu_[n]->setText(QString::number(r.messageTotals[n]));
    const bool errors = ShowValidationErrors(r);
    // The list of errors took the focus while it was shown.
    focusTarget();
    return errors;
}

int32_t frmSV21::MessageLength(const std::u16string& text) const { return du21r::MessageLength(text); }

void frmSV21::TabStrip1_Click(int index) {
    const TabDecision d = DecideTab(index + 1, currentTab_);
    if (d.refused) {
        MsgBox(kTab3RefusedText);
        // Selecting the previous tab again runs this handler for it.
        TabStrip1_->setCurrentIndex(d.tab - 1);
        return;
    }
    for (int k = 0; k < 3; ++k) SetEnabledIf(Picture1_[k], k == d.tab - 1);
    pages_->setCurrentIndex(d.tab - 1);
    currentTab_ = d.tab;
    RefreshScreen();
}

void frmSV21::cmbTelType_Click(int n, int index) {
    Settings.TelType[n] = static_cast<int16_t>(index);
    RefreshScreen();
    if (txtTelNum_[n]->isVisibleTo(Frame2_[n]) && Picture1_[0]->isEnabled()) txtTelNum_[n]->setFocus();
}

void frmSV21::txtTelNum_Change(int n, const QString& text) {
    if (!screenReady_) return;
    Settings.TelNum[n] = U(text);
    RefreshScreen();
}

void frmSV21::MustCall_Click(int n, bool mustCall) {
    Settings.MustCall[n] = mustCall;
    RefreshScreen();
}

void frmSV21::cmdOuter_Click(int n) {
    const int16_t clicked = frmOuter::Choose(this, cmdOuter_[n]->mapToGlobal(QPoint(0, 0)));
    if (clicked == kOuterCancelled) return;
    SetBoxText(txtTelNum_[n], ApplyOutsideLinePrefix(Settings.TelNum[n], clicked));
}

void frmSV21::cmdCenter_Click(int n) {
    EditCenterForDestination(this, n);
    ShowSettings();
}

void frmSV21::optCircuit_Click() {
    Settings.DialType = optCircuit_[0]->isChecked() ? 0 : optCircuit_[1]->isChecked() ? 1 : 2;
}

void frmSV21::txtCT_Change(int n, const QString& text) {
    Settings.ChatterTime[n] = ChatterTimeFromText(U(text));
}

void frmSV21::UpDownCT_Change(int n, int value) {
    SetBoxText(txtCT_[n], FromUtf8(std::to_string(value)));
    ChatterSpin* spin = UpDownCT_[n - 1];
    spin->setSingleStep(spin->Accelerator().ValueChanged());
}

void frmSV21::optClearCallType_Click(int k) {
    if (ApplyClearCallChoice(k))
        MsgBox(ClearCallNoticeText(), PromptButtons::OK, PromptIcon::Information, kClearCallNoticeTitle);
    RefreshScreen();
}

void frmSV21::txtMessage_GotFocus(int n) {
    currentMessageIndex_ = n;
    RefreshScreen();
}

void frmSV21::cmbMojiLimit_Click(int index) {
    try {
        ApplyMojiLimit(index);
    } catch (const DuError& e) {
        ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
    }
    RefreshScreen();
}

void frmSV21::cmdTest_Click() {
    for (const TestMessageFill& fill : TestMessageFills())
        SetBoxText(fill.field == 0 ? txtSikibetu_ : txtMessage_[fill.field], fill.text);
}

void frmSV21::SetBoxText(QLineEdit* box, const std::u16string& text) {
    box->setText(Q(text));
    emit box->textEdited(box->text());
}

void frmSV21::mnuEndOfApp_Click() {
    if (EndCommand(*this)) close();
}

void frmSV21::RebuildRecentMenu() {
    const std::vector<std::u16string> captions = commands_.RecentMenuCaptions();
    mnuSep1_->setVisible(!captions.empty());
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const bool shown = i < static_cast<int>(captions.size());
        mnuFileRef_[i]->setVisible(shown);
        mnuFileRef_[i]->setText(shown ? Q(captions[i]) : QString());
    }
}

void frmSV21::UnloadHiddenLogWindow() {
    if (unloadLogWindow) unloadLogWindow();
}

void frmSV21::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first layout after showing sizes the window for the height its
    // wrapped labels want at the narrowest width; at its own width it needs
    // less, so it takes its own size again once that layout is done and a
    // 1024 x 768 screen keeps room for the frame.
    if (!shownOnce_) {
        shownOnce_ = true;
        QTimer::singleShot(0, this, [this] { resize(kInitialSize); });
    }
}

void frmSV21::closeEvent(QCloseEvent* event) {
    // A close from the frame or the system menu arrives as a spontaneous event.
    const int reason = event->spontaneous() ? kCloseFromFrame : kCloseByCode;
    if (MainWindowCloseRequest(*this, reason))
        event->ignore();
    else
        event->accept();
}

bool frmSV21::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int n = 1; n <= kMessages; ++n)
            if (watched == txtMessage_[n]) txtMessage_GotFocus(n);
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace du21r
