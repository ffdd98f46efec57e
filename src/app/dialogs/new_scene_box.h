// The New Scene question of File > New Scene.
#pragma once

#include <QDialog>

class QCheckBox;

namespace vx {

// "New Scene" with its two check boxes; the mask of Yes (1 2D, 2 3D), 0 for No.
class TNewSceneBox : public QDialog {
 public:
  TNewSceneBox(bool enable_2d, bool check_2d, bool enable_3d, bool check_3d,
               QWidget* parent = nullptr);
  int Mask() const;

 private:
  QCheckBox* box_2d_;
  QCheckBox* box_3d_;
};

}  // namespace vx
