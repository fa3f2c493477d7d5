// frmEditCenter: controls, captions and bindings of the mail-centre dialog.
#include "ui/encoding/frmEditCenter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include "core/device_settings.h"
#include "ui/editor/frmOuter.h"
#include "editor/outside_line.h"

namespace du21r {

namespace {

// Converts a UTF-16 standard string to a QString.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Creates a label with the given UTF-16 caption and object name under parent.
QLabel* Caption(const char* objectName, const char16_t* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf16(text), parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

}  // namespace

// Leaves editor_ default-built. This is the form EditCenterForDestination uses.
frmEditCenter::frmEditCenter(QWidget* parent) : QDialog(parent) { BuildControls(); }

frmEditCenter::frmEditCenter(CStringList& centres, const CStringList& centreHelp, int16_t deviceType,
                             QWidget* parent)
    : QDialog(parent), editor_(centres, centreHelp, deviceType) {
    BuildControls();
}

// Called by both constructors. Builds the controls into a top grid, a middle row with the command
// list and its help, and a button row, then connects the handlers. No centre is loaded until Init.
void frmEditCenter::BuildControls() {
    setObjectName(QStringLiteral("frmEditCenter"));
    setWindowTitle(QString::fromUtf16(u"携帯ﾒｰﾙｾﾝﾀｰ設定"));
    setModal(true);

    auto* lblCenter = Caption("lblCenter", u"携帯メールセンター", this);
    cmbCenter_ = new QComboBox(this);
    cmbCenter_->setObjectName(QStringLiteral("cmbCenter"));
    cmbCenter_->setToolTip(Q(CenterChoiceTip()));
    cmbCenter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblCenter->setBuddy(cmbCenter_);

    lblInfo_ = new QLabel(this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setWordWrap(true);
    lblInfo_->setFrameShape(QFrame::StyledPanel);
    lblInfo_->setFrameShadow(QFrame::Sunken);
    // Leaves room for at least three lines of centre information.
    lblInfo_->setMinimumHeight(lblInfo_->fontMetrics().lineSpacing() * 3);
    lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblCmd_ = Caption("lblCmd", u"手順文字列", this);
    lblCmd_->setAutoFillBackground(false);
    txtCmd_ = new QLineEdit(this);
    txtCmd_->setObjectName(QStringLiteral("txtCmd"));
    txtCmd_->setToolTip(Q(ProcedureTextTip()));
    // No length limit on the box: a stored procedure longer than the device
    // takes must be shown whole (and then refused by OK), not cut silently.
    txtCmd_->setMinimumWidth(txtCmd_->fontMetrics().horizontalAdvance(QString(kMaxProcedureLength, u'0')) / 2);
    lblCmd_->setBuddy(txtCmd_);
    cmdOuter_ = new QPushButton(QString::fromUtf16(u"外線発信番号..."), this);
    cmdOuter_->setObjectName(QStringLiteral("cmdOuter"));
    // Enter presses a button that has the focus; elsewhere it means OK.
    cmdOuter_->setAutoDefault(true);

    auto* fraDetail = new QGroupBox(QString::fromUtf16(u"手順詳細"), this);
    fraDetail->setObjectName(QStringLiteral("fraDetail"));
    lstCommand_ = new QListWidget(fraDetail);
    lstCommand_->setObjectName(QStringLiteral("lstCommand"));
    lstCommand_->setToolTip(Q(CommandListTip()));
    // The command list is for display only: it cannot be selected or focused.
    lstCommand_->setSelectionMode(QAbstractItemView::NoSelection);
    lstCommand_->setFocusPolicy(Qt::NoFocus);
    auto* detailLayout = new QVBoxLayout(fraDetail);
    detailLayout->addWidget(lstCommand_);

    auto* fraCommandHelp = new QGroupBox(QString::fromUtf16(u"コマンドの説明"), this);
    fraCommandHelp->setObjectName(QStringLiteral("fraCommandHelp"));
    auto* lblCharHelp = Caption("lblCharHelp", u"文字の説明", fraCommandHelp);
    lblSummary_ = new QLabel(fraCommandHelp);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* helpLayout = new QVBoxLayout(fraCommandHelp);
    helpLayout->addWidget(lblCharHelp);
    helpLayout->addWidget(lblSummary_);
    helpLayout->addStretch(1);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter confirms unless another auto-default button has the
    // focus.
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(QString::fromUtf16(u"ｷｬﾝｾﾙ"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(true);

    auto* top = new QGridLayout;
    top->addWidget(lblCenter, 0, 0);
    top->addWidget(cmbCenter_, 0, 1, 1, 2);
    top->addWidget(lblInfo_, 1, 0, 1, 3);
    top->addWidget(lblCmd_, 2, 0);
    top->addWidget(txtCmd_, 2, 1);
    top->addWidget(cmdOuter_, 2, 2);
    top->setColumnStretch(1, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(fraDetail, 1);
    middle->addWidget(fraCommandHelp);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Loading the dialog: the language summary, one line per command.
    QStringList summary;
    for (const auto& line : LanguageSummaryLines()) summary << Q(line);
    lblSummary_->setText(summary.join(QLatin1Char('\n')));

    // currentIndexChanged and textChanged also fire when code changes the value. That is why Init
    // and cmbCenter_Click block signals while filling the combo box and the procedure text.
    connect(cmbCenter_, &QComboBox::currentIndexChanged, this, &frmEditCenter::cmbCenter_Click);
    connect(txtCmd_, &QLineEdit::textChanged, this, &frmEditCenter::txtCmd_Change);
    connect(cmdOuter_, &QPushButton::clicked, this, &frmEditCenter::cmdOuter_Click);
    connect(cmdOK_, &QPushButton::clicked, this, &frmEditCenter::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditCenter::Init(int32_t position) {
    // Order matters. The editor is initialised first, then the names are filled in with signals
    // blocked so that clearing and adding items do not trigger selections. Finally the handler
    // runs once, explicitly, for the selected centre.
    editor_.Init(position);
    {
        const QSignalBlocker block(cmbCenter_);
        cmbCenter_->clear();
        for (const auto& name : editor_.CenterNames()) cmbCenter_->addItem(Q(name));
        cmbCenter_->setCurrentIndex(editor_.Selected());
    }
    cmbCenter_Click(editor_.Selected());
}

void frmEditCenter::cmbCenter_Click(int index) {
    // The blocker keeps loading the centre's procedure from counting as an edit through
    // txtCmd_Change.
    editor_.SelectCenter(index);
    {
        const QSignalBlocker block(txtCmd_);
        txtCmd_->setText(Q(editor_.Procedure()));
    }
    RefreshDialog();
}

void frmEditCenter::txtCmd_Change(const QString& text) {
    // Every text change, typed or set by cmdOuter_Click, goes to the editor before the dialog is
    // refreshed.
    editor_.EditProcedure(text.toStdU16String());
    RefreshDialog();
}

void frmEditCenter::cmdOuter_Click() {
    const int16_t clicked = frmOuter::Choose(this, cmdOuter_->mapToGlobal(QPoint(0, 0)));
    // setText emits textChanged, so the prefixed procedure reaches the editor through
    // txtCmd_Change.
    txtCmd_->setText(Q(ApplyOutsideLinePrefix(editor_.Procedure(), clicked)));
}

void frmEditCenter::cmdOK_Click() {
    // editor_.Ok runs before accept closes the dialog.
    editor_.Ok();
    accept();
}

void frmEditCenter::RefreshDialog() {
    txtCmd_->setEnabled(editor_.ProcedureEditable());

    // The command list is rebuilt from scratch on every refresh.
    lstCommand_->clear();
    for (const auto& line : editor_.CommandLines()) lstCommand_->addItem(Q(line));

    lblInfo_->setText(Q(editor_.CenterInfo()));

    const bool ok = editor_.OkEnabled();
    cmdOK_->setEnabled(ok);
    QPalette palette = lblCmd_->palette();
    // The procedure caption uses the normal button-text colour while OK is allowed and turns red
    // while it is not.
    palette.setColor(QPalette::WindowText, ok ? QPalette().color(QPalette::ButtonText) : QColor(255, 0, 0));
    lblCmd_->setPalette(palette);

    cmdOuter_->setEnabled(editor_.OuterEnabled());
}

bool EditCenterForDestination(QWidget* parent, int n) {
    // A destination number outside 1 to kDestinations returns false without opening the dialog.
    if (n < 1 || n > kDestinations) return false;
    const int32_t selection = ChooseInitialCenter(n);
    bool result = false;
    std::u16string procedure;
    {
        frmEditCenter dialog(parent);
        dialog.Init(selection);
        dialog.exec();
        result = dialog.Result();
        procedure = dialog.UserCmdString();
    }
    FinishCenterEdit(n, result, procedure);
    return result;
}

}  // namespace du21r
