// "Property Editor": every node of the element tree as a row of a four-column grid (original
// name, new name, colour swatch, transparency), edited on the rows of elements/property_file.h
// and written into the scene by "Apply Changes"; the grid is saved to and loaded from property
// files (.pf). The shells of the selected row are highlighted in the 3D view while the
// highlight box is ticked. The dialog is modal: nothing rebuilds the element tree while it is
// open, so the rows' nodes stay valid.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "elements/property_file.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vx {

struct TCommandContext;
class TCaptionPanel;

// What the editor needs of the window: the highlight timer (TimerHighlite). Empty functions do
// nothing.
struct TPropertyEditorHost {
  std::function<void(int interval_ms)> StartHighlight;
  std::function<void()> StopHighlight;
};

// The grid's cells over the editor's rows: column 0 the original name, 1 the new name (the only
// editable column, on shell and assembly rows), 2 the colour text, 3 the marker and the
// transparency as two characters.
class TPropertyGridModel : public QAbstractTableModel {
 public:
  explicit TPropertyGridModel(std::vector<TPropertyRow>& rows, QObject* parent = nullptr)
      : QAbstractTableModel(parent), rows_(rows) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // The rows changed in place (their number did not).
  void Refresh();
  std::function<void()> OnEdited;  // a new name was typed

 private:
  std::vector<TPropertyRow>& rows_;
};

// StringGrid1: the rows drawn as the editor shows them (the tree in column 0, the swatch and the
// transparency glyph); a left click on the swatch or on the transparency glyph is reported.
class TPropertyGrid : public QTableView {
 public:
  explicit TPropertyGrid(QWidget* parent = nullptr);
  // The area of a cell that the swatch and the glyph take: more than 10 and less than 26 pixels
  // from the cell's left edge, more than 2 and less than 18 from its top.
  static bool InSwatch(const QRect& cell, const QPoint& p);
  std::function<void(int row, const QPoint& viewport_point)> OnSwatchClick;
  std::function<void(int row)> OnTransparencyClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

class TPropertyGridDelegate : public QStyledItemDelegate {
 public:
  TPropertyGridDelegate(const std::vector<TPropertyRow>& rows, TPropertyGrid* grid)
      : QStyledItemDelegate(grid), rows_(rows), grid_(grid) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  void PaintTree(QPainter* p, const QRect& r, const TPropertyRow& row) const;
  const std::vector<TPropertyRow>& rows_;
  TPropertyGrid* grid_;
};

class TPropertyEditor : public TVxDialog {
 public:
  explicit TPropertyEditor(TPropertyEditorHost host, QWidget* parent = nullptr);

  const std::vector<TPropertyRow>& Rows() const { return rows_; }
  // PropertyEditorChanged: the grid holds changes that have not been applied.
  bool Changed() const { return changed_; }
  // "Close" and Esc: asks first when changes are pending; stays open on No.
  void reject() override;
  // Every way out releases the highlight.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void LayOut();
  void CellSelected(int row, int previous_row);
  void HighlightNode(TVTNode* node);
  void ClearHighlight();
  void HighlightToggled();
  void PickColour(int row, const QPoint& viewport_point);
  void NewColour(int row, uint32_t colour);
  void Apply();
  void Save();
  void Load();
  void CopyOne();
  void CopyAll();
  int CurrentRow() const;

  TPropertyEditorHost host_;
  std::vector<TPropertyRow> rows_;
  bool changed_ = false;
  std::string save_name_ = "Properties.pf";  // what the save dialog proposes
  TCaptionPanel* caption_;
  TPropertyGridModel* model_;
  TPropertyGrid* grid_;
  QLabel* labels_[4];  // "Original Name", "New Name", "Color", "Transp."
  QLabel* notice_;
  QLabel* file_label_;
  QPushButton* load_;
  QPushButton* save_;
  QToolButton* copy_one_;
  QPushButton* copy_all_;
  QCheckBox* highlight_;
  QPushButton* apply_;
  QPushButton* close_;
  QWidget* invis_panel_;  // the colour popup opens under it
};

// Tools > Property Editor: the element list's page is shown, the command ticked while the
// dialog runs, then the element list repainted and the view redrawn.
void ShowPropertyEditor(TCommandContext& c);

}  // namespace vx
