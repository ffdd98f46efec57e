// "Enter Note Text": the text and text height of a note annotation.
#pragma once

#include "app/dialogs/dialog_support.h"

class QComboBox;
class QPlainTextEdit;

namespace vx {

// A sizeable tool window: the text height (a whole number 4..60, checked when the combo box
// loses the focus and before closing), the memo and Ok (refused while the memo is empty) and
// Cancel. Esc in an empty memo cancels.
class TNoteBox : public TVxDialog {
 public:
  explicit TNoteBox(QWidget* parent = nullptr);
  QComboBox* TextHeight() const { return height_; }
  QPlainTextEdit* Memo() const { return memo_; }
  // The memo's lines and the height after Ok.
  QStringList Lines() const;
  int Height() const;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool HeightChecked();
  void OkClicked();
  QComboBox* height_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  bool checking_ = false;
};

}  // namespace vx
