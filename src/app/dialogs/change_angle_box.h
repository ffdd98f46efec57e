// The angle dialog (wire-frame angle, smoothing angle, 2D resolution) and its three entry points.
#pragma once

#include "app/dialogs/dialog_support.h"

#include <string>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace vx {

// One value on a spin edit (typing allowed, arrows within the range), "Set as Default" (writes
// the value under setting_name at once, hidden in the viewer of a published file that carries
// its scene), Ok and Cancel. Enter in the spin edit closes with Ok when the value lies within
// the range; Esc closes with Cancel.
struct TAngleBoxSetup {
  std::string SettingName;  // "Wire_Angle", "Smooth_Angle" or "2D_Resolution"
  std::string Caption;
  std::string ValueName;
  std::string RangeText;  // "0° ... 90°" or "8 ... 99"
  int Minimum = 0, Maximum = 90, Value = 0;
  bool ShowCheck = false;  // "Don't calculate for VRML, 3DS, XGL and OBJ Files"
  std::string Explanation;
};

class TChangeAngleBox : public TVxDialog {
 public:
  explicit TChangeAngleBox(const TAngleBoxSetup& setup, QWidget* parent = nullptr);
  int Value() const;
  bool SkipForcedFormats() const;  // the check box (checked by default)
  QSpinBox* SpinValue() const { return spin_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void SetAsDefault();
  TAngleBoxSetup setup_;
  QSpinBox* spin_ = nullptr;
  QCheckBox* check_ = nullptr;
};

// The three set-ups, filled from the current settings.
TAngleBoxSetup WireFrameAngleSetup();
TAngleBoxSetup SmoothAngleSetup();
TAngleBoxSetup Resolution2DSetup();

// Options > Change Wire Frame Angle: on Ok Wire_Angle takes the value and the edge lists of
// every shell are rebuilt (busy lamp on meanwhile), then the view is redrawn.
void ChangeWireFrameAngle(QWidget* parent);
// Display > Calculate Smoothing: on Ok Smooth_Angle takes the value; with 3D data loaded the
// smoothing normals of every file are recomputed (those read from VRML, 3DS, XGL and OBJ files
// too when the check box is cleared), and while smooth display is on the triangle strips are
// rebuilt and the view redrawn.
void ChangeSmoothAngle(QWidget* parent);
// The 2D resolution: on Ok Setting2D_Resolution takes the value; a loaded drawing's curves are
// recomputed with it (status text "ReCalculate Splines" meanwhile).
void Change2DResolution(QWidget* parent);

}  // namespace vx
