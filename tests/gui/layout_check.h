// Layout checks of a shown window, dialog or panel: the controls that stick out of it, overlap
// each other or cut their own text off; and its picture for a look by eye.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace vx::test {

// Everything wrong with the layout of `top` (and its visible children) as it shows now.
std::vector<std::string> LayoutProblems(QWidget* top);
// Saves the widget's picture as VX_SHOT_DIR/<name>.png when VX_SHOT_DIR is set.
void Shoot(QWidget* w, const QString& name);

}  // namespace vx::test
