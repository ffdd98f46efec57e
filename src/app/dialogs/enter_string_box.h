// "Enter Password": one line of text, masked unless "Unmask Text" is checked.
#pragma once

#include "app/dialogs/dialog_support.h"

class QCheckBox;
class QLineEdit;

namespace vx {

// Callers set the captions, the edit's maximum length and text, may check and hide the unmask
// box to ask for a plain name, and read the edit after Ok. Enter in the edit is Ok.
class TEnterStringBox : public TVxDialog {
 public:
  explicit TEnterStringBox(QWidget* parent = nullptr);
  void SetCaptions(const QString& form_caption, const QString& panel_caption);
  QLineEdit* Edit() const { return edit_; }
  QCheckBox* Unmask() const { return unmask_; }
  // The edit is emptied when the dialog goes, so a typed password does not linger.
  ~TEnterStringBox() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TCaptionPanel* panel_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QCheckBox* unmask_ = nullptr;
};

}  // namespace vx
