// The drag-and-translate panel (DragNTransPanel): the move / rotate / neither buttons, the box of
// the active part and the drag's offset, the rotate axis, the allowed move directions, Undo and
// Close; its controls forward to the drag tool (tools/drag_transform.h) and show
// g.UiState.DragTranslate.
#pragma once

#include "app/panels/panel_support.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vx {

class TDragTranslatePanel : public TToolPanel {
 public:
  explicit TDragTranslatePanel(TCaptionPanel* panel);
  void Show() override;

 private:
  QToolButton* modes_[3];
  QLabel* box_[6];
  QLabel* offset_[3];
  QRadioButton* axes_[4];
  QCheckBox* dirs_[3];
  QPushButton* undo_;
};

}  // namespace vx
