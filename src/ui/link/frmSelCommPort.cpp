#include "ui/link/frmSelCommPort.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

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
    grid->setColumnStretch(1, 1);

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
    top->addWidget(pctFormBottomMsg);
    top->addLayout(buttons);

    // Window load.
    selection_.Load();
    chkComAuto_->setChecked(selection_.ComAuto());
    if (selection_.SelectedPort() != 0) optCommNumber_[selection_.SelectedPort()]->setChecked(true);
    for (int16_t port = 1; port <= kSelectablePorts; ++port) {
        optCommNumber_[port]->setProperty("Tag", selection_.Available(port) ? QStringLiteral("1") : QStringLiteral("0"));
        optCommNumber_[port]->setEnabled(selection_.OptionEnabled(port));
        const QString path = QString::fromStdString(selection_.DevicePath(port));
        lblCommPath_[port]->setText(path);
        optCommNumber_[port]->setToolTip(path);
    }
    ApplyAutoModeRule();

    connect(chkComAuto_, &QCheckBox::clicked, this, &frmSelCommPort::chkComAuto_Click);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selection_.Select(static_cast<int16_t>(id)); });
    connect(cmdOk_, &QPushButton::clicked, this, &frmSelCommPort::cmdOk_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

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
        if (optCommNumber_[port]->isChecked()) {
            selection_.Select(port);
            break;
        }
    }
    selection_.Ok();
    accept();
}

}  // namespace du21r
