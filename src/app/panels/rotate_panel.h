// The Rotate panel (RotPanel): centre, axis, angle, Rotate, Create Copy, Undo and Close; its
// controls forward to the transform tools (tools/transform_panels.h) and show
// g.UiState.Transform.
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx {

class TRotatePanel : public TToolPanel {
 public:
  explicit TRotatePanel(TCaptionPanel* panel);
  void Show() override;

 private:
  QComboBox* centre_;
  QComboBox* axis_;
  QLineEdit* angle_;
  QCheckBox* copy_;
  QPushButton* undo_;
};

// The items of the centre boxes of the rotate, scale and mirror panels.
QStringList CentreItems();

}  // namespace vx
