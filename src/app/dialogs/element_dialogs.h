// The element list's dialogs: the destination dialog for moving and grouping elements, the
// custom view name dialog, the find dialog over the list, and a plain stand-in for the colour
// choice. Each modal one returns true on OK with the choice written back.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "elements/element_hooks.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QColor;
class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QKeyEvent;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// "Select new Destination": the files and assemblies of `dialog` as a tree. Re-arrange mode
// offers "New File", "New Assembly" and "Rename" (only for a node made in the dialog); group
// mode shows the group's node under the chosen parent, named by "Name:". The chosen node (in
// group mode the group's node) is drawn on yellow. Ok needs a chosen node. The box edits
// `dialog`, which must outlive it.
class TMoveShellsBox : public TVxDialog {
 public:
  TMoveShellsBox(QWidget* parent, TDestinationDialog& dialog);
  void accept() override;

 private:
  int Current() const;
  QTreeWidgetItem* AddItem(int node);
  void Choose();
  void Mark();
  void Select(int node);

  TDestinationDialog& d_;
  QTreeWidget* tree_;
  QLineEdit* name_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::vector<QTreeWidgetItem*> items_;
  bool filling_ = false;
};
// Runs the destination dialog (through ExecDialog); true on Ok with a chosen node.
bool RunMoveShellsBox(QWidget* parent, TDestinationDialog& dialog);

// The name under which the display is stored as a custom view ("Enter Name"): an edit of at
// most 50 characters, and "Or replace View:", a drop-down of the views of the current mode
// that copies the chosen view's name into the edit. Ok refuses a blank name ("Please enter a
// Name!") and asks before it replaces a view of exactly the typed name: Yes replaces it, No
// stores a second view of that name, Abort goes back to the name.
class TEnterCViewNameBox : public TVxDialog {
 public:
  static constexpr int kHelpContext = 10800;
  explicit TEnterCViewNameBox(QWidget* parent = nullptr);
  // The edit's text, as typed.
  std::string Name() const;
  // The view to replace: -1 for a new view, else its index in the list.
  int Overwrite() const { return overwrite_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void ButtonOkClick();
  QLineEdit* edit_;
  QComboBox* views_;
  int overwrite_ = -1;
};
// Runs the name dialog (through ExecDialog); true on Ok with the name and the view to replace
// (-1: a new view).
bool RunEnterCViewNameBox(QWidget* parent, std::string& name, int& overwrite);

// Find in the element list: a text with wildcards and "Match case"; Find calls OnFind with the
// box's values in Text and MatchCase. Not modal.
class TFindElementBox : public QDialog {
 public:
  explicit TFindElementBox(QWidget* parent = nullptr);
  std::string Text;
  bool MatchCase = false;
  std::function<void()> OnFind;
  // Shows Text and MatchCase in the box.
  void Load();

 private:
  QLineEdit* edit_;
  QCheckBox* match_case_;
};

}  // namespace vx
