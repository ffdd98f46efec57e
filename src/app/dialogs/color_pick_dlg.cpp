#include "app/dialogs/color_pick_dlg.h"

#include "app/dialogs/dialog_support.h"
#include "model/globals.h"
#include "model/settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace vx {

namespace {

QColor ColourOf(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

uint32_t ValueOf(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

void SetBox(QWidget* w, const TPaletteBox& b) { w->setGeometry(b.Left, b.Top, b.Width, b.Height); }

}  // namespace

// ---- TColBtn ----

TColBtn::TColBtn(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
}

void TColBtn::SetColor(uint32_t c) {
  color_ = c;
  update();
}

void TColBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton && OnRightClick) {
    OnRightClick();
    return;
  }
  QToolButton::mousePressEvent(e);
}

void TColBtn::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  p.drawComplexControl(QStyle::CC_ToolButton, option);
  const QColor colour = isEnabled() ? ColourOf(color_) : QColor(0x80, 0x80, 0x80);
  const QColor grey(0x80, 0x80, 0x80);
  const int w = width(), h = height(), d = h / 5;
  if (!icon().isNull()) {
    const int shift = isDown() ? 1 : 0;
    p.fillRect(QRect(w / 2 - 9 + shift, h / 2 + 4 + shift, 17, 4), colour);
  } else if (caption.isEmpty()) {
    p.setPen(grey);
    p.setBrush(colour);
    p.drawRect(QRect(QPoint(d, d), QPoint(w - d - 1, h - d - 1)));
  } else {
    p.setPen(grey);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(d - 1, d - 1), QPoint(w - d, h - d)));
    const QRect swatch(QPoint(d + 1, d + 1), QPoint(h - 1, h - d - 1));
    p.setBrush(colour);
    p.drawRect(swatch);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(QRect(h + 3, 0, w - h - 3, h), Qt::AlignVCenter | Qt::AlignLeft, caption);
  }
}

// ---- TColorPicker ----

TColorPicker::TColorPicker(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ColPick"));
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  auto make = [this](const char* name, int tag) {
    auto* b = new TColBtn(this);
    b->setObjectName(QString::fromLatin1(name));
    b->Tag = tag;
    group_->addButton(b);
    connect(b, &QToolButton::clicked, this, [this, b] {
      AutoChosen = b->Tag == 100;
      SelColor = b->Color();
      if (OnChoose) OnChoose();
    });
    return b;
  };
  auto_ = make("AutoButton", 100);
  for (int i = 0; i < 40; ++i) {
    fixed_[i] = make("FixedColor", 0);
    fixed_[i]->setObjectName(QStringLiteral("FixedColor%1").arg(i));
    fixed_[i]->SetColor(kPaletteColours[i]);
  }
  separator_ = new QFrame(this);
  separator_->setObjectName(QStringLiteral("FSeparator"));
  separator_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  for (int i = 0; i < 16; ++i) {
    custom_[i] = make("CustomColor", i);
    custom_[i]->setObjectName(QStringLiteral("CustomColor%1").arg(i));
    custom_[i]->setToolTip(QStringLiteral("Right click to set custom color"));
    custom_[i]->OnRightClick = [this, i] {
      if (OnEditCustom) OnEditCustom(i);
    };
  }
  swatch_ = make("SwatchButton", 0);
  more_ = new TColBtn(this);
  more_->setObjectName(QStringLiteral("MoreButton"));
  more_->setCheckable(false);
  connect(more_, &QToolButton::clicked, this, [this] {
    if (OnMore) OnMore();
  });
  Place(true);
}

void TColorPicker::Place(bool show_auto) {
  auto_->setVisible(show_auto);
  SetBox(auto_, PaletteButtonBox(TPaletteButton::Automatic, 0, show_auto));
  for (int i = 0; i < 40; ++i)
    SetBox(fixed_[i], PaletteButtonBox(TPaletteButton::Fixed, i, show_auto));
  SetBox(separator_, PaletteButtonBox(TPaletteButton::Separator, 0, show_auto));
  for (int i = 0; i < 16; ++i)
    SetBox(custom_[i], PaletteButtonBox(TPaletteButton::Custom, i, show_auto));
  SetBox(swatch_, PaletteButtonBox(TPaletteButton::Swatch, 0, show_auto));
  SetBox(more_, PaletteButtonBox(TPaletteButton::More, 0, show_auto));
  setFixedSize(kPalettePanelWidth, PalettePanelHeight(show_auto));
}

