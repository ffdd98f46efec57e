// The custom views box under the element list (cViews_Gb): the views combo cViews_CBcViews,
// whose items are "...", the view names and, while it is dropped down, the animation names (or
// "No Views available"), each with its kind's icon; and the buttons Master View, Save, Delete,
// Previous View, "<<" and ">>". It shows g.UiState.CustomViewsBox and forwards every user
// action to the custom views; a selection set by code applies nothing.
#pragma once

#include <QComboBox>
#include <QGroupBox>

class QToolButton;

namespace vx {

// The combo refills itself with the animations when it drops down.
class TViewsCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
};

class TCustomViewsBox : public QGroupBox {
 public:
  explicit TCustomViewsBox(QWidget* parent = nullptr);
  // The items, the selected item and the buttons' states from the record.
  void Sync();
  TViewsCombo* Combo() const { return combo_; }

 private:
  TViewsCombo* combo_;
  QToolButton* prev_view_;
  bool syncing_ = false;
};

}  // namespace vx
