// The painter's page of the right panel (PainterPanel): the pick kinds with their tolerance
// buttons, Pick and Unmark All, "Change Color" for the picked facets, the automatic colours of
// parts, shells and surfaces with the choice of all parts or a picked part, the transparency and
// brightness track bars, and Done. Its controls forward to the painter (tools/painter_tool.h) and
// show g.UiState.Painter.
#pragma once

#include <QObject>

#include <array>

class QRadioButton;
class QSlider;
class QToolButton;
class QWidget;

namespace vx {

class TPainterPanel : public QObject {
 public:
  explicit TPainterPanel(QWidget* page);
  void Show();

 private:
  std::array<QToolButton*, 6> kinds_{};
  QRadioButton* all_parts_ = nullptr;
  QRadioButton* pick_part_ = nullptr;
  QSlider* transparency_ = nullptr;
  QSlider* brightness_ = nullptr;
};

}  // namespace vx
