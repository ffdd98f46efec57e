// The window of the import progress (the view of TImp_Form): a small borderless box over the active
// window naming the format and the file while a reader runs. It is shown modally, the work starts
// once it has been painted, and it closes itself when the work returns.
#pragma once

#include "model/hooks.h"

#include <QDialog>

#include <functional>

class QLabel;

namespace vx {

class TImp_FormWindow : public QDialog {
 public:
  explicit TImp_FormWindow(const TImportWindowView& view, QWidget* parent = nullptr);

  QLabel* TypeLabel() const { return type_label_; }
  QLabel* Label1() const { return label1_; }
  QLabel* La_FileName() const { return file_label_; }

 private:
  QLabel* type_label_;
  QLabel* label1_;
  QLabel* file_label_;
};

// Shows `form` modally, centred over `owner` (may be null) and kept on its screen, runs `work`
// once the form is painted and closes the form when `work` returns.
void RunWhileShown(QDialog& form, QWidget* owner, const std::function<void()>& work);
// Runs `work` under the import window (over the active window) and closes it afterwards.
void RunImportWindowDialog(const TImportWindowView& view, const std::function<void()>& work);
// The second label of the running import window ("Triangles: %d"); nothing when none runs.
void SetImportWindowLabel(const std::string& text);
// The running import window, or null.
TImp_FormWindow* RunningImportWindow();

}  // namespace vx
