// The Mirror panel (MirrorPanel): centre, plane, Mirror, Create Copy, Undo and Close; its
// controls forward to the transform tools (tools/transform_panels.h) and show
// g.UiState.Transform.
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vx {

class TMirrorPanel : public TToolPanel {
 public:
  explicit TMirrorPanel(TCaptionPanel* panel);
  void Show() override;

 private:
  QComboBox* centre_;
  QComboBox* plane_;
  QCheckBox* copy_;
  QPushButton* undo_;
};

}  // namespace vx
