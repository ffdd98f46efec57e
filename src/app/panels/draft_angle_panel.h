// The draft-angle analysis page of the right panel (AnglePanel): the active part, the three pages
// "Parting", "Draft" and "Angle" with their reference planes, "Pick Plane" buttons, values and
// colour keys, the Angle page's scale (Draft Angle / Small Angle, the direction and the legend
// with its five labels), and Done. Its controls forward to the tool (tools/draft_angle.h) and
// show g.UiState.DraftAngle.
#pragma once

#include <QObject>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace vx {

class TDraftAnglePanel : public QObject {
 public:
  explicit TDraftAnglePanel(QWidget* page);
  void Show();

 private:
  QLabel* sel_panel_ = nullptr;
  QTabWidget* pages_ = nullptr;
  std::array<QComboBox*, 3> ref_planes_{};  // Parting, Draft, Angle
  QComboBox* prefer_ = nullptr;
  QLineEdit* parting_tolerance_ = nullptr;
  QLineEdit* draft_tolerance_ = nullptr;
  QLineEdit* angle_value_ = nullptr;
  QRadioButton* draft_angle_ = nullptr;
  QRadioButton* small_angle_ = nullptr;
  QPushButton* direction_ = nullptr;
  QLabel* legend_ = nullptr;
  std::array<QLabel*, 5> labels_{};  // V0 (bottom) .. V4 (top)
  int shown_direction_ = 99;
};

}  // namespace vx
