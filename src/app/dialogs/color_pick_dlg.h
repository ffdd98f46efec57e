// The drop-down colour palette: a borderless popup under a control with an "Automatic" button,
// 40 fixed colours, 16 custom colours (a right click edits one), a swatch of the current colour
// and "Other colors...", which opens the colour dialog. The custom colours are read from the
// settings each time the popup shows and written back each time it closes.
#pragma once

#include "app/dialog_rules.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QFrame;

namespace vx {

// A flat palette button painted in its colour (grey while disabled): a bar under a glyph, a
// filled square without caption, or a small swatch beside a caption. Colours are Windows colour
// values (red in the low byte).
class TColBtn : public QToolButton {
 public:
  explicit TColBtn(QWidget* parent = nullptr);
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t c);
  int Tag = 0;
  std::function<void()> OnRightClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  uint32_t color_ = 0xFFFFFF;
};

// The palette panel (170 x 210, or 188 high without the automatic button); its buttons stand
// where PaletteButtonBox puts them.
class TColorPicker : public QWidget {
 public:
  explicit TColorPicker(QWidget* parent = nullptr);
  TColBtn* Automatic() const { return auto_; }
  TColBtn* Fixed(int i) const { return fixed_[i]; }
  TColBtn* Custom(int i) const { return custom_[i]; }
  TColBtn* Swatch() const { return swatch_; }
  TColBtn* More() const { return more_; }
  QFrame* Separator() const { return separator_; }
  void SetShowAuto(bool show);
  void SetFlat(bool flat);
  // The last colour button chosen, and whether it was the automatic one.
  uint32_t SelColor = 0xFFFFFF;
  bool AutoChosen = false;
  std::function<void()> OnChoose;  // a colour button was chosen
  std::function<void(int index)> OnEditCustom;
  std::function<void()> OnMore;

 private:
  void Place(bool show_auto);
  TColBtn* auto_;
  TColBtn* fixed_[40];
  TColBtn* custom_[16];
  TColBtn* swatch_;
  TColBtn* more_;
  QFrame* separator_;
  QButtonGroup* group_;
};

// The popup. Callers create it under their control, set ShowAuto, OtherColor, SelectedColor and
// OnNewColor, and call Popup(); it deletes itself when it closes.
class TColorPickDlg : public QWidget {
 public:
  // control may be null (the popup then opens at 0, 0); the popup belongs to the control's
  // window and goes with it.
  explicit TColorPickDlg(QWidget* control);
  void Popup();

  bool Flat = true;
  bool ShowAuto = true;
  uint32_t AutoColor = 0xFFFFFF;
  uint32_t OtherColor = 0xFFFFFF;  // shown in the swatch when the selection is in no palette
  uint32_t SelectedColor = 0xFFFFFF;
  QString AutoCaption = QStringLiteral("Automatic");
  QString MoreCaption = QStringLiteral("Other colors...");
  bool Chosen = false;
  std::function<void(uint32_t& colour)> OnNewColor;
  std::function<void()> OnBeforeShow;
  TColorPicker* ColPick() const { return picker_; }
  bool ColorDialogOpen() const { return dialog_open_; }

  // What the keys do: Esc closes, Enter takes the chosen button's colour and closes.
  void ChooseEnter();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void PlaceUnderControl();
  void EditCustom(int index);
  void OtherColors();

  QPointer<QWidget> control_;
  TColorPicker* picker_;
  bool dialog_open_ = false;
  bool closed_ = false;
};

}  // namespace vx
