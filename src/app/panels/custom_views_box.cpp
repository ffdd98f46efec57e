#include "app/panels/custom_views_box.h"

#include "app/resource_images.h"
#include "elements/custom_views.h"
#include "model/globals.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

QToolButton* Button(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromLatin1(text));
  b->setToolTip(QString::fromLatin1(hint));
  b->setAutoRaise(true);
  return b;
}

QIcon KindIcon(const QImage& image) {
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

void TViewsCombo::showPopup() {
  FillViewComboAll();
  if (auto* box = dynamic_cast<TCustomViewsBox*>(parentWidget())) box->Sync();
  QComboBox::showPopup();
}

TCustomViewsBox::TCustomViewsBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Custom Views"), parent) {
  setObjectName(QStringLiteral("cViews_Gb"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);
  combo_ = new TViewsCombo(this);
  combo_->setObjectName(QStringLiteral("cViews_CBcViews"));
  combo_->setMaxVisibleItems(11);
  combo_->setIconSize(QSize(16, 16));
  layout->addWidget(combo_);
  auto* row = new QHBoxLayout();
  row->setSpacing(1);
  auto* master = Button(this, "cViews_MasterView", "M", "Master View (Default - All on)");
  auto* save = Button(this, "cViews_Save", "S", "Save Custom View");
  auto* del = Button(this, "cViews_Delete", "D", "Delete Custom View");
  prev_view_ = Button(this, "cViews_PrevView", "P", "Previous View");
  auto* prev = Button(this, "cViews_Prev", "<<", "Previous Custom View");
  auto* next = Button(this, "cViews_Next", ">>", "Next Custom View");
  for (QToolButton* b : {master, save, del, prev_view_, prev, next}) row->addWidget(b);
  row->addStretch(1);
  layout->addLayout(row);
  // Only a choice of the user applies a view.
  connect(combo_, QOverload<int>::of(&QComboBox::activated), this, [this](int item) {
    g.UiState.CustomViewsBox.ItemIndex = item;
    ApplyComboView(item);
    Sync();
  });
  connect(master, &QToolButton::clicked, this, [] { ApplyMasterView(); });
  connect(save, &QToolButton::clicked, this, [] { SaveCustomView(); });
  connect(del, &QToolButton::clicked, this, [] { DeleteSelectedCustomView(); });
  connect(prev_view_, &QToolButton::clicked, this, [] { UndoShowHide(); });
  connect(prev, &QToolButton::clicked, this, [] { PreviousCustomView(); });
  connect(next, &QToolButton::clicked, this, [] { NextCustomView(); });
  Sync();
}

void TCustomViewsBox::Sync() {
  if (syncing_) return;
  syncing_ = true;
  const TCustomViewsBoxState& box = g.UiState.CustomViewsBox;
  const QSignalBlocker block(combo_);
  const TResourceImages& images = ResourceImages();
  // Rebuilt only when the items differ, so that an open list is not disturbed.
  QStringList texts;
  std::vector<QIcon> icons;
  if (box.NoViews || g.Scene.CustomViews.empty()) {
    texts << QStringLiteral("No Views available");
    icons.emplace_back();
  } else {
    texts << QStringLiteral("...");
    icons.emplace_back();
    for (const TcView& v : g.Scene.CustomViews) {
      texts << QString::fromStdString(v.Name);
      icons.push_back(KindIcon(v.Kind == kViewKind2D ? images.Bitmap2D : images.Bitmap3D));
    }
    if (box.ListsAnimations) {
      for (const TAnimation& a : g.Scene.Animations) {
        texts << QString::fromStdString(a.Name);
        icons.push_back(KindIcon(images.BitmapVideo));
      }
    }
  }
  bool same = combo_->count() == texts.size();
  for (int i = 0; same && i < texts.size(); ++i) same = combo_->itemText(i) == texts[i];
  if (!same) {
    combo_->clear();
    for (int i = 0; i < texts.size(); ++i) combo_->addItem(icons[static_cast<size_t>(i)], texts[i]);
  }
  combo_->setCurrentIndex(std::clamp(box.NoViews ? 0 : box.ItemIndex, 0, combo_->count() - 1));
  prev_view_->setEnabled(box.PrevViewEnabled);
  setVisible(g.UiState.CustomViewsShown);
  syncing_ = false;
}

}  // namespace vx
