// "Tip of the Day" of Help > Tip of the Day and of the start (when tips are switched on).
#pragma once

#include "app/dialogs/dialog_support.h"

#include <QStringList>

class QCheckBox;
class QPushButton;

namespace vx {

// Shows the tip g.Settings.LastTip names and steps on with "Next"; "LastTip" moves on by one
// per showing and per "Next" (in viewer mode the first tip is always shown and nothing is
// stored). Closing writes "TipVersion" when "Show Tips at startup" changed and "LastTip".
class TTipDialogBox : public TVxDialog {
 public:
  explicit TTipDialogBox(QWidget* parent = nullptr);
  int CurrentTip() const { return current_; }
  QString TipText() const;
  void done(int result) override;

 private:
  void ShowTip();
  void NextClicked();

  QStringList tips_;
  int current_ = 0;
  QLabel* tip_ = nullptr;
  QCheckBox* show_next_time_ = nullptr;
  QPushButton* next_ = nullptr;
  bool closed_ = false;
};

}  // namespace vx
