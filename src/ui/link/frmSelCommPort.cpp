/*
 * Builds the modal port-choice dialog and keeps it in step with a PortSelection. The widgets are
 * laid out first, then the selection is loaded and copied into them, and only then are the signals
 * connected, so filling the widgets is not reported back as user choices. Each user action (the
 * auto checkbox, a port option, Pin or Unpin) changes the selection first and then redraws what it
 * affects through ShowPort and ApplyAutoModeRule. OK copies the checked option into the selection
 * before calling its Ok().
 */
#include "ui/link/frmSelCommPort.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "support/user_prompt.h"

namespace du21r {
namespace {

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

frmSelCommPort::frmSelCommPort(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelCommPort"));
    setWindowTitle(ToQ(kSelPortCaption));
    setModal(true);

    lblComment_ = new QLabel(ToQ(PortSelectionComment()), this);
    lblComment_->setObjectName(QStringLiteral("lblComment"));
    lblComment_->setWordWrap(true);
    chkComAuto_ = new QCheckBox(ToQ(kSelPortAutoCaption), this);
    chkComAuto_->setObjectName(QStringLiteral("chkComAuto"));

    Frame1_ = new QGroupBox(ToQ(kSelPortFrameCaption), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* group = new QButtonGroup(this);
    auto* grid = new QGridLayout(Frame1_);
    // Each radio button's id in the group is its port number, so idClicked hands the port straight
    // to Select. The widget arrays are indexed by port, leaving slot 0 unused, and port N sits on
    // grid row N-1.
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        auto* option = new QRadioButton(ToQ(PortOptionCaption(port)), Frame1_);
        option->setObjectName(QStringLiteral("optCommNumber_%1").arg(port));
        group->addButton(option, port);
        auto* path = new QLabel(Frame1_);
        path->setObjectName(QStringLiteral("lblCommPath_%1").arg(port));
        path->setEnabled(false);  // grey: a note, not a choice
        optCommNumber_[port] = option;
        lblCommPath_[port] = path;
        grid->addWidget(option, port - 1, 0);
        grid->addWidget(path, port - 1, 1);
    }
    // Only the path column stretches, so the notes take the spare width and the options keep their
    // natural size.
    grid->setColumnStretch(1, 1);

    fraPortPin_ = new QGroupBox(ToQ(kSelPortPinFrameCaption), this);
    fraPortPin_->setObjectName(QStringLiteral("fraPortPin"));
    cmbPinPort_ = new QComboBox(fraPortPin_);
    cmbPinPort_->setObjectName(QStringLiteral("cmbPinPort"));
    // Each item's data holds its port number, which cmdPin_Click reads back. The
    // currentIndexChanged handler instead relies on the items being in port order from 1, so that
    // index + 1 is the port.
    for (int16_t port = 1; port <= kSelectablePorts; ++port) cmbPinPort_->addItem(ToQ(PortOptionCaption(port)), port);
    cmbPinDevice_ = new QComboBox(fraPortPin_);
    cmbPinDevice_->setObjectName(QStringLiteral("cmbPinDevice"));
    cmbPinDevice_->setEditable(true);  // a path of its own, such as a simulator's link
    cmbPinDevice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmdPin_ = new QPushButton(ToQ(kSelPortPinButton), fraPortPin_);
    cmdPin_->setObjectName(QStringLiteral("cmdPin"));
    cmdUnpin_ = new QPushButton(ToQ(kSelPortUnpinButton), fraPortPin_);
    cmdUnpin_->setObjectName(QStringLiteral("cmdUnpin"));
    auto* pinGrid = new QGridLayout(fraPortPin_);
    pinGrid->addWidget(new QLabel(ToQ(kSelPortPinPortCaption), fraPortPin_), 0, 0);
    pinGrid->addWidget(cmbPinPort_, 0, 1);
    pinGrid->addWidget(new QLabel(ToQ(kSelPortPinDeviceCaption), fraPortPin_), 1, 0);
    // The device field spans columns 1 to 3 of row 1, under the port combo and both buttons.
    pinGrid->addWidget(cmbPinDevice_, 1, 1, 1, 3);
    pinGrid->addWidget(cmdPin_, 0, 2);
    pinGrid->addWidget(cmdUnpin_, 0, 3);
    pinGrid->setColumnStretch(1, 1);

    auto* pctFormBottomMsg = new QFrame(this);
    pctFormBottomMsg->setObjectName(QStringLiteral("pctFormBottomMsg"));
    pctFormBottomMsg->setFrameShape(QFrame::StyledPanel);
    lblFormBottomMsg_ = new QLabel(ToQ(kSelPortBottomMessage), pctFormBottomMsg);
    lblFormBottomMsg_->setObjectName(QStringLiteral("lblFormBottomMsg"));
    lblFormBottomMsg_->setWordWrap(true);
    auto* bottomRow = new QHBoxLayout(pctFormBottomMsg);
    bottomRow->addWidget(lblFormBottomMsg_);

    cmdOk_ = new QPushButton(ToQ(kSelPortOk), this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setDefault(true);
    cmdCancel_ = new QPushButton(ToQ(kSelPortCancel), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);

    auto* top = new QVBoxLayout(this);
    top->addWidget(lblComment_);
    top->addWidget(chkComAuto_);
    top->addWidget(Frame1_);
    top->addWidget(fraPortPin_);
    top->addWidget(pctFormBottomMsg);
    top->addLayout(buttons);

    // Window load.
    selection_.Load();
    chkComAuto_->setChecked(selection_.ComAuto());
    // A selected port of 0 means none is chosen and no option is checked. Any other value is used
    // directly as an index, so it must lie in 1..kSelectablePorts.
    if (selection_.SelectedPort() != 0) optCommNumber_[selection_.SelectedPort()]->setChecked(true);
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        optCommNumber_[port]->setProperty("Tag", selection_.Available(port) ? QStringLiteral("1") : QStringLiteral("0"));
        ShowPort(port);
    }
    // Each item shows PinChoiceText but carries the device path as data. cmdPin_Click maps the
    // shown text back to that path.
    for (const SerialDevice& device : selection_.Devices())
        cmbPinDevice_->addItem(ToQ(PinChoiceText(device)), QString::fromStdString(device.path));
    // The port combo starts at index 0, which is port 1, so the device field opens on port 1's
    // pin.
    if (!selection_.Pin(1).empty()) cmbPinDevice_->setEditText(QString::fromStdString(selection_.Pin(1)));
    fraPortPin_->setEnabled(selection_.PinsEditable());
    // Runs after every option has been set up, since it recolours the options and enables or
    // disables Frame1.
    ApplyAutoModeRule();

    connect(chkComAuto_, &QCheckBox::clicked, this, &frmSelCommPort::chkComAuto_Click);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selection_.Select(static_cast<int16_t>(id)); });
    connect(cmdOk_, &QPushButton::clicked, this, &frmSelCommPort::cmdOk_Click);
    connect(cmdPin_, &QPushButton::clicked, this, [this] { cmdPin_Click(true); });
    connect(cmdUnpin_, &QPushButton::clicked, this, [this] { cmdPin_Click(false); });
    // Choosing another port number shows that port's pin. An empty pin leaves whatever text the
    // field already held.
    connect(cmbPinPort_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::string& pin = selection_.Pin(static_cast<int16_t>(index + 1));
        if (!pin.empty()) cmbPinDevice_->setEditText(QString::fromStdString(pin));
    });

    // A preferences file that is not read is said once, as the window opens.
    if (!selection_.PreferencesProblem().empty())
        MsgBox(selection_.PreferencesProblem(), PromptButtons::OK, PromptIcon::Exclamation, kSelPortCaption);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Refreshes one port's option from the selection: its availability Tag, its enabled state, and its
