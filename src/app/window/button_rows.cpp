#include "app/window/button_rows.h"

#include <QResizeEvent>

#include <algorithm>

namespace vx {

namespace {

// Sizes and points along the bar ("length") and across it ("thickness").
int Along(Qt::Orientation o, const QSize& s) {
  return o == Qt::Horizontal ? s.width() : s.height();
}
int Across(Qt::Orientation o, const QSize& s) {
  return o == Qt::Horizontal ? s.height() : s.width();
}

}  // namespace

TRowsLayout::TRowsLayout(QWidget* parent, Qt::Orientation orientation)
    : QLayout(parent), orientation_(orientation) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
}

TRowsLayout::~TRowsLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void TRowsLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* TRowsLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* TRowsLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}

QSize TRowsLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  return size;
}

void TRowsLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int TRowsLayout::RowsFor(int length) const {
  int rows = 0;
  Arrange(orientation_ == Qt::Horizontal ? QRect(0, 0, length, 0) : QRect(0, 0, 0, length), false,
          &rows);
  return rows;
}

int TRowsLayout::ThicknessFor(int length) const {
  return Arrange(orientation_ == Qt::Horizontal ? QRect(0, 0, length, 0) : QRect(0, 0, 0, length),
                 false);
}

int TRowsLayout::Arrange(const QRect& rect, bool place, int* rows) const {
  const Qt::Orientation o = orientation_;
  const int gap = spacing();
  const int start = o == Qt::Horizontal ? rect.x() : rect.y();
  const int end = start + Along(o, rect.size());
  int along = start, across = 0, row_thickness = 0, n = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    if (row_thickness > 0 && along + Along(o, size) > end) {
      along = start;
      across += row_thickness + gap;
      row_thickness = 0;
    }
    if (row_thickness == 0) ++n;
    if (place) {
      const QPoint at =
          o == Qt::Horizontal ? QPoint(along, rect.y() + across) : QPoint(rect.x() + across, along);
      item->setGeometry(QRect(at, size));
    }
    along += Along(o, size) + gap;
    row_thickness = std::max(row_thickness, Across(o, size));
  }
  if (rows) *rows = n;
  return across + row_thickness;
}

TButtonRows::TButtonRows(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), orientation_(orientation), layout_(new TRowsLayout(this, orientation)) {
  setSizePolicy(orientation == Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                orientation == Qt::Horizontal ? QSizePolicy::Preferred : QSizePolicy::Expanding);
}

void TButtonRows::Add(QWidget* button) {
  layout_->addWidget(button);
  buttons_.push_back(button);
}

QSize TButtonRows::sizeHint() const {
  const QSize largest = layout_->minimumSize();
  const int length = std::max(Length(size()), Along(orientation_, largest));
  const int thickness = std::max(Across(orientation_, largest), layout_->ThicknessFor(length));
  return orientation_ == Qt::Horizontal ? QSize(largest.width(), thickness)
                                        : QSize(thickness, largest.height());
}

QSize TButtonRows::minimumSizeHint() const { return sizeHint(); }

void TButtonRows::AskForThickness(int length) {
  // Another length, or a button shown or hidden, may need another number of rows: the bar then
  // asks again for the thickness.
  const int thickness = layout_->ThicknessFor(length);
  if (thickness != thickness_) {
    thickness_ = thickness;
    updateGeometry();
  }
}

bool TButtonRows::event(QEvent* e) {
  const bool done = QWidget::event(e);
  if (e->type() == QEvent::LayoutRequest) AskForThickness(Length(size()));
  return done;
}

void TButtonRows::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  AskForThickness(Length(e->size()));
}

}  // namespace vx
