// frmSelSVType: the device type selection window shown at start-up. The rules
// live in core/type_selection.h; this window shows the texts and reports the
// user's choice to the program, which opens the main window or ends.
#pragma once

#include <QWidget>

#include "core/type_selection.h"

class QLabel;
class QPushButton;

namespace du21r {

class frmSelSVType : public QWidget {
    Q_OBJECT
public:
    explicit frmSelSVType(QWidget* parent = nullptr);

    // Makes the button of `type` (3 or 4) the default one with the focus, so
    // Enter chooses it; other values leave the window as it is.
    void Preselect(int type);

signals:
    // CurrentType is set; the receiver shows the main window before this window unloads.
    void typeChosen(int type);
    // EndApplication: the receiver unloads the hidden log window.
    void endApplicationRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Handle(SelectionCommand command);

    bool done_ = false;
    QLabel* lblSelTypeMsg_;
    QPushButton* cmdSV21A_;
    QLabel* lblSV21AMsg_;
    QPushButton* cmdSV21D_;
    QLabel* lblSV21DMsg_;
    QPushButton* cmdOk_;
};

}  // namespace du21r
