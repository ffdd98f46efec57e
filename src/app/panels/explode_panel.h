// The explode panel (ExplodePanel, "Assembly Explode"): the five mode buttons, the selection
// mode, the allowed move directions, the typed offset or angle with its Move / Rotate button,
// the rotate axis, the destination pick, Reset All, Undo and Close; its controls forward to the
// explode tool (tools/explode_tool.h) and show g.UiState.Explode. In rotate mode only the y
// field is shown, as "Angle".
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vx {

class TExplodePanel : public TToolPanel {
 public:
  explicit TExplodePanel(TCaptionPanel* panel);
  void Show() override;

 private:
  QToolButton* modes_[5];
  QRadioButton* selection_[2];
  QCheckBox* dirs_[3];
  QLabel* labels_[3];
  QLineEdit* fields_[3];
  QPushButton* apply_;
  QGroupBox* axis_box_;
  QRadioButton* axes_[6];
  QLabel* hint_;
  QPushButton* undo_;
};

}  // namespace vx
