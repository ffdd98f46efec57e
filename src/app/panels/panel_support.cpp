#include "app/panels/panel_support.h"

#include "app/caption_panel.h"
#include "app/gl_panel.h"
#include "elements/part_stepping.h"
#include "model/pick_records.h"
#include "tools/transform_undo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// The float key filter and the Enter of a number field.
class TNumberFieldFilter : public QObject {
 public:
  TNumberFieldFilter(QLineEdit* edit, std::function<void()> enter)
      : QObject(edit), enter_(std::move(enter)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
        return true;
      if (!FloatKeyAccepted(k->text())) return true;
    } else if (e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      ViewFormKeyUp(k);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && enter_) {
        enter_();
        return true;
      }
    }
    return false;
  }

 private:
  std::function<void()> enter_;
};

}  // namespace

TToolPanel::TToolPanel(QWidget* host) : QWidget(host), host_(host) {
  auto* outer = new QVBoxLayout(host);
  outer->setContentsMargins(4, 2, 4, 4);
  outer->addWidget(this);
}

void TToolPanel::FitPanel() {
  host_->layout()->activate();
  host_->resize(host_->sizeHint());
}

bool FloatKeyAccepted(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool ok =
        (u >= '0' && u <= '9') || u == ',' || u == '-' || u == '.' || u == ' ' || u < 32;
    if (!ok) return false;
  }
  return true;
}

QSize TElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void TElidedLabel::paintEvent(QPaintEvent* /*e*/) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  painter.drawText(room, static_cast<int>(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text,
                         const QString& hint, std::function<void()> click) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, parent, [click] { click(); });
  return b;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& text,
                      std::function<void(bool)> toggled) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::fromLatin1(name));
  QObject::connect(c, &QCheckBox::toggled, parent, [toggled](bool on) { toggled(on); });
  return c;
}

QRadioButton* NamedRadio(QWidget* parent, const char* name, const QString& text,
                         std::function<void()> chosen) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(QString::fromLatin1(name));
  QObject::connect(r, &QRadioButton::toggled, parent, [chosen](bool on) {
    if (on) chosen();
  });
  return r;
}

QComboBox* NamedCombo(QWidget* parent, const char* name, const QStringList& items,
                      std::function<void(int)> changed) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(items);
  QObject::connect(c, &QComboBox::currentIndexChanged, parent, [changed](int i) { changed(i); });
  return c;
}

QToolButton* NamedSpeedButton(QWidget* parent, QButtonGroup* group, const char* name,
                              const QString& text, const QString& hint,
                              std::function<void()> chosen) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  b->setAutoRaise(false);
  group->addButton(b);
  QObject::connect(b, &QToolButton::toggled, parent, [chosen](bool on) {
    if (on) chosen();
  });
  return b;
}

QLineEdit* NumberField(QWidget* parent, const char* name, std::string* text,
                       std::function<void()> enter) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->installEventFilter(new TNumberFieldFilter(e, std::move(enter)));
  QObject::connect(e, &QLineEdit::textEdited, parent,
                   [text](const QString& t) { *text = t.toStdString(); });
  return e;
}

QPushButton* UndoButton(QWidget* parent, const char* name, const QString& hint) {
  QPushButton* b = NamedButton(parent, name, QStringLiteral("Undo"), hint, [] { UndoTransform(); });
  return b;
}

QToolButton* PartButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        std::function<void()> click) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(false);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  b->setFixedWidth(kPartButtonWidth);
  QObject::connect(b, &QToolButton::clicked, parent, [click] { click(); });
  return b;
}

QVBoxLayout* PartChoiceRows(QWidget* parent, const char* prefix, QLabel* caption,
                            QLabel*& sel_panel) {
  const std::string p(prefix);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(1);
  if (caption) {
    buttons->addWidget(caption);
    buttons->addStretch(1);
  }
  buttons->addWidget(PartButton(parent, (p + "_PickSel").c_str(), QString(),
                                QStringLiteral("Pick a Part"),
                                [] { StartPartPick(kPickSelectPart); }));
  buttons->addWidget(PartButton(parent, (p + "_PrevSel").c_str(), QStringLiteral("<<"),
                                QStringLiteral("Previous Part"), [] { PreviousPart(); }));
  buttons->addWidget(PartButton(parent, (p + "_NextSel").c_str(), QStringLiteral(">>"),
                                QStringLiteral("Next Part"), [] { NextPart(); }));
  if (!caption) buttons->addStretch(1);
  rows->addLayout(buttons);
  sel_panel = new TElidedLabel(parent);
  sel_panel->setObjectName(QString::fromStdString(p + "_SelPanel"));
  sel_panel->setTextFormat(Qt::PlainText);
  sel_panel->setFrameShape(QFrame::StyledPanel);
  sel_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  rows->addWidget(sel_panel);
  return rows;
}

QVBoxLayout* ScrolledToolColumn(QWidget* page, const char* name) {
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  if (name) {
    scroll->setObjectName(QString::fromLatin1(name) + QStringLiteral("Scroll"));
    content->setObjectName(QString::fromLatin1(name) + QStringLiteral("Controls"));
  }
  scroll->setWidget(content);
  outer->addWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(3, 3, 3, 3);
  column->setSpacing(3);
  return column;
}

void FitToPageWidth(QWidget* content) {
  for (QWidget* c : content->findChildren<QWidget*>()) {
    QSizePolicy policy = c->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    c->setSizePolicy(policy);
    c->setMinimumWidth(0);
  }
  // The stepping and pick buttons keep their width beside the line they step or pick for.
  for (QToolButton* b : content->findChildren<QToolButton*>()) {
    const QString name = b->objectName();
    for (const char* end :
         {"_PickSel", "_PrevSel", "_NextSel", "_PickSelShell", "_PrevShell", "_NextShell"}) {
      if (!name.endsWith(QLatin1String(end))) continue;
      b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      b->setFixedWidth(kPartButtonWidth);
    }
  }
}

void ShowText(QLineEdit* edit, const std::string& text) {
  const QString t = QString::fromStdString(text);
  if (edit->text() == t) return;
  const QSignalBlocker quiet(edit);
  edit->setText(t);
}

void ShowChecked(QAbstractButton* button, bool on) {
  if (button->isChecked() == on) return;
  const QSignalBlocker quiet(button);
  button->setChecked(on);
}

void ShowIndex(QComboBox* combo, int index) {
  if (combo->currentIndex() == index) return;
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(index);
}

}  // namespace vx
