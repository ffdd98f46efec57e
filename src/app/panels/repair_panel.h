// The repair tool's page of the right panel (RepairPanel): the active part with its pick and
// stepping buttons, and a page control with the near-edge repairs and the orientation, the
// deletion and the reversal of picked facets (with their pick kinds and tolerance buttons), a new
// facet from three picked points, and the move of one vertex onto another; then Done. Its
// controls forward to the repair tool (tools/repair_tool.h) and show g.UiState.Repair.
#pragma once

#include <QObject>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vx {

class TRepairPanel : public QObject {
 public:
  explicit TRepairPanel(QWidget* page);
  void Show();

 private:
  QLabel* sel_panel_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLineEdit* tolerance_ = nullptr;
  std::array<QToolButton*, 6> delete_kinds_{};
  std::array<QToolButton*, 6> normal_kinds_{};
  QLabel* new_label_ = nullptr;
  QPushButton* move_point2_ = nullptr;
  QPushButton* move_confirm_ = nullptr;
  QLabel* move_label_ = nullptr;
};

}  // namespace vx
