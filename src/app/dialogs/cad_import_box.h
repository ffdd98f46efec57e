// The CAD import window (the view of TImp_HWLibBox): a borderless 323 x 166 box over the active
// window with the kind of import in red, the file name in yellow, the part being read, the
// surface or B-rep progress, a heartbeat spinner and the triangles read so far. It is shown
// modally, the work starts once it has been painted, and it closes itself when the work returns.
#pragma once

#include "model/hooks.h"

#include <QDialog>

#include <functional>

class QLabel;

namespace vx {

class TImp_HWLibBoxWindow : public QDialog {
 public:
  static constexpr int kClientWidth = 323, kClientHeight = 166;

  explicit TImp_HWLibBoxWindow(const TCADImportWindowView& view, QWidget* parent = nullptr);
  // Shows `view` at once.
  void SetView(const TCADImportWindowView& view);

  QLabel* Label1() const { return label1_; }
  QLabel* LA_FileName() const { return file_name_; }
  QLabel* Label5() const { return label5_; }
  QLabel* label_message() const { return message_; }
  QLabel* LabelHeart() const { return heart_; }
  QLabel* LabelName() const { return name_; }

 private:
  QLabel* label1_;
  QLabel* file_name_;
  QLabel* label5_;
  QLabel* message_;
  QLabel* heart_;
  QLabel* name_;
};

// Runs `work` under the window (over the active window) and closes it afterwards.
void RunCADImportWindowDialog(const TCADImportWindowView& view, const std::function<void()>& work);
// Shows changed texts in the running window; nothing when none runs.
void ShowCADImportWindowView(const TCADImportWindowView& view);
// The running window, or null.
TImp_HWLibBoxWindow* RunningCADImportWindow();

}  // namespace vx
