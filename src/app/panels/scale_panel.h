// The Scale panel (ScalePanel): centre, preset or custom factors, uniform scaling, Scale, Undo
// and Close; its controls forward to the transform tools (tools/transform_panels.h) and show
// g.UiState.Transform. With uniform scaling only the y field (the one factor) is shown.
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

class TScalePanel : public TToolPanel {
 public:
  explicit TScalePanel(TCaptionPanel* panel);
  void Show() override;

 private:
  QComboBox* centre_;
  QComboBox* mode_;
  QLabel* labels_[3];
  QLineEdit* fields_[3];
  QCheckBox* uniform_;
  QPushButton* undo_;
};

}  // namespace vx
