#include "app/dialogs/background_box.h"

#include "app/caption_panel.h"
#include "app/dialog_rules.h"
#include "display/offscreen_render.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

constexpr int kPreviewWidth = 150, kPreviewHeight = 110;

int Byte(float c) { return static_cast<int>(std::lround(c * 255.0)) & 255; }

}  // namespace

TBackGroundBox::TBackGroundBox(TBackgroundHost host, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("BackGroundBox"), QStringLiteral("Background Color")),
      host_(std::move(host)) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Change Background Color"))
      ->setObjectName(QStringLiteral("BG_CPTop"));
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  gradient_ = new QSlider(Qt::Horizontal, this);
  gradient_->setObjectName(QStringLiteral("BG_TBGradient"));
  gradient_->setRange(0, 80);
  gradient_->setPageStep(5);
  gradient_->setTickInterval(8);
  gradient_->setTickPosition(QSlider::TicksBelow);
  left->addWidget(gradient_);
  auto* labels = new QHBoxLayout;
  for (const char* text : {"Dark", "Top Color Intensity", "Light"}) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setTextFormat(Qt::PlainText);
    labels->addWidget(l);
    if (text[0] != 'L') labels->addStretch(1);
  }
  left->addLayout(labels);
  use_gradient_ = new QCheckBox(QStringLiteral("Gradient Background"), this);
  use_gradient_->setObjectName(QStringLiteral("BG_CBUseGradient"));
  left->addWidget(use_gradient_);
  AddButton(this, left, "BG_BuChangeColor", QStringLiteral("Change Color"),
            [this] { ChangeColour(); });
  left->addStretch(1);
  body->addLayout(left, 1);
  preview_ = new TClickLabel(this);
  preview_->setObjectName(QStringLiteral("BackGroundImage"));
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  body->addWidget(preview_, 0, Qt::AlignTop);
  layout->addLayout(body);
  auto* buttons = new QHBoxLayout;
  QPushButton* set_default =
      AddButton(this, buttons, "BG_BuSetDefault", QStringLiteral("Set as Default"),
                [this] { SetAsDefault(); });
  AddButton(this, buttons, "BG_BuUpdateScreen", QStringLiteral("Update Screen"),
            [this] { UpdateScreen(); });
  buttons->addStretch(1);
  AddButton(this, buttons, "ButtonOK", QStringLiteral("Ok"), [this] {
    TakeOver();
    accept();
  });
  AddButton(this, buttons, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);

  preview_->OnDoubleClick = [this] { ChangeColour(); };
  connect(use_gradient_, &QCheckBox::toggled, this, [this] { UpdateBackgroundPreview(); });
  connect(gradient_, &QSlider::valueChanged, this, [this](int position) {
    EditTop = GradientTopOf(position);
    UpdateBackgroundPreview();
  });

  // Creation: the entry values, then the controls (each of which repaints the preview).
  set_default->setVisible(!(g.Startup.ViewerMode && g.Startup.ExeCarriesData));
  old_red_ = EditRed = g.Display.BackgroundRed;
  old_green_ = EditGreen = g.Display.BackgroundGreen;
  old_blue_ = EditBlue = g.Display.BackgroundBlue;
  old_top_ = EditTop = g.Display.BackgroundTop;
  old_blend_ = g.Display.BackgroundBlend;
  use_gradient_->setChecked(g.Display.BackgroundBlend);
  gradient_->setValue(GradientPositionOf(g.Display.BackgroundTop));
  UpdateBackgroundPreview();
  FixClientSize(0, 0);
}

void TBackGroundBox::ChangeColour() {
  QColor colour(Byte(EditRed), Byte(EditGreen), Byte(EditBlue));
  if (ChooseColour(this, colour)) {
    EditRed = static_cast<float>(colour.red()) / 255.0f;
    EditGreen = static_cast<float>(colour.green()) / 255.0f;
    EditBlue = static_cast<float>(colour.blue()) / 255.0f;
  }
  UpdateBackgroundPreview();
}

void TBackGroundBox::UpdateBackgroundPreview() {
  if (host_.SetCurrentRenderState) host_.SetCurrentRenderState();
  TRenderState& r = g.Display.CurrentRenderState;
  r.BackgroundRed = EditRed;
  r.BackgroundGreen = EditGreen;
  r.BackgroundBlue = EditBlue;
  r.BackgroundTop = EditTop;
  r.BlendBackground = use_gradient_->isChecked() ? 1 : 0;
  r.ToolMode = 0;
  r.MirrorPlane = 0;
  r.DragMode = TDragMode::None;
  // The preview shows the background alone: no file is drawn.
  const int32_t saved_count = g.Load.FileCountBeforeLoad;
  g.Display.OffscreenDrawing = true;
  g.Load.FileCountBeforeLoad = 0;
  g.Display.SkipPictureNotesOnce = true;
  const TOffscreenImage picture =
      RenderToBitmap(kPreviewWidth, kPreviewHeight, 0, false, true, true, false);
  g.Display.OffscreenDrawing = false;
  g.Load.FileCountBeforeLoad = saved_count;
  preview_image_ = ImageOfPicture(picture);
  preview_->setPixmap(QPixmap::fromImage(preview_image_));
}

void TBackGroundBox::TakeOver() {
  g.Display.BackgroundRed = EditRed;
  g.Display.BackgroundGreen = EditGreen;
  g.Display.BackgroundBlue = EditBlue;
  g.Display.BackgroundTop = EditTop;
  g.Display.BackgroundBlend = use_gradient_->isChecked();
}

void TBackGroundBox::UpdateScreen() {
  TakeOver();
  if (host_.SetCurrentRenderState) host_.SetCurrentRenderState();
  if (host_.PaintMainView) host_.PaintMainView();
}

void TBackGroundBox::SetAsDefault() {
  if (CenteredMessageDlg("Do you really want to set the current Background\r\nas the default "
                         "Background for the Viewer?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  SaveBackgroundDefaults(use_gradient_->isChecked(), EditRed, EditGreen, EditBlue, EditTop);
}

void TBackGroundBox::done(int result) {
  if (result == QDialog::Accepted) {
    TSettingValues& s = g.Settings;
    s.Back_Red = g.Display.BackgroundRed;
    s.Back_Green = g.Display.BackgroundGreen;
    s.Back_Blue = g.Display.BackgroundBlue;
    s.Back_Top = g.Display.BackgroundTop;
    s.Blend_Background = g.Display.BackgroundBlend;
  } else {
    // Cancel, Esc or the window's close: "Update Screen" is undone as well.
    g.Display.BackgroundRed = old_red_;
    g.Display.BackgroundGreen = old_green_;
    g.Display.BackgroundBlue = old_blue_;
    g.Display.BackgroundTop = old_top_;
    g.Display.BackgroundBlend = old_blend_;
  }
  TVxDialog::done(result);
}

}  // namespace vx
