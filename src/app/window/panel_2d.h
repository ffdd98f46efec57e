// The 2D page of the right panel (Panel2D): the button panel D2DButtonPanel with the edit
// commands (select by window, deselect, delete, colour, move, scale, change text, arc
// resolution, layer show / hide, all, none), the text editor D2D_ChangeText and the layer list
// LayerListView (one row per layer; its icon shows and toggles the layer), and the window's
// side of the drawing services (exists, discard, name, show).
#pragma once

#include <QObject>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

namespace vx {

class TglRender;
class TOwnListView;

class TPanel2D : public QObject {
 public:
  TPanel2D(TglRender* form, QWidget* buttons, TOwnListView* layers);
  ~TPanel2D() override;

  // Binds and unbinds Drawing2DExists, DiscardDrawing2D, NameDrawing2D, ShowDrawing2D.
  void BindServices();
  static void UnbindServices();

  // The layer list: one row per layer of the drawing (none without one), icons as the layers'
  // visibility; the column as wide as the widest name (at least 96) plus 24.
  void FillLayerList();
  void RefreshLayerIcons();
  // Toggles the visibility of layer `row` (nothing without a drawing or for a bad row).
  void ToggleLayer(int row);

  // The commands of the buttons.
  void SelectClick();
  void DeSelectClick();
  void ResolutionClick();
  void DeleteClick();
  void ColorClick();
  void MoveClick();
  void ScaleClick();
  void TextClick();
  void ChangeTextOk();
  void ChangeTextCancel();
  void ShowHideClick();
  void AllLayerClick(bool visible);
  // The view's 2D move, with Delta from its two clicks.
  void MoveSelected(double dx, double dy);
  // Selects only text `index` and opens the editor on it.
  void ShowChangeText(int index);

  QWidget* ChangeTextPanel() const { return change_text_; }
  QLineEdit* ChangeTextEdit() const { return change_text_edit_; }
  QLabel* InfoText() const { return info_text_; }
  // Shows g.UiState.D2D_InfoText.
  void SyncInfoText();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Redraw();
  void HideChangeText();
  void AfterGeometryEdit(bool fit);
  TglRender* form_;
  QWidget* buttons_;
  TOwnListView* layers_;
  QLabel* info_text_ = nullptr;
  QWidget* change_text_ = nullptr;
  QLineEdit* change_text_edit_ = nullptr;
  int change_text_index_ = -1;  // the Tag of D2D_ChangeText_Edit
};

}  // namespace vx
