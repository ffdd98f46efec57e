// "Custom View Editor": the stored custom views renamed, deleted and reordered on the editor's
// working list (elements/view_editor.h), filtered by kind, projection or animation, with a
// thumbnail of the selected view (drawn off-screen, 160 x 120), its projection and the
// animations that use it. Ok commits the list; Cancel drops it, after a question when something
// was changed.
#pragma once

#include "elements/view_editor.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QToolButton;

namespace vx {

class TCViewEditorBox : public QDialog {
 public:
  explicit TCViewEditorBox(QWidget* parent = nullptr);
  void accept() override;
  void reject() override;
  TCViewEditor& Editor() { return editor_; }

 private:
  void FillFilter();
  void FillRows(int select);
  void ShowDetails();
  int SelectedRow() const;
  // The thumbnail of custom view v: white, then the view drawn off-screen without the origin
  // axes and the orientation triad.
  void DrawcView(int v);

  TCViewEditor editor_;
  QComboBox* filter_;
  QListWidget* rows_;
  QToolButton* up_;
  QToolButton* down_;
  QLabel* preview_;
  QLabel* detail_;
  QListWidget* animations_;
  bool filling_ = false;
};

}  // namespace vx
