// frmEditCenter (携帯ﾒｰﾙｾﾝﾀｰ設定): the modal dialog in which the user picks the
// mail centre of a destination or types an own procedure. It only binds its
// controls to MailCentreEditor, which holds every rule.
#pragma once

#include <QDialog>
#include <string>

#include "encoding/mail_centre.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace du21r {

class frmEditCenter : public QDialog {
    Q_OBJECT

public:
    // Works on CurrentCenterList(), CenterHelpList and CurrentType.
    explicit frmEditCenter(QWidget* parent = nullptr);
    frmEditCenter(CStringList& centres, const CStringList& centreHelp, int16_t deviceType,
                  QWidget* parent = nullptr);

    // Clears Result, fills cmbCenter and selects the entry at `position`.
    void Init(int32_t position);

    bool Result() const { return editor_.Result(); }
    const std::u16string& UserCmdString() const { return editor_.UserCmdString(); }

private slots:
    void cmbCenter_Click(int index);
    void txtCmd_Change(const QString& text);
    void cmdOuter_Click();
    void cmdOK_Click();

private:
    void BuildControls();
    void RefreshDialog();

    MailCentreEditor editor_;

    QComboBox* cmbCenter_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QLabel* lblCmd_ = nullptr;
    QLineEdit* txtCmd_ = nullptr;
    QPushButton* cmdOuter_ = nullptr;
    QListWidget* lstCommand_ = nullptr;
    QLabel* lblSummary_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

// The cmdCenter command of destination n (1..6) of the main window: opens the
// dialog on the destination's centre (its procedure, or the centre guessed
// from its phone number), stores the chosen procedure into
// Settings.CenterNumber[n] on OK, and loads the centre lists again in every
// case. Returns Result; the main window then shows the settings and refreshes.
// A destination outside 1..6 opens nothing and returns false.
bool EditCenterForDestination(QWidget* parent, int n);

}  // namespace du21r
