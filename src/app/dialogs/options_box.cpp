#include "app/dialogs/options_box.h"

#include "app/caption_panel.h"
#include "app/qt_hooks.h"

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
  auto* ok = AddButton(
      this, buttons, "Button_OK", QStringLiteral("OK"), [this] { accept(); }, true);
  ok->setToolTip(QStringLiteral("Create File"));
  auto* abort =
      AddButton(this, buttons, "Button_Abort", QStringLiteral("Abort"), [this] { reject(); });
  abort->setToolTip(QStringLiteral("Abort file creation"));
  layout->addLayout(buttons);
  // The box grows with the options the caller shows; it is never narrower than 362 pixels.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  const QMargins m = layout->contentsMargins();
  bar->setMinimumWidth(362 - m.left() - m.right());
}

int RunOptionsDialog(TOptionsDialogView& view) {
  TOptionsBox box(ActiveFormOrMainWindow());
  if (auto* bar = box.findChild<TCaptionPanel*>(QStringLiteral("CaptionPanel")))
    bar->SetCaption(QString::fromStdString(view.Caption));
  for (int i = 0; i < 3; ++i) {
    box.Option(i)->setText(QString::fromStdString(view.Captions[i]));
    box.Option(i)->setChecked(view.Checked[i]);
    box.Option(i)->setVisible(view.Shown[i]);
  }
  if (ExecDialog(box) != QDialog::Accepted) return mrCancel;
  for (int i = 0; i < 3; ++i) view.Checked[i] = box.Option(i)->isChecked();
  return mrOk;
}

}  // namespace vx
