// frmSV21: the main settings window. A live view of the working Settings on
// three tab pages (destinations, general settings, messages) with the file
// menu, the change of device type and the end of the application. Every rule
// of what is shown, enabled and marked lives in the editor's logic units
// (screen_rules, display_sample, file_commands, ...); this class binds them to
// widgets.
//
// Object names are the system's control names; a member of a control array is
// named "<array>_<index>" with the system's index: txtTelNum_1 .. txtTelNum_6,
// Frame2_1 .., optCircuit_0 .. optCircuit_2, UpDownCT_0 .. UpDownCT_7,
// lblMes_0 (identification code) .. lblMes_11, Picture1_0 .. Picture1_2 (the
// pages), mnuFileRef_0 .. mnuFileRef_9.
#pragma once

#include <QMainWindow>
#include <QSpinBox>
#include <array>
#include <functional>
#include <memory>

#include "core/device_settings.h"
#include "core/startup.h"
#include "editor/file_commands.h"
#include "editor/screen_rules.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace du21r {

class DisplaySample;

// UpDownCT: the spin control beside a chattering-time box. Its step grows while
// it is held down and starts at 100 again with every new press.
class ChatterSpin : public QSpinBox {
    Q_OBJECT
  public:
    explicit ChatterSpin(QWidget* parent);
    SpinAccelerator& Accelerator() { return accel_; }

    // Every step (arrow, held arrow, wheel, keys) starts from the value of the box beside it.
    void stepBy(int steps) override;

  signals:
    void AboutToStep();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    SpinAccelerator accel_;
};

class frmSV21 : public QMainWindow, private FileCommandView, private EndHost {
    Q_OBJECT
  public:
    // Builds the window and loads it for CurrentType (A type when none is
    // chosen) with new settings. The reference data file must be in place.
    explicit frmSV21(QWidget* parent = nullptr);
    ~frmSV21() override;

    // Operations other parts of the program call.
    void UpdateTitle() override;
    void NewSettings() override;
    void ShowSettings() override;
    void RefreshScreen();
    // Checks Settings before a transfer: lists the errors in one box and takes
    // the user to the first one. True when errors were found.
    bool ValidateSettings();
    int32_t MessageLength(const std::u16string& text) const;

    FileCommands& Commands() { return commands_; }
    bool ScreenReady() const { return screenReady_; }
    int CurrentTab() const { return currentTab_; }
    int CurrentMessageIndex() const { return currentMessageIndex_; }

    // The hidden log window frmDontShow as this window uses it: shown without
    // modality on Ctrl+Shift+D, unloaded when the application ends. They start
    // out as ShowDontShow and UnloadDontShow; the start-up may replace them.
    std::function<void()> showLogWindow;
    std::function<void()> unloadLogWindow;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // FileCommandView / EndHost.
    void RebuildRecentMenu() override;
    int16_t ConfirmSaveChanges() override { return commands_.ConfirmSaveChanges(); }
    void UnloadHiddenLogWindow() override;
    void SaveRecentFiles() override { commands_.SaveRecentFiles(); }

    // Building.
    void BuildMenus();
    void BindKeys();
    QWidget* BuildDestinationPage();
    QWidget* BuildGeneralPage();
    QWidget* BuildMessagePage();
    void Form_Load();
    void SetFieldHelp();

    // Showing.
    void ShowGeneralSettings();
    void ShowMessageSettings();
    void ApplyDestinationPage(const DestinationPageView& v);
    void ApplyGeneralPage(const GeneralPageView& v);
    void ApplyMessagePage(const MessagePageView& v);

