#include "app/dialogs/scale_2d_box.h"

#include "app/dialog_rules.h"
#include "model/hooks.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx {

TScale2DBox::TScale2DBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("Scale2DBox"), QStringLiteral("2D Scale ")) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("2D Scale"));
  const char* names[3] = {"S2D_RB_in2mm", "S2D_RB_mm2in", "S2D_RB_Custom"};
  const char* captions[3] = {"inch => mm", "mm => inch", "custom"};
  for (int i = 0; i < 3; ++i) {
    radios_[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
    radios_[i]->setObjectName(QString::fromLatin1(names[i]));
    layout->addWidget(radios_[i]);
    connect(radios_[i], &QRadioButton::clicked, this,
            [this] { edit_->setEnabled(radios_[Custom]->isChecked()); });
  }
  radios_[InchToMm]->setChecked(true);
  edit_ = new QLineEdit(QStringLiteral("1"), this);
  edit_->setObjectName(QStringLiteral("S2D_EditValue"));
  edit_->setEnabled(false);
  connect(edit_, &QLineEdit::returnPressed, this, [this] { OkClicked(); });
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout;
  AddButton(
      this, buttons, "ButtonOk", QStringLiteral("OK"), [this] { OkClicked(); }, true);
  AddButton(this, buttons, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  FixClientSize(192, 141);
}

TScale2DBox::TChoice TScale2DBox::Choice() const {
  if (radios_[MmToInch]->isChecked()) return MmToInch;
  if (radios_[Custom]->isChecked()) return Custom;
  return InchToMm;
}

void TScale2DBox::OkClicked() {
  if (Choice() == Custom) {
    float v = 0;
    if (CheckScaleText(edit_->text().toStdString(), v) != TEntryCheck::Ok) {
      CenteredMessageDlg("Please enter a numeric Value ( >0 )!", TMsgDlgType::Error, mbOK);
      edit_->setFocus();
      return;
    }
    factor_ = v;
  }
  accept();
}

}  // namespace vx
