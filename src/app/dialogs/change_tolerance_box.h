// The tolerance dialog of the plane and surface selections.
#pragma once

#include "app/dialogs/dialog_support.h"

#include <string>

class QLineEdit;

namespace vx {

// An angle 0..360 typed into an edit (a comma counts as the decimal point), "Set as Default"
// (writes it under setting_name at once, after a question; hidden in the viewer of a published
// file that carries its scene), Ok (checks the value first and stays open on a bad one) and
// Cancel.
class TChangeToleranceBox : public TVxDialog {
 public:
  TChangeToleranceBox(const std::string& setting_name, const std::string& caption,
                      const std::string& explanation, float value, QWidget* parent = nullptr);
  float Value() const { return value_; }
  QLineEdit* Edit() const { return edit_; }

 private:
  void OkClicked();
  void SetAsDefault();
  std::string setting_name_;
  QLineEdit* edit_ = nullptr;
  float value_ = 0;
};

// On Ok PlaneTolerance, resp. SurfaceTolerance, takes the value; Cancel changes nothing.
void ChangePlaneTolerance(QWidget* parent);
void ChangeSurfaceTolerance(QWidget* parent);

}  // namespace vx
