// The progress window of the wall-thickness calculation (the view of TWallThickness_Form): a
// small borderless box (caption "Wall Thickness", 290 x 95) over the active window, a navy panel
// with the time remaining in yellow above a lowered panel that names the calculation in red. It
// is shown modally, the work starts once it has been painted, and it closes itself when the work
// returns.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;

namespace vx {

class TWallThicknessWindow : public QDialog {
 public:
  explicit TWallThicknessWindow(const std::string& type_label, QWidget* parent = nullptr);

  QLabel* InfoLabel() const { return info_label_; }
  QLabel* TypeLabel() const { return type_label_; }

 private:
  QLabel* info_label_;
  QLabel* type_label_;
};

// Runs `work` under the window (over the active window) and closes it afterwards.
void RunWallThicknessDialog(const std::string& type_label, const std::function<void()>& work);
// The upper line of the running window; nothing when none runs.
void SetWallThicknessWindowInfo(const std::string& text);
// The running window, or null.
TWallThicknessWindow* RunningWallThicknessWindow();

}  // namespace vx
