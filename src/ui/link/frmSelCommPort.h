// frmSelCommPort ("通信ﾎﾟｰﾄ設定"): the modal window in which the user picks the
// serial port for transfers or lets the transfer find it. It binds the port
// selection logic (link/port_selection.h) to widgets and shows beside each
// port number the device path it stands for on this machine.
//
// Below the port options the user can pin a port number to one of the
// machine's serial devices (or a typed path); the pins are stored with OK.
//
// Object names: lblComment, chkComAuto, Frame1, optCommNumber_1 ..
// optCommNumber_9 (with lblCommPath_1 .. lblCommPath_9 beside them),
// fraPortPin with cmbPinPort, cmbPinDevice, cmdPin, cmdUnpin,
// pctFormBottomMsg, lblFormBottomMsg, cmdOk, cmdCancel.
#pragma once

#include <QDialog>
#include <array>

#include "link/port_selection.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace du21r {

class frmSelCommPort : public QDialog {
    Q_OBJECT
public:
    // Loads the window: the preferences and a check of each port.
    explicit frmSelCommPort(QWidget* parent = nullptr);

    const PortSelection& Selection() const { return selection_; }

private:
    void ApplyAutoModeRule();
    void chkComAuto_Click();
    void cmdOk_Click();
    void cmdPin_Click(bool pin);
    void ShowPort(int16_t port);

    PortSelection selection_;
    QLabel* lblComment_;
    QCheckBox* chkComAuto_;
    QGroupBox* Frame1_;
    std::array<QRadioButton*, kSelectablePorts + 1> optCommNumber_{};
    std::array<QLabel*, kSelectablePorts + 1> lblCommPath_{};
    QGroupBox* fraPortPin_;
    QComboBox* cmbPinPort_;
    QComboBox* cmbPinDevice_;
    QPushButton* cmdPin_;
    QPushButton* cmdUnpin_;
    QLabel* lblFormBottomMsg_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
};

}  // namespace du21r
