// "Custom View Editor": the stored custom views renamed, deleted and reordered on the editor's
// working list (elements/view_editor.h), filtered by kind, projection or animation, with the
// selected view's projection and the animations that use it. Ok commits the list, Cancel drops
// it.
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
  TCViewEditor& Editor() { return editor_; }

 private:
  void FillFilter();
  void FillRows(int select);
  void ShowDetails();
  int SelectedRow() const;

  TCViewEditor editor_;
  QComboBox* filter_;
  QListWidget* rows_;
  QToolButton* up_;
  QToolButton* down_;
  QLabel* detail_;
  QListWidget* animations_;
  bool filling_ = false;
};

}  // namespace vx
