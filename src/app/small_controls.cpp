#include "app/small_controls.h"

#include "app/caption_panel.h"
#include "app/qt_helpers.h"
#include "app/resource_images.h"
#include "app/viewer_mode.h"
#include "model/globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

namespace vx {

// ---- List view ----

TOwnListView::TOwnListView(QWidget* parent) : QTreeWidget(parent) {}

void TOwnListView::mousePressEvent(QMouseEvent* e) {
  bool allow = true;
  const QPoint at = e->position().toPoint();
  if (e->button() == Qt::LeftButton && OnAllowSelect) allow = OnAllowSelect(at.x(), at.y());
  if (allow) {
    QTreeWidget::mousePressEvent(e);
  } else {
    e->accept();
  }
  if (OnMouseDown) OnMouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

void ClearSelectionQuiet(QTreeWidget* view) {
  if (!view) return;
  const QSignalBlocker block(view);
  view->clearSelection();
}

void ScrollItemToTop(QTreeWidget* view, int index) {
  if (!view || index < 0 || index >= view->topLevelItemCount()) return;
  view->scrollToItem(view->topLevelItem(index), QAbstractItemView::PositionAtTop);
}

// ---- Track bar ----

TOwnTrackBar::TOwnTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  connect(this, &QSlider::sliderMoved, this, [this] {
    if (OnTrack) OnTrack();
  });
  connect(this, &QSlider::sliderReleased, this, [this] {
    if (OnEndTrack) OnEndTrack();
  });
}

void TOwnTrackBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) MouseIsDown = true;
  QSlider::mousePressEvent(e);
}

void TOwnTrackBar::mouseReleaseEvent(QMouseEvent* e) {
  MouseIsDown = false;
  QSlider::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && OnMouseUp) OnMouseUp();
}

// ---- Popup list ----

TPopupListEx::TPopupListEx(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

TPopupListEx::~TPopupListEx() {
  if (qApp) qApp->removeEventFilter(this);
}

void TPopupListEx::Send(QEvent::Type type) {
  // Nothing is sent when there is no active form.
  if (QWidget* form = QApplication::activeWindow()) {
    QEvent e(type);
    QApplication::sendEvent(form, &e);
  }
}

bool TPopupListEx::eventFilter(QObject* watched, QEvent* e) {
  if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && qobject_cast<QMenu*>(watched)) {
    if (e->type() == QEvent::Show) {
      if (open_menus_++ == 0) Send(kPopupMenuEnterLoop);
    } else if (open_menus_ > 0 && --open_menus_ == 0) {
      Send(kPopupMenuClosed);
      Send(kPopupMenuExitLoop);
    }
  }
  return QObject::eventFilter(watched, e);
}

// ---- Own windows ----

bool IsOwnWindow(const QWindow* window) {
  const QWindowList own = QGuiApplication::allWindows();
  for (const QWindow* w = window; w; w = w->parent()) {
    if (own.contains(const_cast<QWindow*>(w))) return true;
  }
  return false;
}

}  // namespace vx
