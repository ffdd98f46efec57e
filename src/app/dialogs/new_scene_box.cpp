#include "app/dialogs/new_scene_box.h"

#include "app/caption_panel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

// ---- New Scene ----

TNewSceneBox::TNewSceneBox(bool enable_2d, bool check_2d, bool enable_3d, bool check_3d,
                           QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("NewSceneBox"));
  setWindowTitle(QStringLiteral("New Scene"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new TCaptionPanel(this);
  title->setObjectName(QStringLiteral("TitlePanel"));
  title->SetCaption(QStringLiteral("Create New Scene"));
  title->setMinimumHeight(title->Title().Height());
  layout->addWidget(title);
  box_2d_ = new QCheckBox(QStringLiteral("Create new 2D-Drawing"), this);
  box_2d_->setEnabled(enable_2d);
  box_2d_->setChecked(enable_2d && check_2d);
  layout->addWidget(box_2d_);
  box_3d_ = new QCheckBox(QStringLiteral("Create new 3D-Scene"), this);
  box_3d_->setEnabled(enable_3d);
  box_3d_->setChecked(enable_3d && check_3d);
  layout->addWidget(box_3d_);
  auto* yes = new QPushButton(QStringLiteral("Yes"), this);
  auto* no = new QPushButton(QStringLiteral("No"), this);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(yes);
  layout->addWidget(no);
}

int TNewSceneBox::Mask() const {
  return (box_2d_->isChecked() ? 1 : 0) | (box_3d_->isChecked() ? 2 : 0);
}

}  // namespace vx
