#include "app/caption_panel.h"

#include "app/resource_images.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

namespace vx {

// The bar: paints through the panel and hands its mouse events to it.
class TFakeCaption : public QWidget {
 public:
  explicit TFakeCaption(TCaptionPanel* panel) : QWidget(panel), panel_(panel) {}

 protected:
  void paintEvent(QPaintEvent*) override { panel_->PaintCaption(this); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && panel_->Moveable()) {
      dragging_ = true;
      grab_ = e->globalPosition().toPoint() - panel_->pos();
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (dragging_) panel_->move(e->globalPosition().toPoint() - grab_);
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
  void mouseDoubleClickEvent(QMouseEvent*) override { panel_->CaptionDoubleClicked(); }

 private:
  TCaptionPanel* panel_;
  bool dragging_ = false;
  QPoint grab_;
};

TTitle::TTitle(TCaptionPanel* owner)
    : owner_(owner), text_(QApplication::palette().color(QPalette::WindowText)) {}

void TTitle::Changed() {
  if (owner_) owner_->TitleChanged();
}
void TTitle::SetBGColor(QColor c) {
  bg_ = c;
  Changed();
}
void TTitle::SetTextColor(QColor c) {
  text_ = c;
  Changed();
}
void TTitle::SetGlyphPos(TGlyphPos p) {
  glyph_pos_ = p;
  Changed();
}
void TTitle::SetHeight(int h) {
  height_ = h;
  Changed();
}
void TTitle::SetGlyphDistanceHor(int d) {
  glyph_dist_ = d;
  Changed();
}
void TTitle::SetTextDistanceHor(int d) {
  text_dist_ = d;
  Changed();
}
void TTitle::SetButtonLine(bool on) {
  button_line_ = on;
  Changed();
}
void TTitle::SetImageList(const TImageStrip* images) {
  images_ = images;
  Changed();
}
void TTitle::SetIndex(int index) {
  index_ = index;
  Changed();
}

TCaptionLayout CaptionBarLayout(const TTitle& title, int panel_width, int font_height) {
  TCaptionLayout l;
  const int bar = title.Height();
  l.TextX = title.TextDistanceHor();
  const TImageStrip* images = title.ImageList();
  if (images && title.Index() >= 0 && title.Index() < images->Count()) {
    l.GlyphShown = true;
    l.GlyphY = (bar - images->CellHeight) / 2;
    if (title.ButtonLine() && l.GlyphY >= 2) --l.GlyphY;
    if (title.GlyphPos() == TGlyphPos::gpRight) {
      l.GlyphX = panel_width - images->CellWidth - title.GlyphDistanceHor();
    } else {
      l.GlyphX = title.GlyphDistanceHor();
      l.TextX = title.GlyphDistanceHor() + images->CellWidth + title.TextDistanceHor();
    }
  }
  l.TextY = (bar - std::abs(font_height)) / 2;
  if (title.ButtonLine() && l.TextY > 1) --l.TextY;
  return l;
}

TCaptionPanel::TCaptionPanel(QWidget* parent)
    : QFrame(parent), title_(new TTitle(this)), bar_(new TFakeCaption(this)) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  bar_->setGeometry(0, 0, width(), title_->Height());
  setContentsMargins(0, title_->Height(), 0, 0);
  resize(width(), height() + title_->Height());
}

TCaptionPanel::~TCaptionPanel() { delete title_; }

void TCaptionPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  bar_->update();
}

void TCaptionPanel::SetMoveable(bool on) {
  moveable_ = on;
  if (on) {
    align_ = TPanelAlign::alNone;
    allow_minimize_ = false;
  }
}

void TCaptionPanel::SetAllowMinimize(bool on) {
  allow_minimize_ = on;
  if (on) {
    moveable_ = false;
    align_ = TPanelAlign::alNone;
  }
}

void TCaptionPanel::SetAlignPanel(TPanelAlign align) {
  align_ = align;
  if (align != TPanelAlign::alNone) moveable_ = allow_minimize_ = false;
}

void TCaptionPanel::TitleChanged() {
  bar_->setFixedHeight(title_->Height());
  setContentsMargins(0, title_->Height(), 0, 0);
  bar_->update();
  update();
}

void TCaptionPanel::showEvent(QShowEvent* e) {
  QFrame::showEvent(e);
  if (!restore_set_) SetRestoreRect(geometry());
}

void TCaptionPanel::CaptionDoubleClicked() {
  if (align_ != TPanelAlign::alNone) return;
  const int bar = title_->Height();
  if (x() == restore_.left() && y() == restore_.top() && allow_minimize_) {
    const int below = qobject_cast<TCaptionPanel*>(parentWidget()) ? 4 : 24;
    const int parent_height = parentWidget() ? parentWidget()->height() : height();
    setGeometry(x(), parent_height - bar - below, width(), bar);
  } else {
    setGeometry(restore_.left(), restore_.top(), width(), restore_.height());
  }
}

void TCaptionPanel::PaintCaption(QWidget* target) {
  const int bar = title_->Height();
  if (target->height() != bar || target->width() != width()) {
    target->setGeometry(0, 0, width(), bar);
  }
  QPainter p(target);
  p.fillRect(QRect(QPoint(0, 0), QPoint(width() - 4, bar - 1)), title_->BGColor());
  const QFontMetrics fm(font());
  const TCaptionLayout l = CaptionBarLayout(*title_, width(), fm.height());
  if (l.GlyphShown) {
    const TImageStrip* images = title_->ImageList();
    const QRect cell(title_->Index() * images->CellWidth, 0, images->CellWidth, images->CellHeight);
    // On a screen scaled to 200 % the strip's own drawing at twice the pixels, when it has one.
    const QImage twice =
        target->devicePixelRatioF() > 1.5 ? DoubleDensityImage(images->Strip) : QImage();
    if (!twice.isNull()) {
      p.drawImage(QRect(l.GlyphX, l.GlyphY, cell.width(), cell.height()), twice,
                  QRect(cell.topLeft() * 2, cell.size() * 2));
    } else {
      p.drawImage(l.GlyphX, l.GlyphY, images->Strip.copy(cell));
    }
  }
  p.setPen(title_->TextColor());
  p.drawText(l.TextX, l.TextY + fm.ascent(), caption_);
  if (title_->ButtonLine()) {
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, bar - 3, width(), bar - 3);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, bar - 2, width(), bar - 2);
  }
}

}  // namespace vx
