#include "app/dialogs/tip_dialog_box.h"

#include "app/dialog_rules.h"
#include "app/resource_images.h"
#include "model/globals.h"
#include "model/settings.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TTipDialogBox::TTipDialogBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("TipDialogBox"), QStringLiteral("Tip of the Day")) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(13);
  setFont(f);
  for (const char* tip : TipTexts) tips_ << QString::fromUtf8(tip);
  current_ = OpenTipOfTheDay(g.Settings.LastTip, g.Startup.ViewerMode);

  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* strip = new QFrame(panel);
  strip->setObjectName(QStringLiteral("Panel2"));
  strip->setAutoFillBackground(true);
  QPalette grey = strip->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  strip->setPalette(grey);
  auto* strip_layout = new QVBoxLayout(strip);
  auto* picture = new QLabel(strip);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setFixedSize(32, 32);
  picture->setPixmap(QPixmap::fromImage(LoadResourceImage(QStringLiteral("TipBulb"), {32, 32})));
  strip_layout->addWidget(picture);
  strip_layout->addStretch(1);
  row->addWidget(strip);
  auto* white = new QFrame(panel);
  white->setObjectName(QStringLiteral("Panel3"));
  white->setAutoFillBackground(true);
  QPalette paper = white->palette();
  paper.setColor(QPalette::Window, Qt::white);
  paper.setColor(QPalette::WindowText, Qt::black);
  white->setPalette(paper);
  auto* text_layout = new QVBoxLayout(white);
  auto* heading = new QLabel(QStringLiteral("Did you know..."), white);
  heading->setObjectName(QStringLiteral("Label1"));
  heading->setTextFormat(Qt::PlainText);
  QFont h(QStringLiteral("Times New Roman"));
  h.setPixelSize(21);
  h.setBold(true);
  heading->setFont(h);
  text_layout->addWidget(heading);
  auto* separator = new QFrame(white);
  separator->setObjectName(QStringLiteral("Bevel1"));
  separator->setFixedHeight(2);
  separator->setAutoFillBackground(true);
  separator->setPalette(grey);
  text_layout->addWidget(separator);
  tip_ = new QLabel(white);
  tip_->setObjectName(QStringLiteral("lbl_Tip"));
  tip_->setTextFormat(Qt::PlainText);
  tip_->setWordWrap(true);
  tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_layout->addWidget(tip_, 1);
  row->addWidget(white, 1);
  layout->addWidget(panel, 1);

  auto* buttons = new QHBoxLayout;
  show_next_time_ = new QCheckBox(QStringLiteral("Show Tips at startup"), this);
  show_next_time_->setObjectName(QStringLiteral("chk_ShowNextTime"));
  show_next_time_->setChecked(g.Startup.ShowTips);
  buttons->addWidget(show_next_time_);
  buttons->addStretch(1);
  next_ = new QPushButton(QStringLiteral("Next"), this);
  next_->setObjectName(QStringLiteral("btn_Next"));
  connect(next_, &QPushButton::clicked, this, [this] { NextClicked(); });
  buttons->addWidget(next_);
  AddButton(this, buttons, "btn_Close", QStringLiteral("Close"), [this] { accept(); });
  layout->addLayout(buttons);
  next_->setEnabled(tips_.size() > 1);
  ShowTip();
  FixClientSize(432, 220);
}

QString TTipDialogBox::TipText() const { return tip_->text(); }

void TTipDialogBox::ShowTip() {
  tip_->setText(tips_.isEmpty() ? QString::fromLatin1(kTipListEmpty) : tips_.value(current_));
}

void TTipDialogBox::NextClicked() {
  NextTipOfTheDay(g.Settings.LastTip, current_, static_cast<int>(tips_.size()));
  ShowTip();
}

void TTipDialogBox::done(int result) {
  if (!closed_) {
    closed_ = true;
    const int version = TipVersionToWrite(g.Startup.ShowTips, show_next_time_->isChecked());
    if (version >= 0) {
      g.Startup.ShowTips = show_next_time_->isChecked();
      SaveTipVersion(version);
    }
    if (!g.Startup.ViewerMode) SaveLastTip(g.Settings.LastTip);
  }
  TVxDialog::done(result);
}

}  // namespace vx
