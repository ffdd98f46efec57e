// The element list's dialogs: the destination dialog for moving and grouping elements, the
// custom view name dialog, the find dialog over the list, and a plain stand-in for the colour
// choice. Each modal one returns true on OK with the choice written back.
#pragma once

#include "elements/element_hooks.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QColor;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// A colour dialog starting on `initial` (null: white).
bool RunColourStandIn(QWidget* parent, const QColor* initial, QColor& chosen);
// The destination tree of `dialog` with "New File" and "New Assembly" (and the group's name in
// group mode); OK needs a chosen node. The box edits `dialog`, which must outlive it.
class TMoveShellsBox : public QDialog {
 public:
  TMoveShellsBox(QWidget* parent, TDestinationDialog& dialog);
  void accept() override;

 private:
  int Current() const;
  void Select(int node);
  void Enable();
  void Fill();

  TDestinationDialog& d_;
  QTreeWidget* tree_;
  QLineEdit* name_ = nullptr;
  QDialogButtonBox* ok_;
  std::vector<QTreeWidgetItem*> items_;
  bool filling_ = false;
};
bool RunMoveShellsBox(QWidget* parent, TDestinationDialog& dialog);

// The name of a new custom view, or one of the views' names to replace it.
class TEnterCViewNameBox : public QDialog {
 public:
  explicit TEnterCViewNameBox(QWidget* parent = nullptr);
  // The trimmed name; the index of the view of that name (-1: none, a new view).
  std::string Name() const;
  int Overwrite() const;

 private:
  QComboBox* combo_;
};
// The name of a new custom view or one of the existing views to replace (`overwrite` its index,
// -1 for a new view).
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
