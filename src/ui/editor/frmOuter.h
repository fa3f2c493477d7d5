// frmOuter (外線発信番号): the small modal window in which the user picks the
// digit that selects an outside line: ０..９, なし or ｷｬﾝｾﾙ. The choice is
// left in ClickedNumber (0-9, 15 for none, -1 for cancel). Buttons are named
// cmdNum_0 .. cmdNum_10 and cmdCancel.
#pragma once

#include <QDialog>
#include <QPoint>
#include <array>
#include <cstdint>

class QPushButton;

namespace du21r {

class frmOuter : public QDialog {
    Q_OBJECT
  public:
    explicit frmOuter(QWidget* owner = nullptr);

    // 15 from loading on, so closing the window from its frame counts as "なし".
    int16_t ClickedNumber() const { return clickedNumber_; }

    // Shows the window modally with its top-left corner at `topLeft` (global
    // coordinates) and returns ClickedNumber.
    static int16_t Choose(QWidget* owner, const QPoint& topLeft);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void cmdNum_Click(int index);
    void cmdCancel_Click();

    int16_t clickedNumber_;
    std::array<QPushButton*, 11> cmdNum_{};
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace du21r
