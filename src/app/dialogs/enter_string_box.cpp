#include "app/dialogs/enter_string_box.h"

#include "app/caption_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TEnterStringBox::TEnterStringBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("EnterStringBox"), QStringLiteral("Enter Password")) {
  auto* layout = new QVBoxLayout(this);
  panel_ = AddCaptionBar(this, layout, QStringLiteral("Enter Password"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("ES_Edit"));
  layout->addWidget(edit_);
  unmask_ = new QCheckBox(QStringLiteral("Unmask Text"), this);
  unmask_->setObjectName(QStringLiteral("ES_CBUnmask"));
  auto apply_mask = [this] {
    edit_->setEchoMode(unmask_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
  };
  connect(unmask_, &QCheckBox::toggled, this, apply_mask);
  apply_mask();
  layout->addWidget(unmask_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButton(
      this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { accept(); }, true);
  AddButton(this, buttons, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  FixClientSize(240, 126);
}

TEnterStringBox::~TEnterStringBox() { edit_->clear(); }

void TEnterStringBox::SetCaptions(const QString& form_caption, const QString& panel_caption) {
  setWindowTitle(form_caption);
  panel_->SetCaption(panel_caption);
}

void TEnterStringBox::showEvent(QShowEvent* e) {
  TVxDialog::showEvent(e);
  edit_->setFocus();
}

}  // namespace vx
