#include "layout_check.h"

#include "app/caption_panel.h"
#include "app/dialogs/color_pick_dlg.h"
#include "app/panels/panel_support.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cstdlib>

namespace vx::test {
namespace {

// Widgets that only hold others (panels, group boxes, pages); every other widget is a control
// that draws its own insides and is checked as one piece.
bool IsContainer(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w) ||
         qobject_cast<const QTabWidget*>(w) || qobject_cast<const QDialogButtonBox*>(w) ||
         dynamic_cast<const TColorPicker*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
         w->metaObject() == &QFrame::staticMetaObject;
}

struct TPiece {
  QWidget* Widget;
  QRect Rect;  // in the dialog's coordinates
};

// A label without text or picture shows nothing.
bool ShowsNothing(const QWidget* w) {
  auto* l = qobject_cast<const QLabel*>(w);
  return l && l->text().isEmpty() && l->pixmap().isNull();
}

void Collect(QWidget* top, QWidget* w, std::vector<TPiece>& pieces) {
  for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!c->isVisibleTo(top) || c->isWindow() || ShowsNothing(c)) continue;
    const QRect r(c->mapTo(top, QPoint(0, 0)), c->size());
    if (!IsContainer(c)) {
      pieces.push_back({c, r});
      continue;
    }
    if (qobject_cast<QGroupBox*>(c)) pieces.push_back({c, r});
    Collect(top, c, pieces);
  }
}

bool IsAncestor(const QWidget* a, const QWidget* b) {
  for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
    if (p == a) return true;
  return false;
}

QString NameOf(const QWidget* w) {
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  if (auto* l = qobject_cast<const QLabel*>(w)) n += " \"" + l->text().left(30) + "\"";
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) n += " \"" + b->text() + "\"";
  return n;
}

// Whether the text of a control fits it; empty when it does, else what is wrong.
QString TextProblem(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* l = qobject_cast<QLabel*>(w)) {
    // A label that shortens its text to its width shows it whole or with "...".
    if (dynamic_cast<const TElidedLabel*>(l)) return {};
    if (l->text().isEmpty() || l->pixmap().isNull() == false) return {};
    const QRect room = l->contentsRect();
    const QRect need = l->wordWrap()
                           ? QRect(0, 0, room.width(), l->heightForWidth(room.width()))
                           : fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, l->text());
    if (need.width() > room.width() + 1 || need.height() > room.height() + 1)
      return QString("needs %1 x %2, has %3 x %4")
          .arg(need.width())
          .arg(need.height())
          .arg(room.width())
          .arg(room.height());
    return {};
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return {};
    const QSize hint = b->sizeHint();
    const bool tool = qobject_cast<QToolButton*>(w) != nullptr;
    QString text = b->text();
    text.remove('&');
    const int need =
        qobject_cast<QPushButton*>(w) || tool ? fm.horizontalAdvance(text) + 6 : hint.width();
    if (need > b->width() || fm.height() > b->height())
      return QString("needs %1 wide, has %2").arg(need).arg(b->width());
    return {};
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (fm.horizontalAdvance(g->title()) + 12 > g->width()) return "title cut off";
    return {};
  }
  if (auto* t = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < t->count(); ++i)
      if (fm.horizontalAdvance(t->tabText(i)) > t->tabRect(i).width() ||
          !t->rect().contains(t->tabRect(i)))
        return "tab \"" + t->tabText(i) + "\" cut off";
    return {};
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (fm.horizontalAdvance(c->currentText()) + 16 > c->width()) return "text cut off";
    return {};
  }
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    if (fm.horizontalAdvance(s->text()) + 16 > s->width()) return "value cut off";
    return {};
  }
  if (auto* p = qobject_cast<TCaptionPanel*>(w)) {
    const TCaptionLayout l = CaptionBarLayout(p->Title(), p->width(), p->fontMetrics().height());
    if (l.TextX + p->fontMetrics().horizontalAdvance(p->Caption()) > p->width())
      return "caption cut off";
    return {};
  }
  return {};
}

}  // namespace

// Everything wrong with the dialog as it shows now.
std::vector<std::string> LayoutProblems(QWidget* top) {
  std::vector<TPiece> pieces;
  Collect(top, top, pieces);
  std::vector<std::string> problems;
  const QRect inside = top->rect();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TPiece& a = pieces[i];
    if (!inside.contains(a.Rect))
      problems.push_back((NameOf(a.Widget) + " sticks out of the dialog").toStdString());
    const QString text = TextProblem(a.Widget);
    if (!text.isEmpty()) problems.push_back((NameOf(a.Widget) + ": " + text).toStdString());
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      const TPiece& b = pieces[j];
      if (IsAncestor(a.Widget, b.Widget) || IsAncestor(b.Widget, a.Widget)) continue;
      const QRect common = a.Rect.intersected(b.Rect);
      if (common.width() > 0 && common.height() > 0)
        problems.push_back((NameOf(a.Widget) + " overlaps " + NameOf(b.Widget)).toStdString());
    }
  }
  return problems;
}

void Shoot(QWidget* w, const QString& name) {
  if (const char* dir = std::getenv("VX_SHOT_DIR"))
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

}  // namespace vx::test
