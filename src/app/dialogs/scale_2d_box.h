// "2D Scale": the factor of the 2D scale command.
#pragma once

#include "app/dialogs/dialog_support.h"

class QLineEdit;
class QRadioButton;

namespace vx {

// Three choices: "inch => mm" (checked at first), "mm => inch" and "custom", whose factor is
// typed (a comma counts as the decimal point) and must be above 0; Ok stays open on a bad one.
class TScale2DBox : public TVxDialog {
 public:
  enum TChoice { InchToMm = 0, MmToInch = 1, Custom = 2 };
  explicit TScale2DBox(QWidget* parent = nullptr);
  TChoice Choice() const;
  float CustomFactor() const { return factor_; }  // after Ok with "custom"
  QLineEdit* Edit() const { return edit_; }
  QRadioButton* Radio(TChoice c) const { return radios_[c]; }

 private:
  void OkClicked();
  QRadioButton* radios_[3] = {};
  QLineEdit* edit_ = nullptr;
  float factor_ = 1;
};

}  // namespace vx