// path note, shown both as the grey label and as the tooltip. Called for each port at load and
// again for a port whose pin changed.
void frmSelCommPort::ShowPort(int16_t port) {
    optCommNumber_[port]->setProperty("Tag", selection_.Available(port) ? QStringLiteral("1") : QStringLiteral("0"));
    optCommNumber_[port]->setEnabled(selection_.OptionEnabled(port));
    const QString note = ToQ(selection_.PathNote(port));
    lblCommPath_[port]->setText(note);
    optCommNumber_[port]->setToolTip(note);
}

// Pin (true) stores the device field's path for the chosen port number. Unpin (false) stores an
// empty path and ignores the field.
void frmSelCommPort::cmdPin_Click(bool pin) {
    const auto port = static_cast<int16_t>(cmbPinPort_->currentData().toInt());
    QString path = cmbPinDevice_->currentText().trimmed();
    // A device chosen from the list stands for its path, not its description.
    const int listed = cmbPinDevice_->findText(path);
    if (listed >= 0) path = cmbPinDevice_->itemData(listed).toString();
    // Pin with an empty field does nothing, and the selection is left unchanged.
    if (pin && path.isEmpty()) return;
    selection_.SetPin(port, pin ? path.toStdString() : std::string());
    ShowPort(port);
    // A pin can change how the options are coloured, so the rule is applied again.
    ApplyAutoModeRule();
}

// Enables Frame1 as the selection says and colours each available option's caption. GrayText takes
// the platform's disabled text colour and anything else is black. The colour is written into all
// three palette groups so it holds even when the frame is disabled. Unavailable ports keep their
// palette.
void frmSelCommPort::ApplyAutoModeRule() {
    Frame1_->setEnabled(selection_.FrameEnabled());
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        if (!selection_.Available(port)) continue;
        QPalette palette = optCommNumber_[port]->palette();
        const QColor colour = selection_.CaptionColour(port) == PortCaptionColour::GrayText
                                  ? QPalette().color(QPalette::Disabled, QPalette::WindowText)
                                  : QColor(Qt::black);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::WindowText, colour);
            palette.setColor(group, QPalette::ButtonText, colour);
        }
        optCommNumber_[port]->setPalette(palette);
    }
}

void frmSelCommPort::chkComAuto_Click() {
    selection_.SetComAuto(chkComAuto_->isChecked());
    ApplyAutoModeRule();
}

void frmSelCommPort::cmdOk_Click() {
    // The first selected option among ports 1 to 9.
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        // Ports are scanned from 1, so only the lowest checked one is passed to Select.
        if (optCommNumber_[port]->isChecked()) {
            selection_.Select(port);
            break;
        }
    }
    // The selection is committed before accept(), so a caller that sees Accepted finds it already
    // stored.
    selection_.Ok();
    accept();
}

}  // namespace du21r
