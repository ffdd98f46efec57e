// The buttons of a tool bar in as many rows (a vertical bar: columns) as the window's size
// needs: in order, and a button that no longer fits starts the next row, so a small window
// hides none of them behind an overflow arrow. Hidden buttons take no room.
#pragma once

#include <QLayout>
#include <QWidget>

#include <vector>

namespace vx {

class TRowsLayout : public QLayout {
 public:
  TRowsLayout(QWidget* parent, Qt::Orientation orientation);
  ~TRowsLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return orientation_; }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& rect) override;
  // The rows the shown items take along a length of the bar (its width when horizontal, its
  // height when vertical), and the thickness across the bar they need there.
  int RowsFor(int length) const;
  int ThicknessFor(int length) const;

 private:
  // Places the shown items inside `rect` when `place` is set; returns the thickness they take.
  int Arrange(const QRect& rect, bool place, int* rows = nullptr) const;
  Qt::Orientation orientation_;
  std::vector<QLayoutItem*> items_;
};

class TButtonRows : public QWidget {
 public:
  TButtonRows(QWidget* parent, Qt::Orientation orientation);
  void Add(QWidget* button);
  const std::vector<QWidget*>& Buttons() const { return buttons_; }
  int Rows() const { return layout_->RowsFor(Length(size())); }
  // Along the bar as long as its longest button, across it as thick as its rows need at its
  // present length.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int Length(const QSize& s) const {
    return orientation_ == Qt::Horizontal ? s.width() : s.height();
  }
  void AskForThickness(int length);
  Qt::Orientation orientation_;
  TRowsLayout* layout_;
  std::vector<QWidget*> buttons_;
  int thickness_ = 0;  // the thickness the last arrangement needed
};

}  // namespace vx
