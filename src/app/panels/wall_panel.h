// The wall-thickness tool's page of the right panel (WallThicknessPanel): the active part with
// its pick and stepping buttons, and a page control with the display page (the legend with its
// five values, the two scales, the minimum and maximum thickness, the point measurement) and the
// calculation page (shells separate, the refinement's iterations and edge length, the wall angle
// and minimum distance of the exact mode, Quick Calc and Normal Calc); then Done. Its controls
// forward to the tool (tools/wall_thickness_tool.h) and show g.UiState.Wall.
#pragma once

#include <QObject>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace vx {

class TWallPanel : public QObject {
 public:
  explicit TWallPanel(QWidget* page);
  void Show();

 private:
  QLabel* sel_panel_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QRadioButton* two_colors_ = nullptr;
  QRadioButton* spectrum_ = nullptr;
  QLabel* legend_ = nullptr;
  std::array<QLabel*, 5> labels_{};
  QLineEdit* min_color_ = nullptr;
  QLineEdit* max_color_ = nullptr;
  QLabel* picked_ = nullptr;
  QCheckBox* separate_ = nullptr;
  QSpinBox* iterations_ = nullptr;
  QLineEdit* edge_length_ = nullptr;
  QLineEdit* angle_ = nullptr;
  QLineEdit* min_dist_ = nullptr;
};

}  // namespace vx