void TColorPicker::SetShowAuto(bool show) { Place(show); }

void TColorPicker::SetFlat(bool flat) {
  for (QAbstractButton* b : group_->buttons()) static_cast<QToolButton*>(b)->setAutoRaise(flat);
  more_->setAutoRaise(flat);
}

// ---- TColorPickDlg ----

TColorPickDlg::TColorPickDlg(QWidget* control)
    // A window of the control's window, so that a modal dialog the control sits on does not
    // block it.
    : QWidget(control ? control->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint),
      control_(control) {
  setObjectName(QStringLiteral("ColorPickDlg"));
  setAttribute(Qt::WA_DeleteOnClose);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  setFont(f);
  picker_ = new TColorPicker(this);
  picker_->move(0, 0);
  setFixedSize(picker_->size());
  picker_->OnChoose = [this] {
    // As a key press would: the choice is taken once the click has been handled.
    QMetaObject::invokeMethod(
        this, [this] { ChooseEnter(); }, Qt::QueuedConnection);
  };
  picker_->OnEditCustom = [this](int index) { EditCustom(index); };
  picker_->OnMore = [this] { OtherColors(); };
  PlaceUnderControl();
}

void TColorPickDlg::PlaceUnderControl() {
  if (!control_) {
    move(0, 0);
    return;
  }
  const QPoint corner = control_->mapToGlobal(QPoint(0, 0));
  const QScreen* screen = control_->screen();
  const QRect s = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  const TPoint p =
      PalettePopupPosition(corner.x() - s.left(), corner.y() - s.top(), control_->height(), width(),
                           height(), s.width(), s.height());
  move(p.X + s.left(), p.Y + s.top());
}

void TColorPickDlg::Popup() {
  show();
  raise();
  activateWindow();
}

void TColorPickDlg::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (OnBeforeShow) OnBeforeShow();
  LoadCustomColors();
  picker_->Automatic()->SetColor(AutoColor);
  picker_->SetShowAuto(ShowAuto);
  picker_->SetFlat(Flat);
  setFixedSize(picker_->size());
  picker_->Automatic()->setText(AutoCaption);
  picker_->More()->setText(MoreCaption);
  PlaceUnderControl();
  Chosen = false;
  const TPaletteSelection sel =
      PaletteSelectionFor(SelectedColor, OtherColor, g.Store.CustomColorValues);
  for (int i = 0; i < 16; ++i) picker_->Custom(i)->SetColor(g.Store.CustomColorValues[i]);
  for (int i : sel.Fixed) picker_->Fixed(i)->setChecked(true);
  for (int i : sel.Custom) picker_->Custom(i)->setChecked(true);
  picker_->Swatch()->SetColor(sel.SwatchColour);
  if (sel.Swatch) picker_->Swatch()->setChecked(true);
}

void TColorPickDlg::ChooseEnter() {
  SelectedColor = picker_->SelColor;
  Chosen = true;
  close();
}

void TColorPickDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
  } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    ChooseEnter();
  } else {
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
}

void TColorPickDlg::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Losing the focus closes the popup, unless one of its colour dialogs took it.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && !dialog_open_ && isVisible())
    close();
}

void TColorPickDlg::EditCustom(int index) {
  dialog_open_ = true;
  QColor colour = ColourOf(picker_->Custom(index)->Color());
  if (ChooseColour(this, colour)) {
    picker_->Custom(index)->SetColor(ValueOf(colour));
    g.Store.CustomColorValues[index] = ValueOf(colour);
  }
  dialog_open_ = false;
  activateWindow();
}

void TColorPickDlg::OtherColors() {
  dialog_open_ = true;
  QColor colour = ColourOf(picker_->Swatch()->Color());
  if (ChooseColour(this, colour)) {
    picker_->Swatch()->SetColor(ValueOf(colour));
    SelectedColor = ValueOf(colour);
    Chosen = true;
  }
  dialog_open_ = false;
  close();
}

void TColorPickDlg::closeEvent(QCloseEvent* e) {
  if (!closed_) {
    closed_ = true;
    SaveCustomColors();
    if (control_ && control_->window()) control_->window()->activateWindow();
    if (Chosen && OnNewColor) OnNewColor(SelectedColor);
  }
  QWidget::closeEvent(e);
}

}  // namespace vx