    // Change handlers.
    void TabStrip1_Click(int index);
    void cmbTelType_Click(int n, int index);
    void txtTelNum_Change(int n, const QString& text);
    void MustCall_Click(int n, bool mustCall);
    void cmdOuter_Click(int n);
    void cmdCenter_Click(int n);
    void optCircuit_Click();
    void txtCT_Change(int n, const QString& text);
    void UpDownCT_Change(int n, int value);
    void optClearCallType_Click(int k);
    void txtMessage_GotFocus(int n);
    void cmbMojiLimit_Click(int index);
    void cmdTest_Click();
    void mnuEndOfApp_Click();
    // mnuSendData (write, after validation) and mnuReadTransFile (read).
    void StartTransferWizard(bool readMode);
    // Puts text into a box the way typing does: its change handler stores it.
    void SetBoxText(QLineEdit* box, const std::u16string& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

    FileCommands commands_;
    bool shownOnce_ = false;
    bool screenReady_ = false;
    int currentTab_ = 1;
    int currentMessageIndex_ = 0;

    // Menus.
    QMenu* mnuFile_ = nullptr;
    QAction* mnuNewConfigFile_ = nullptr;
    QAction* mnuOpenConfigFile_ = nullptr;
    QAction* mnuOverwriteFile_ = nullptr;
    QAction* mnuMakeConfigFile_ = nullptr;
    QAction* mnuReadTransFile_ = nullptr;
    QAction* mnuRestoreDevice_ = nullptr;
    QAction* mnuVerifyDevice_ = nullptr;
    QAction* mnuPrint_ = nullptr;
    QAction* mnuExportPdf_ = nullptr;
    QAction* mnuChangeType_ = nullptr;
    QAction* mnuLog_ = nullptr;
    QAction* mnuEndOfApp_ = nullptr;
    QAction* mnuSep1_ = nullptr;
    std::array<QAction*, kMaxRecentFiles> mnuFileRef_{};
    QAction* mnuSendData_ = nullptr;
    QAction* mnuSelPort_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QAction* mnuViewVersion_ = nullptr;

    QTabBar* TabStrip1_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<QWidget*, 3> Picture1_{};

    // Page 1.
    Arr1<QGroupBox*, kDestinations> Frame2_{};
    Arr1<QComboBox*, kDestinations> cmbTelType_{};
    Arr1<QLabel*, kDestinations> lblInfo_{};
    Arr1<QLabel*, kDestinations> lblTelNum_{};
    Arr1<QLineEdit*, kDestinations> txtTelNum_{};
    Arr1<QPushButton*, kDestinations> cmdCenter_{};
    Arr1<QLabel*, kDestinations> lblMailCenter_{};
    Arr1<QPushButton*, kDestinations> cmdOuter_{};
    Arr1<QRadioButton*, kDestinations> optMustCall_{};
    Arr1<QRadioButton*, kDestinations> optAnyOne_{};

    // Page 2.
    QGroupBox* Frame3_ = nullptr;
    std::array<QRadioButton*, 3> optCircuit_{};
    QGroupBox* Frame1_ = nullptr;
    Arr1<QLabel*, kInputs> lblCT_{};
    Arr1<QLineEdit*, kInputs> txtCT_{};
    std::array<ChatterSpin*, kInputs> UpDownCT_{};
    QLabel* lblCTMS_ = nullptr;
    QLabel* Label3_ = nullptr;
    QCheckBox* chkWakeUpTime_ = nullptr;
    QCheckBox* chkTelCome_ = nullptr;
    QGroupBox* fraTelCome_ = nullptr;
    QLabel* lblPassword_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QLabel* lblHelpPassword_ = nullptr;
    Arr1<QLabel*, kTeleconCmds> lblCmd_{};
    Arr1<QLineEdit*, kTeleconCmds> txtCmd_{};
    std::array<QLabel*, 3> lblHelpCmd_{};
    QCheckBox* chkBlackOut_ = nullptr;
    QGroupBox* Frame7_ = nullptr;
    Arr1<QRadioButton*, 3> optClearCallType_{};
    QGroupBox* Frame4_ = nullptr;
    Arr1<QCheckBox*, kInputs> chkInputType_{};
    QLabel* Label19_ = nullptr;

    // Page 3.
    QLabel* Label1_ = nullptr;
    QComboBox* cmbMojiLimit_ = nullptr;
    QLabel* lblLimitHelp_ = nullptr;
    std::array<QLabel*, kMessages + 1> lblMes_{};  // 0: identification code
    QLineEdit* txtSikibetu_ = nullptr;
    Arr1<QLineEdit*, kMessages> txtMessage_{};
    QLabel* Label2_ = nullptr;
    Arr1<QLabel*, kMessages> lblMojiSuu_{};
    QLabel* Label5_ = nullptr;
    DisplaySample* Picture2_ = nullptr;
    QPushButton* cmdTest_ = nullptr;

    QLabel* lblVersion_ = nullptr;
    QLabel* lblProsessMsg_ = nullptr;
};

}  // namespace du21r
