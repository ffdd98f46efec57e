#include "app/dialogs/avi_codec_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vx {

TAviCodecBox::TAviCodecBox(const TAviCompression& initial, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("AviCodecBox"), QStringLiteral("Video Compression")) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Choose the Compression of the AVI"), 74);
  auto* grid = new QGridLayout;
  jpeg_ = new QRadioButton(QStringLiteral("Motion-JPEG (small film, plays everywhere)"), this);
  jpeg_->setObjectName(QStringLiteral("AC_RBJpeg"));
  raw_ = new QRadioButton(QStringLiteral("Uncompressed (exact pictures, very large film)"), this);
  raw_->setObjectName(QStringLiteral("AC_RBUncompressed"));
  auto* quality_label = new QLabel(QStringLiteral("Quality (1 - 100):"), this);
  quality_ = new QSpinBox(this);
  quality_->setObjectName(QStringLiteral("AC_EditQuality"));
  quality_->setRange(1, 100);
  quality_->setValue(initial.Quality);
  grid->addWidget(jpeg_, 0, 0, 1, 3);
  grid->addWidget(quality_label, 1, 1);
  grid->addWidget(quality_, 1, 2);
  grid->addWidget(raw_, 2, 0, 1, 3);
  grid->setColumnMinimumWidth(0, 16);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  (initial.Codec == TAviCodec::Uncompressed ? raw_ : jpeg_)->setChecked(true);
  auto follow = [this, quality_label] {
    quality_->setEnabled(jpeg_->isChecked());
    quality_label->setEnabled(jpeg_->isChecked());
  };
  connect(jpeg_, &QRadioButton::toggled, this, follow);
  follow();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButton(
      this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { accept(); }, true);
  AddButton(this, buttons, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  FixClientSize(300, 150);
}

TAviCompression TAviCodecBox::Choice() const {
  TAviCompression c;
  c.Codec = jpeg_->isChecked() ? TAviCodec::MotionJpeg : TAviCodec::Uncompressed;
  c.Quality = quality_->value();
  return c;
}

bool ChooseFilmCompression(QWidget* parent, TAviCompression& c) {
  TAviCodecBox box(c, parent);
  if (ExecDialog(box) != QDialog::Accepted) return false;
  c = box.Choice();
  return true;
}

}  // namespace vx
