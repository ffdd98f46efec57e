#include "app/panels/element_list_view.h"

#include "app/resource_images.h"
#include "display/pick_modes.h"
#include "display/view_input.h"
#include "elements/element_list.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <map>

namespace vx {

namespace {

constexpr int kImage = 16;

// Cells of the tool-bar strip that the rows show.
enum : int {
  kImageVisible = 83,
  kImageHidden = 84,
  kImageActiveFile = 85,
  kImageOtherFile = 86,
  kImageAssembly = 87,
  kImageCollapsed = 88,
  kImageExpanded = 89,
};

QPixmap StripPixmap(int index) {
  static std::map<int, QPixmap> cache;
  const QImage& strip = ResourceImages().ImageListToolBar;
  if (strip.isNull()) return QPixmap();
  auto it = cache.find(index);
  if (it == cache.end())
    it = cache.emplace(index, GlyphIcon(strip, nullptr, index).pixmap(kImage, kImage)).first;
  return it->second;
}

int OwnImage(const TVTNode* n) {
  if (IsFileNode(n))
    return n->FileIndex == g.Scene.CurrentFileIndex ? kImageActiveFile : kImageOtherFile;
  if (n->IsAssembly) return kImageAssembly;
  const bool visible =
      ValidShellIndex(n->FileIndex, n->ShellIndex) && ShellAt(n->FileIndex, n->ShellIndex).Visible;
  return visible ? kImageVisible : kImageHidden;
}

bool IsLastChild(const TVTNode* n) {
  return n->Parent && !n->Parent->Children.empty() && n->Parent->Children.back() == n;
}

// The rectangle the caption takes in a row.
QRect CaptionRect(const TVTNode* n, const QRect& r) {
  QRect t = r;
  t.setLeft(r.left() + RowContentLeft(n) + (IsShellNode(n) ? 0 : kImage) + kImage);
  return t.adjusted(4, 0, -4, 0);
}

}  // namespace

int RowContentLeft(const TVTNode* n) { return (IsShellNode(n) ? n->Level : n->Level - 1) * kImage; }

void DottedLine(QPainter* p, int x0, int y0, int x1, int y1, int toggle) {
  if (x0 == x1) {
    for (int y = y0; y < y1; ++y, toggle ^= 1)
      if (!toggle) p->drawPoint(x0, y);
  } else {
    for (int x = x0; x < x1; ++x, toggle ^= 1)
      if (!toggle) p->drawPoint(x, y0);
  }
}

TRowZone ZoneOfPress(const TVTNode* n, int x) {
  const int x0 = RowContentLeft(n);
  if (!IsShellNode(n)) {
    if (x > x0 && x < x0 + 12) return TRowZone::ExpandBox;
  } else if (x > x0 - 3 && x < x0 + 17) {
    return TRowZone::VisibilityIcon;
  }
  return x > x0 + 18 ? TRowZone::Caption : TRowZone::Icons;
}

bool PressMaySelect(const TVTNode* n, int x) { return x > RowContentLeft(n) + 18; }

bool PressMayRename(const TVTNode* n, int x) {
  return x > RowContentLeft(n) + (IsShellNode(n) ? 18 : 34);
}

// ---- Model --------------------------------------------------------------------------------------

int TElementListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ElementRowCount();
}

QVariant TElementListModel::data(const QModelIndex& index, int role) const {
  const TVTNode* n = RowNode(index.row());
  if (!n || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
    return QVariant();
  return QString::fromStdString(n->Name);
}

Qt::ItemFlags TElementListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TElementListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !RowNode(index.row())) return false;
  // The rename may rebuild the rows; it runs once the editor has gone.
  const int row = index.row();
  const std::string text = value.toString().toStdString();
  const uint64_t generation = g.Scene.List.TreeGeneration;
  QTimer::singleShot(0, this, [row, text, generation] {
    if (g.Scene.List.TreeGeneration == generation) RenameRowElement(row, text);
  });
  return true;
}

void TElementListModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- Delegate -----------------------------------------------------------------------------------

void TElementRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const TVTNode* n = RowNode(index.row());
  if (!n) return;
  const QRect r = option.rect;
  p->save();
  p->fillRect(r, option.palette.base());
  const int mid = r.top() + r.height() / 2 - 1, bottom = r.bottom() + 1;
  const int start = r.height() % 2 ? index.row() % 2 : 0;
  p->setPen(Qt::black);
  const TVTNode* root = &g.Scene.ElementTree;
  const int indent = n->Level;
  const TVTNode* a = n;
  for (int level = indent - 1; level >= 0; --level, a = a->Parent) {
    const int x = r.left() + 5 + kImage * level;
    const TVTNode* parent = a->Parent;
    if (!parent) break;
    if (level == indent - 1) {
      if (parent == root && parent->Children.front() == n) {
        if (parent->ChildCount() == 1) continue;
        DottedLine(p, x, mid, x, bottom, start);
      } else {
        DottedLine(p, x, r.top(), x, IsLastChild(n) ? mid : bottom, start);
      }
      DottedLine(p, x + 2, mid, x + 9, mid, 0);
    } else if (!IsLastChild(a)) {
      DottedLine(p, x, r.top(), x, bottom, start);
    }
  }
  int left = r.left() + RowContentLeft(n);
  const int icon_top = r.top() + (r.height() - kImage) / 2;
  if (!IsShellNode(n)) {
    p->drawPixmap(left, icon_top, StripPixmap(n->Expanded ? kImageExpanded : kImageCollapsed));
    left += kImage;
  }
  p->drawPixmap(left, icon_top, StripPixmap(OwnImage(n)));
  const auto* view = dynamic_cast<const TElementListWidget*>(option.widget);
  const bool selected = option.state & QStyle::State_Selected;
  const bool editing = view && view->Editing();
  if (!(editing && selected)) {
    QFont font = option.font;
    QColor colour = option.palette.color(QPalette::Text);
    if (IsFileNode(n)) {
      font = TElementListWidget::FileRowFont(font);
      colour = n->FileIndex == g.Scene.CurrentFileIndex ? QColor(Qt::red) : QColor(0, 0, 128);
    }
    p->setFont(font);
    const QRect t = CaptionRect(n, r);
    const QString text = QFontMetrics(font).elidedText(QString::fromStdString(n->Name),
                                                       Qt::ElideRight, std::max(0, t.width()));
    if (selected) {
      const QRect cell = p->boundingRect(t, Qt::AlignLeft | Qt::AlignVCenter, text);
      p->fillRect(cell, option.palette.highlight());
      colour = option.palette.color(QPalette::HighlightedText);
    }
    p->setPen(colour);
    p->drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
  p->restore();
}

QSize TElementRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(g.Scene.List.ColumnWidth, 18);
}

QWidget* TElementRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(true);
  return edit;
}

void TElementRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
  const TVTNode* n = RowNode(index.row());
  editor->setGeometry(n ? CaptionRect(n, option.rect).adjusted(-4, 0, 0, 0) : option.rect);
}

// ---- The control --------------------------------------------------------------------------------

TElementListWidget::TElementListWidget(QWidget* parent)
    : QListView(parent), model_(new TElementListModel(this)) {
  setModel(model_);
  setItemDelegate(new TElementRowDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setMouseTracking(true);
}

QFont TElementListWidget::FileRowFont(const QFont& base) {
  QFont f = base;
  f.setFamily(QStringLiteral("Arial"));
  f.setPixelSize(11);
  f.setBold(true);
  f.setUnderline(true);
  return f;
}

void TElementListWidget::RowsChanged() {
  syncing_ = true;
  model_->Reset();
  syncing_ = false;
}

void TElementListWidget::SelectionChanged() {
  syncing_ = true;
  QItemSelection selection;
  const int rows = ElementRowCount();
  for (int r = 0; r < rows;) {
    if (!RowSelected(r)) {
      ++r;
      continue;
    }
    int end = r;
    while (end + 1 < rows && RowSelected(end + 1)) ++end;
    selection.select(model_->index(r), model_->index(end));
    r = end + 1;
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  const int focused = g.Scene.List.FocusedRow;
  if (focused >= 0 && focused < rows)
    selectionModel()->setCurrentIndex(model_->index(focused), QItemSelectionModel::NoUpdate);
  syncing_ = false;
  viewport()->update();
}

void TElementListWidget::Repaint() { viewport()->update(); }

void TElementListWidget::ScrollRowToTop(int row) {
  if (row < 0 || row >= ElementRowCount()) return;
  scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
}

int TElementListWidget::TopRow() { return verticalScrollBar()->value(); }

int TElementListWidget::TextWidth(const std::string& text, bool file_row) {
  static QFont list_font, row_font;
  static QFontMetrics list_metrics(list_font), row_metrics(row_font);
  if (list_font != font()) {
    list_font = font();
    row_font = FileRowFont(list_font);
    list_metrics = QFontMetrics(list_font);
    row_metrics = QFontMetrics(row_font);
  }
  return (file_row ? row_metrics : list_metrics).horizontalAdvance(QString::fromStdString(text));
}

void TElementListWidget::ReadSelection() {
  TElementListState& list = g.Scene.List;
  std::fill(list.RowSelected.begin(), list.RowSelected.end(), uint8_t{0});
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) SetRowSelected(r, true);
  list.FocusedRow = currentIndex().isValid() ? currentIndex().row() : -1;
  StoreListSelection();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TElementListWidget::selectionChanged(const QItemSelection& selected,
                                          const QItemSelection& deselected) {
  QListView::selectionChanged(selected, deselected);
  if (!syncing_) ReadSelection();
}

void TElementListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  if (!syncing_) g.Scene.List.FocusedRow = current.isValid() ? current.row() : -1;
}

void TElementListWidget::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const QModelIndex index = indexAt(pos);
  TVTNode* n = index.isValid() ? RowNode(index.row()) : nullptr;
  rename_allowed_ = false;
  bool handled = false;
  if (n) {
    const int x = pos.x() - visualRect(index).left();
    rename_allowed_ = PressMayRename(n, x);
    const TRowZone zone = ZoneOfPress(n, x);
    if (zone == TRowZone::ExpandBox) {
      ToggleRowExpanded(index.row());
      handled = true;
    } else if (zone == TRowZone::VisibilityIcon && e->button() == Qt::LeftButton) {
      g.Scene.SelectedShells.clear();
      CollectShellNodes(n);
      ShowHideElements(kToggleVisible);
      g.Scene.SelectedShells.clear();
      handled = true;
    } else if (e->button() == Qt::LeftButton && !PressMaySelect(n, x)) {
      handled = true;
    }
  }
  if (handled) {
    e->accept();
  } else {
    QListView::mousePressEvent(e);
  }
  if (OnPressed) OnPressed();
  if (e->button() == Qt::RightButton && OnContextMenu) OnContextMenu(e->globalPosition().toPoint());
}

void TElementListWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  const QModelIndex index = indexAt(e->position().toPoint());
  const TVTNode* n = index.isValid() ? RowNode(index.row()) : nullptr;
  if (n && PressMaySelect(n, e->position().toPoint().x() - visualRect(index).left()) &&
      OnActivate) {
    OnActivate();
  }
  e->accept();
}

void TElementListWidget::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Shift:
      if (g.Pick.MeasurePickCount > 0) SetMouseCursor(kCursorPanelMeasure);
      break;
    case Qt::Key_Escape:
      if (g.Pick.Modes.PickModeWallPoint || g.Pick.Modes.PickModeSelect) {
        g.Pick.Modes.PickModeWallPoint = g.Pick.Modes.PickModeSelect = false;
        SetMouseCursor(kCursorDefault);
      }
      e->accept();
      return;
    case Qt::Key_Space:
      if (keys_active_) {
        CollectSelectedElements();
        ShowHideElements(kToggleVisible);
        g.Scene.SelectedShells.clear();
      }
      e->accept();
      return;
    case Qt::Key_F:
      if (e->modifiers() & Qt::ControlModifier) {
        if (!g.UiState.ViewChecks.Mode2D && g.Scene.Data3DLoaded && OnFind) OnFind();
        e->accept();
        return;
      }
      break;
    default:
      break;
  }
  QListView::keyPressEvent(e);
}

bool TElementListWidget::viewportEvent(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QListView::viewportEvent(e);
  const auto* help = static_cast<QHelpEvent*>(e);
  const QModelIndex index = indexAt(help->pos());
  TVTNode* n = index.isValid() ? RowNode(index.row()) : nullptr;
  if (!n || !g.UiState.Options.PreHighlight || (IsFileNode(n) && g.Scene.FileCount < 2)) {
    e->ignore();
    return true;
  }
  // Only over the caption: right of the indentation and left of the text's end.
  const int x = help->pos().x() - visualRect(index).left();
  const int w = TextWidth(n->Name, IsFileNode(n)) + (n->Level + 1) * kImage;
  if (x <= n->Level * kImage || x >= w + 2 * kImage) {
    e->ignore();
    return true;
  }
  g.Scene.HintShells.clear();
  std::vector<TVTNode*> saved;
  saved.swap(g.Scene.SelectedShells);
  CollectShellNodes(n);
  g.Scene.HintShells.swap(g.Scene.SelectedShells);
  g.Scene.SelectedShells.swap(saved);
  if (OnHint) OnHint();
  return QListView::viewportEvent(e);
}

bool TElementListWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const TVTNode* n = RowNode(index.row());
  if (!n || IsFileNode(n) || SelectedRowCount() == 0) return false;
  if (trigger == QAbstractItemView::SelectedClicked && !rename_allowed_) return false;
  if (trigger != QAbstractItemView::SelectedClicked &&
      trigger != QAbstractItemView::EditKeyPressed && trigger != QAbstractItemView::AllEditTriggers)
    return false;
  if (!QListView::edit(index, trigger, event)) return false;
  keys_active_ = false;
  g.Scene.List.FocusedRow = index.row();
  if (OnEditing) OnEditing(true);
  return true;
}

void TElementListWidget::StartRename(int row) {
  if (row < 0 || row >= ElementRowCount()) return;
  edit(model_->index(row), QAbstractItemView::EditKeyPressed, nullptr);
}

void TElementListWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QListView::closeEditor(editor, hint);
  keys_active_ = true;
  if (OnEditing) OnEditing(false);
}

}  // namespace vx
