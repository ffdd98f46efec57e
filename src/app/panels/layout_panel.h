// The build-platform layout's page of the right panel (LayoutPanel): the active part with its
// pick and stepping buttons, the platform (its combo, sizes and the Setup dialog), the face to
// align and the axis it is turned to, Auto Position, the height the parts are put down at with
// "Part" and "All", the undo button, the buttons of the transform and drag panels and Done. Its
// controls forward to the layout tool (tools/rp_layout_tool.h) and show g.UiState.Layout.
#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vx {

class TLayoutPanel : public QObject {
 public:
  explicit TLayoutPanel(QWidget* page);
  void Show();

 private:
  QLabel* part_ = nullptr;
  QComboBox* platforms_ = nullptr;
  QLabel* sizes_ = nullptr;
  QComboBox* align_to_ = nullptr;
  QPushButton* align_ = nullptr;
  QLineEdit* zmin_ = nullptr;
  QPushButton* undo_ = nullptr;
};

}  // namespace vx
