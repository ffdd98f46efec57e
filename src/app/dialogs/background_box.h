// "Background Color" of Options > Background: the 3D view's background colour, flat or as a
// vertical gradient whose top edge is lighter or darker.
#pragma once

#include "app/dialogs/dialog_support.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QSlider;

namespace vx {

// What the dialog needs of the main window.
struct TBackgroundHost {
  std::function<void()> SetCurrentRenderState;  // the render state from the window's controls
  std::function<void()> PaintMainView;          // the main view painted at once
};

// Works on a copy of the current background (g.Display.Background*) with a live preview drawn
// off-screen (the background alone). "Update Screen" puts the copy on the main view at once,
// "Set as Default" writes it as the stored default after a question (memory unchanged; hidden in
// the viewer of a published file that carries its scene), Ok makes it the current background
// and the default of new scenes in memory; any other close puts back the background on entry.
class TBackGroundBox : public TVxDialog {
 public:
  explicit TBackGroundBox(TBackgroundHost host, QWidget* parent = nullptr);
  void done(int result) override;

  float EditRed = 0, EditGreen = 0, EditBlue = 0, EditTop = 0;
  QImage PreviewImage() const { return preview_image_; }
  QSlider* Gradient() const { return gradient_; }
  QCheckBox* UseGradient() const { return use_gradient_; }

 private:
  void ChangeColour();
  void UpdateBackgroundPreview();
  void UpdateScreen();
  void SetAsDefault();
  void TakeOver();

  TBackgroundHost host_;
  float old_red_ = 0, old_green_ = 0, old_blue_ = 0, old_top_ = 0;
  bool old_blend_ = false;
  QSlider* gradient_ = nullptr;
  QCheckBox* use_gradient_ = nullptr;
  TClickLabel* preview_ = nullptr;
  QImage preview_image_;
};

}  // namespace vx
