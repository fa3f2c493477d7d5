// frmSendData21: the transfer wizard window. It binds the wizard's logic
// (link/transfer_wizard.h) to widgets: the step picture, the step texts, the
// progress bar, the bottom line, the CTS lamp, Next and Cancel; its Waiter
// runs the event loop while the exchange waits for the device.
//
// Object names are the system's control names: lblMainMsg, lblStepNumb,
// lblStepMsg, imgPctView, pctProgress, prgCommStep, pctBottomMsg, shpCts,
// cmdNext, cmdCancel; the tick timer is tmr100ms.
#pragma once

#include <QWidget>
#include <functional>

#include "link/transfer_wizard.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace du21r {

class QtWaiter;

// What the main window is told when the wizard closes.
struct TransferHooks {
    std::function<void()> showMainWindow;
    // After a read; true when the read ended well (see TransferOwner).
    std::function<void(bool completed)> DataReaded;
    std::function<void()> DataWrited;
};

// shpCts: a lamp filled with a colour given as 0x00BBGGRR.
class CtsLamp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int FillColor READ FillColor)
public:
    explicit CtsLamp(QWidget* parent);
    int FillColor() const { return colour_; }
    void SetFillColor(int colour);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int colour_ = 0;
};

// pctBottomMsg: one line printed one space-width from the left edge,
// vertically centred.
class BottomMessageArea : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text)
    Q_PROPERTY(int ForeColor READ ForeColor)
public:
    explicit BottomMessageArea(QWidget* parent);
    QString Text() const { return text_; }
    int ForeColor() const { return colour_; }
    void Print(const QString& text, int colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int colour_ = 0;
};

class frmSendData21 : public QWidget, private WizardView, private TransferOwner {
    Q_OBJECT
public:
    // Loads the wizard (port preferences, port check, STEP 1) for a read or a
    // write; show it afterwards. `hooks` are called when it closes.
    frmSendData21(bool readMode, TransferHooks hooks, QWidget* parent = nullptr);
    ~frmSendData21() override;

    bool M_IsReadMode() const { return wizard_.ReadMode(); }
    TransferWizard& Wizard() { return wizard_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // WizardView.
    void SetCaption(const std::u16string& text) override;
    void SetMainMessage(const std::u16string& text) override;
    void SetStepNumber(const std::u16string& text) override;
    void SetStepMessage(const std::u16string& text) override;
    bool LoadPicture(const std::string& path) override;
    void SetNextEnabled(bool enabled) override;
    void SetNextVisible(bool visible) override;
    void SetCancelCaption(const std::u16string& text) override;
    void ShowProgressArea(bool visible) override;
    void SetProgress(int percent) override;
    void DrawBottomMessage(const std::u16string& text, int32_t colour) override;
    void SetCtsLamp(int32_t colour) override;
    void Repaint() override;
    void CloseWindow() override;
    // TransferOwner.
    void ShowMainWindow() override;
    void DataReaded(bool completed) override;
    void DataWrited() override;

    void cmdNext_Click();
    void cmdCancel_Click();

    TransferHooks hooks_;
    QtWaiter* waiter_;
    QLabel* lblMainMsg_;
    QLabel* lblStepNumb_;
    QLabel* lblStepMsg_;
    QLabel* imgPctView_;
    QWidget* pctProgress_;
    QProgressBar* prgCommStep_;
    BottomMessageArea* pctBottomMsg_;
    CtsLamp* shpCts_;
    QPushButton* cmdNext_;
    QPushButton* cmdCancel_;
    TransferWizard wizard_;
};

}  // namespace du21r
