#include "app/dialogs/options_box.h"

#include "app/caption_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TOptionsBox::TOptionsBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("OptionsBox"), QStringLiteral("Options")) {
  auto* layout = new QVBoxLayout(this);
  TCaptionPanel* bar = AddCaptionBar(this, layout, QStringLiteral("Options"));
  const char* names[3] = {"Option_CB1", "Option_CB2", "Option_CB3"};
  const char* captions[3] = {"Include smooth Information", "Include Color Information",
                             "Create UDO-File"};
  for (int i = 0; i < 3; ++i) {
    options_[i] = new QCheckBox(QString::fromLatin1(captions[i]), this);
    options_[i]->setObjectName(QString::fromLatin1(names[i]));
    options_[i]->setChecked(true);
    options_[i]->hide();
    layout->addWidget(options_[i]);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("Button_OK"));
  ok->setToolTip(QStringLiteral("Create File"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok);
  auto* abort = new QPushButton(QStringLiteral("Abort"), this);
  abort->setObjectName(QStringLiteral("Button_Abort"));
  abort->setToolTip(QStringLiteral("Abort file creation"));
  abort->setAutoDefault(false);
  connect(abort, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(abort);
  layout->addLayout(buttons);
  // The box grows with the options the caller shows; it is never narrower than 362 pixels.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  const QMargins m = layout->contentsMargins();
  bar->setMinimumWidth(362 - m.left() - m.right());
}

}  // namespace vx
