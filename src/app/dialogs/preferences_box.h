// "Preferences" of Options > Preferences: the persistent settings on seven pages.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "app/preferences_model.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vx {

// The light pad: a navy disc of radius 30 around (35, 35) with the sun where the light is; a
// press inside the circle moves the light, a drag with the left button keeps it on the circle.
class TLightPadWidget : public QWidget {
 public:
  explicit TLightPadWidget(QWidget* parent = nullptr);
  void SetPad(const TLightPad& pad);
  const TLightPad& Pad() const { return pad_; }
  std::function<void(bool caption)> OnChanged;  // caption: the group's caption follows

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  TLightPad pad_;
  QImage sun_;
};

// Shows a TPreferencesView (LoadPreferences of the settings in force) and reads it back; Ok runs
// ApplyPreferences and closes unless the animation time is rejected (then the "Common" page
// shows with the animation time focused). Cancel, Esc and closing change nothing.
class TPreferencesBox : public TVxDialog {
 public:
  explicit TPreferencesBox(QWidget* parent = nullptr);
  // What the controls show now (the working copies of the light and the two colours included).
  TPreferencesView View() const;
  void Show(const TPreferencesView& v);
  QTabWidget* Pages() const { return pages_; }
  // The colour each swatch treats as transparent (0 the STL colour, 1 the 2D background).
  uint32_t SwatchTransparent(int which) const { return swatch_transparent_[which]; }

 private:
  void OkClicked();
  void FastMoveClicked();
  void SortClicked();
  void StlColourChoiceClicked();
  void PaintSwatch(int which);
  void ChooseSwatchColour(int which);
  void FpsChanged(bool on_changed);

  TPreferencesView view_;  // the working copies; the controls hold the rest
  uint32_t swatch_transparent_[2] = {0x0000FF, 0x0000FF};
  QTabWidget* pages_ = nullptr;
  // Common
  QCheckBox *auto_update_, *save_size_, *views_show_;
  QRadioButton *units_mm_, *units_in_;
  QLineEdit *ani_time_, *short_message_;
  // 3D Display
  QRadioButton *shade_, *shade_edges_;
  QRadioButton* fast_move_[3];
  QLabel *fps_on_label_, *fps_off_label_;
  QSpinBox *fps_on_, *fps_off_;
  QRadioButton* back_faces_[3];
  QCheckBox *shade_resets_, *bad_edges_, *cs0_, *orientation_, *rotate_centre_, *perspective_,
      *pre_highlight_;
  // 2D Display
  QSpinBox* resolution_;
  QRadioButton* background_2d_[3];
  QToolButton* background_2d_swatch_;
  QCheckBox *aa_lines_, *small_lines_;
  // Element List
  QRadioButton *size_normal_, *size_double_;
  QCheckBox* sort_;
  QRadioButton* sort_keys_[4];
  QRadioButton *sort_up_, *sort_down_;
  // Color
  QSlider *transparency_, *shininess_;
  QGroupBox* light_group_;
  TLightPadWidget* light_pad_;
  // Import/Export
  QCheckBox* load_colored_;
  QRadioButton *stl_assign_, *stl_select_;
  QToolButton* stl_swatch_;
  QCheckBox *save_colored_, *load_s_, *smooth_3ds_, *igs_breps_, *step_breps_;
  // Hardware
  QCheckBox* hardware_;
  QSlider* wheel_zoom_;
  QRadioButton *portrait_, *landscape_;
  QSpinBox* jpeg_;
  QCheckBox* use_aa_;
};

}  // namespace vx
