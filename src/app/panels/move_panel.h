// The Move panel (MovePanel): the three offsets, Move, Create Copy, Undo and Close; its controls
// forward to the transform tools (tools/transform_panels.h) and show g.UiState.Transform.
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vx {

class TMovePanel : public TToolPanel {
 public:
  explicit TMovePanel(TCaptionPanel* panel);
  void Show() override;

 private:
  QLineEdit* fields_[3];
  QCheckBox* copy_;
  QPushButton* undo_;
};

}  // namespace vx
