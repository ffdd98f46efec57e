// The section panel along the bottom of the 3D view (SectionPanel): the plane choice, the
// position field and slider, the kept side, the indicate button, the section line and fill
// boxes, the DXF export, the "all parts sectioned" button and Done. Its controls forward to the
// section tool (tools/section_tool.h, tools/section_dxf.h); Show puts g.UiState.Section and the
// kept side on them.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vx {

class TCaptionPanel;
class TOwnTrackBar;

class TSectionPanel : public QWidget {
 public:
  // Fills `panel` (the caption panel SectionPanel) around its track bar.
  TSectionPanel(TCaptionPanel* panel, TOwnTrackBar* track);
  void Show();

 private:
  QComboBox* planes_;
  QLabel* pos_label_;
  QLineEdit* value_;
  TOwnTrackBar* track_;
  QRadioButton* sides_[4];
  QCheckBox* line_;
  QCheckBox* fill_;
};

}  // namespace vx
