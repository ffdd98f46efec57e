#include "app/dialogs/dialog_support.h"

#include "app/caption_panel.h"
#include "app/qt_hooks.h"
#include "app/resource_images.h"
#include "display/offscreen_render.h"
#include "model/globals.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace vx {

namespace {

TDialogRunner& Runner() {
  static TDialogRunner runner;
  return runner;
}

}  // namespace

TVxDialog::TVxDialog(QWidget* parent, const QString& object_name, const QString& caption,
                     bool fixed_size)
    : QDialog(parent) {
  setObjectName(object_name);
  setWindowTitle(caption);
  // A fixed dialog border without the title bar's buttons; Esc still cancels.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  setFont(f);
  if (fixed_size) setSizeGripEnabled(false);
}

void TVxDialog::FixClientSize(int client_width, int client_height) {
  if (layout()) layout()->activate();
  setFixedSize(sizeHint().expandedTo(QSize(client_width, client_height)));
}

void TVxDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  QWidget* form = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
  const QScreen* screen = form ? form->screen() : this->screen();
  if (!screen) return;
  const QRect screen_rect = screen->availableGeometry();
  if (centre_on_screen_) {
    move(CenteredDialogPosition(screen_rect, frameGeometry().size(), screen_rect));
  } else if (form && form != this) {
    move(CenteredDialogPosition(form->frameGeometry(), frameGeometry().size(), screen_rect));
  }
}

QToolButton* AddGlyphButton(QWidget* parent, const char* name, const char* hint, int glyph,
                            const QString& text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromLatin1(hint));
  const QImage& strip = ResourceImages().ImageListToolBar;
  if (strip.isNull()) {
    b->setText(text);
  } else {
    b->setIcon(GlyphIcon(strip, nullptr, glyph));
  }
  b->setFixedSize(26, 26);
  return b;
}

QImage ImageOfPicture(const TOffscreenImage& picture) {
  QImage image(picture.Width, picture.Height, QImage::Format_RGB888);
  if (picture.Rgb.size() < static_cast<size_t>(picture.Width) * picture.Height * 3) {
    image.fill(Qt::white);
    return image;
  }
  for (int y = 0; y < picture.Height; ++y)
    std::copy_n(picture.Rgb.data() + static_cast<size_t>(y) * picture.Width * 3, picture.Width * 3,
                image.scanLine(y));
  return image;
}

TCaptionPanel* AddCaptionBar(QWidget* dialog, QBoxLayout* layout, const QString& caption,
                             int glyph) {
  auto* bar = new TCaptionPanel(dialog);
  bar->setObjectName(QStringLiteral("CaptionPanel"));
  bar->SetCaption(caption);
  bar->Title().SetBGColor(Qt::white);
  bar->Title().SetTextColor(Qt::black);
  if (glyph >= 0) {
    static TImageStrip strip;
    if (strip.Strip.isNull()) strip.Strip = LoadResourceImage(QStringLiteral("Toolbar_256"));
    bar->Title().SetImageList(&strip);
    bar->Title().SetIndex(glyph);
    bar->Title().SetGlyphPos(TGlyphPos::gpLeft);
  } else {
    bar->Title().SetIndex(-1);
  }
  bar->SetAlignPanel(TPanelAlign::alTop);
  bar->setMinimumHeight(bar->Title().Height());
  bar->setMaximumHeight(bar->Title().Height());
  layout->addWidget(bar);
  return bar;
}

QPushButton* AddButton(QWidget* dialog, QBoxLayout* row, const char* name, const QString& text,
                       std::function<void()> on_click, bool is_default) {
  auto* b = new QPushButton(text, dialog);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  b->setDefault(is_default);
  QObject::connect(b, &QPushButton::clicked, dialog, std::move(on_click));
  row->addWidget(b);
  return b;
}

void TClickLabel::mousePressEvent(QMouseEvent* e) {
  QLabel::mousePressEvent(e);
  if (e->button() == Qt::LeftButton && OnClick) OnClick();
}

void TClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
  QLabel::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

QImage ProgramLogo(QSize size) {
  const QString name = g.Startup.LogoResourceName.empty()
                           ? QStringLiteral("VEXLORA_LOGO_256")
                           : QString::fromStdString(g.Startup.LogoResourceName);
  return LoadResourceImage(name, size);
}

int ExecDialog(QDialog& dialog) {
  if (Runner()) return Runner()(dialog);
  return dialog.exec();
}

void SetDialogRunner(TDialogRunner runner) { Runner() = std::move(runner); }

bool ChooseColour(QWidget* parent, QColor& colour) {
  QColorDialog dialog(colour, parent);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  // Qt's own dialog always shows the custom colours; the desktop's may not.
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (ExecDialog(dialog) != QDialog::Accepted) return false;
  colour = dialog.currentColor();
  return true;
}

}  // namespace vx
