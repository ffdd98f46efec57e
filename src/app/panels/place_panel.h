// The placement tool's page of the right panel (PlacePanel): the active part with its pick and
// stepping buttons, the two references (kind, pick button, state image), Align with its
// direction buttons, Translate with its axes, Undo, the buttons of the transform and drag panels
// and Done. Its controls forward to the placement tool (tools/placement_tool.h) and show
// g.UiState.Placement.
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vx {

class TPlacePanel : public TToolPanel {
 public:
  explicit TPlacePanel(QWidget* page);
  void Show() override;

 private:
  QLabel* part_;
  QComboBox* kinds_[2];
  QPushButton* picks_[2];
  QLabel* states_[2];
  QToolButton* directions_[2];
  QPushButton* align_;
  QCheckBox* axes_[3];
  QCheckBox* all_;
  QPushButton* translate_;
  QPushButton* undo_;
};

}  // namespace vx
