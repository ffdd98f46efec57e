// The element list control of the right panel (ShellListView): a list view over the flat rows of
// the element list (g.Scene.List), drawn by a delegate with the dotted tree lines, the expand
// boxes, the kind and visibility icons and the bold, underlined file rows. The control shows the
// record and forwards: a press on an expand box or a visibility icon, a click that selects, a
// double click, an in-place rename, the keys Space, Esc, Shift and Ctrl+F, and the hint that
// lights up the element under the mouse in the view. It is the element list's
// TElementListView.
//
// Hit zones of a row (x from the row's left edge, 16-pixel images): X0 is (level - 1) x 16 for
// file and assembly rows, level x 16 for shell rows. A press with X0 < x < X0 + 12 on a file or
// assembly row toggles it; X0 - 3 < x < X0 + 17 on a shell row is its visibility icon; a
// selection only starts right of X0 + 18; renaming only from a press on the caption (right of
// X0 + 34, or X0 + 18 on shell rows).
#pragma once

#include "elements/element_hooks.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace vx {

class TVTNode;

// The zones of a press at x on a row.
enum class TRowZone { Caption, ExpandBox, VisibilityIcon, Icons };
int RowContentLeft(const TVTNode* node);  // X0
TRowZone ZoneOfPress(const TVTNode* node, int x);
bool PressMaySelect(const TVTNode* node, int x);
bool PressMayRename(const TVTNode* node, int x);
// A dotted tree line: every other pixel from (x0, y0) towards (x1, y1), the end excluded, the
// first pixel left out when toggle is 1. The line is horizontal or vertical.
void DottedLine(QPainter* p, int x0, int y0, int x1, int y1, int toggle);

// The rows as a flat model: one item per row, its caption the node's name.
class TElementListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void Reset();
};

// Draws a row as the element list shows it.
class TElementRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
};

class TElementListWidget : public QListView, public TElementListView {
 public:
  explicit TElementListWidget(QWidget* parent = nullptr);

  // What the window does for the list: re-evaluate the Element List commands after a selection
  // or a press; prepare and open the list's context menu at a global point; the Find command.
  std::function<void()> OnSelectionChanged;
  std::function<void()> OnPressed;
  std::function<void(const QPoint& global)> OnContextMenu;
  std::function<void()> OnFind;
  std::function<void()> OnActivate;
  // The mouse rests on a caption: g.Scene.HintShells holds its shells; the window lights them.
  std::function<void()> OnHint;
  // Renaming starts and ends (the window takes the Del shortcut off the menu meanwhile).
  std::function<void(bool editing)> OnEditing;

  bool KeysActive() const { return keys_active_; }
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  // The list menu's Rename: the in-place editor on row `row`.
  void StartRename(int row);
  int RowHeight() const { return 18; }

  // TElementListView.
  void RowsChanged() override;
  void SelectionChanged() override;
  void Repaint() override;
  void ScrollRowToTop(int row) override;
  int TopRow() override;
  int TextWidth(const std::string& text, bool file_row) override;

  // The file-row font (bold, underlined, 11 pixels) and the list's font.
  static QFont FileRowFont(const QFont& base);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void ReadSelection();
  TElementListModel* model_;
  bool syncing_ = false;
  bool keys_active_ = true;
  bool rename_allowed_ = false;
};

}  // namespace vx
