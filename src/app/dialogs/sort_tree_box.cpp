#include "app/dialogs/sort_tree_box.h"

#include "model/globals.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx {

TSortTreeBox::TSortTreeBox(TSort sort, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("SortTreeBox"), QStringLiteral("Sort Element List")),
      sort_(std::move(sort)) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Sort Element List"), 73);
  auto* keys = new QGroupBox(QStringLiteral("Sort Shells in list"), this);
  keys->setObjectName(QStringLiteral("ST_GBSort"));
  auto* keys_layout = new QVBoxLayout(keys);
  // In the order of their key numbers: facets 1, volume 2, box 3, bad edges 4, name 5.
  const char* names[5] = {"ST_RBSortByFacets", "ST_RBSortByVolume", "ST_RBSortByBox",
                          "ST_RBSortByBadEdges", "ST_RBSortByName"};
  const char* captions[5] = {"By Number of Facets", "By Volume", "By Volume of boundary box",
                             "By Number of Bad Edges", "By Name of Shells"};
  const int shown_order[5] = {0, 1, 3, 2, 4};  // facets, volume, bad edges, box, name
  for (int i = 0; i < 5; ++i) {
    keys_[i] = new QRadioButton(QString::fromLatin1(captions[i]), keys);
    keys_[i]->setObjectName(QString::fromLatin1(names[i]));
  }
  for (int i : shown_order) {
    keys_layout->addWidget(keys_[i]);
    connect(keys_[i], &QRadioButton::clicked, this,
            [this] { rename_->setEnabled(!keys_[4]->isChecked()); });
  }
  layout->addWidget(keys);
  rename_ = new QCheckBox(QStringLiteral("Rename shells"), this);
  rename_->setObjectName(QStringLiteral("ST_CBRename"));
  rename_->setToolTip(QStringLiteral("Rename all included shells with default names"));
  layout->addWidget(rename_);
  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  direction->setObjectName(QStringLiteral("ST_GBDirection"));
  auto* direction_layout = new QHBoxLayout(direction);
  up_ = new QRadioButton(QStringLiteral("Up"), direction);
  up_->setObjectName(QStringLiteral("ST_RBUp"));
  down_ = new QRadioButton(QStringLiteral("Down"), direction);
  down_->setObjectName(QStringLiteral("ST_RBDown"));
  direction_layout->addWidget(up_);
  direction_layout->addWidget(down_);
  layout->addWidget(direction);
  auto* scope = new QWidget(this);
  auto* scope_layout = new QVBoxLayout(scope);
  scope_layout->setContentsMargins(0, 0, 0, 0);
  QString part = QStringLiteral("Active Part only:");
  const int current = g.Scene.CurrentFileIndex;
  if (current >= 1 && current < static_cast<int>(g.Scene.Files.size()))
    part += QStringLiteral(" \"") + QString::fromStdString(g.Scene.Files[current].Name) +
            QStringLiteral("\"");
  part_only_ = new QRadioButton(part, scope);
  part_only_->setObjectName(QStringLiteral("ST_RBPartOnly"));
  all_parts_ = new QRadioButton(QStringLiteral("For all Shells and Parts"), scope);
  all_parts_->setObjectName(QStringLiteral("ST_AllParts"));
  scope_layout->addWidget(part_only_);
  scope_layout->addWidget(all_parts_);
  layout->addWidget(scope);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButton(
      this, buttons, "ButtonOk", QStringLiteral("OK"),
      [this] {
        if (sort_) sort_(Choice());
        accept();
      },
      true);
  AddButton(this, buttons, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);

  part_only_->setChecked(true);
  rename_->setChecked(false);
  down_->setChecked(true);
  keys_[0]->setChecked(true);
  FixClientSize(240, 291);
}

TSortChoice TSortTreeBox::Choice() const {
  int key = 0;
  for (int i = 0; i < 5; ++i)
    if (keys_[i]->isChecked()) key = i + 1;
  return SortChoiceOf(key, up_->isChecked(), part_only_->isChecked(), g.Scene.CurrentFileIndex,
                      rename_->isChecked());
}

}  // namespace vx
