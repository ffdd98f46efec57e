// The element list's dialogs: the destination dialog for moving and grouping elements, the
// custom view name dialog, the find dialog over the list, and a plain stand-in for the colour
// choice. Each modal one returns true on OK with the choice written back.
#pragma once

#include "elements/element_hooks.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QColor;
class QLineEdit;

namespace vx {

// A colour dialog starting on `initial` (null: white).
bool RunColourStandIn(QWidget* parent, const QColor* initial, QColor& chosen);
// The destination tree of `dialog` with "New File" and "New Assembly"; OK needs a chosen node.
bool RunMoveShellsBox(QWidget* parent, TDestinationDialog& dialog);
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
