#include "app/panels/place_panel.h"

#include "app/resource_images.h"
#include "model/globals.h"
#include "tools/drag_transform.h"
#include "tools/placement_tool.h"
#include "tools/transform_panels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

QStringList RefItems(int count) {
  const char* const items[12] = {"Point",    "3pt Center", "Center Part", "Min Part",
                                 "Max Part", "Vertex",     "Triangle",    "Plane",
                                 "Origin",   "XY-Plane",   "XZ-Plane",    "YZ-Plane"};
  QStringList out;
  for (int i = 0; i < count; ++i) out << QString::fromLatin1(items[i]);
  return out;
}

QToolButton* DialogButton(QWidget* parent, const char* name, const char* hint, void (*open)()) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromLatin1(hint));
  QObject::connect(b, &QToolButton::clicked, parent, [open] { open(); });
  return b;
}

}  // namespace

TPlacePanel::TPlacePanel(QWidget* page) : TToolPanel(page) {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->addLayout(PartChoiceRows(
      this, "Place", NamedLabel(this, "Place_LaSelect", QStringLiteral("Select")), part_));
  part_->setMinimumWidth(60);

  const char* const labels[2] = {"From:", "To:"};
  const char* const label_names[2] = {"Place_La1", "Place_La2"};
  const char* const bar_names[2] = {"Place_Pa1", "Place_Pa2"};
  const char* const bar_colours[2] = {"#00c000", "#ffff00"};
  const char* const kind_names[2] = {"Place_CBox1", "Place_CBox2"};
  const char* const pick_names[2] = {"Place_PickButton1", "Place_PickButton2"};
  const char* const pick_texts[2] = {"Pick Ref1", "Pick Ref2"};
  const char* const pick_hints[2] = {"Pick Reference 1 with left Mouse Button",
                                     "Pick Reference 2 with left Mouse Button"};
  const char* const state_names[2] = {"Place_IM_Ref1OK", "Place_IM_Ref2OK"};
  for (int i = 0; i < 2; ++i) {
    auto* head = new QHBoxLayout;
    auto* bar = new QFrame(this);
    bar->setObjectName(QString::fromLatin1(bar_names[i]));
    bar->setFixedSize(6, 16);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(bar_colours[i])));
    head->addWidget(bar);
    head->addWidget(NamedLabel(this, label_names[i], QString::fromLatin1(labels[i])));
    head->addStretch(1);
    states_[i] = NamedLabel(this, state_names[i], QString());
    states_[i]->setFixedSize(16, 16);
    head->addWidget(states_[i]);
    rows->addLayout(head);
    kinds_[i] = NamedCombo(this, kind_names[i], RefItems(i == 0 ? 8 : 12), [i](int item) {
      if (i == 0) {
        g.UiState.Placement.Ref1Kind = item;
        PlaceRef1KindChanged();
      } else {
        g.UiState.Placement.Ref2Kind = item;
        PlaceRef2KindChanged();
      }
    });
    rows->addWidget(kinds_[i]);
    picks_[i] = NamedButton(this, pick_names[i], QString::fromLatin1(pick_texts[i]),
                            QString::fromLatin1(pick_hints[i]),
                            i == 0 ? StartPlaceRef1Pick : StartPlaceRef2Pick);
    rows->addWidget(picks_[i]);
  }

  auto* align_box = new QGroupBox(QStringLiteral("Align"), this);
  align_box->setObjectName(QStringLiteral("Place_Align"));
  auto* align_row = new QHBoxLayout(align_box);
  auto* group = new QButtonGroup(align_box);
  directions_[0] = NamedSpeedButton(align_box, group, "Place_Align_SB1", QString(),
                                    QStringLiteral("Same normal Direction"),
                                    [] { g.UiState.Placement.Opposite = false; });
  directions_[1] = NamedSpeedButton(align_box, group, "Place_Align_SB2", QString(),
                                    QStringLiteral("Opposite normal Direction"),
                                    [] { g.UiState.Placement.Opposite = true; });
  align_row->addWidget(directions_[0]);
  align_row->addWidget(directions_[1]);
  align_ = NamedButton(align_box, "Place_AlignButton", QStringLiteral("Align"),
                       QStringLiteral("Align selected Part"), [] { AlignPlacementRefs(); });
  align_row->addWidget(align_, 1);
  rows->addWidget(align_box);

  auto* move_box = new QGroupBox(QStringLiteral("Translate"), this);
  move_box->setObjectName(QStringLiteral("Place_Translate"));
  auto* move_grid = new QGridLayout(move_box);
  const char* const axis_names[3] = {"Place_Translate_CBX", "Place_Translate_CBY",
                                     "Place_Translate_CBZ"};
  const char* const axis_texts[3] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    axes_[i] = NamedCheck(move_box, axis_names[i], QString::fromLatin1(axis_texts[i]),
                          [i](bool on) { g.UiState.Placement.TranslateAxes[i] = on; });
    move_grid->addWidget(axes_[i], 0, i);
  }
  all_ = NamedCheck(move_box, "Place_Translate_CBAll", QStringLiteral("All"), [](bool on) {
    g.UiState.Placement.TranslateAll = on;
    UpdatePlaceTranslateAxes();
  });
  move_grid->addWidget(all_, 1, 0, 1, 3);
  translate_ =
      NamedButton(move_box, "Place_TranslateButton", QStringLiteral("Translate"),
                  QStringLiteral("Translate selected Part"), [] { TranslatePlacementRefs(); });
  move_grid->addWidget(translate_, 2, 0, 1, 3);
  rows->addWidget(move_box);

  undo_ = UndoButton(this, "Place_Undo", QStringLiteral("Undo last Movement"));
  rows->addWidget(undo_);
  auto* dialogs = new QHBoxLayout;
  dialogs->setSpacing(1);
  dialogs->addWidget(DialogButton(this, "Place_DialogMove", "Move Dialog", OpenMovePanel));
  dialogs->addWidget(DialogButton(this, "Place_DialogRotate", "Rotate Dialog", OpenRotatePanel));
  dialogs->addWidget(DialogButton(this, "Place_DialogScale", "Scale Dialog", OpenScalePanel));
  dialogs->addWidget(DialogButton(this, "Place_DialogMirror", "Mirror Dialog", OpenMirrorPanel));
  dialogs->addWidget(
      DialogButton(this, "Place_DragNTrans", "Drag'n Trans", OpenDragTranslatePanel));
  dialogs->addStretch(1);
  rows->addLayout(dialogs);
  rows->addWidget(NamedButton(this, "PlacementDone", QStringLiteral("Done"), QString(),
                              [] { TogglePlacementTool(); }));
  rows->addStretch(1);
  // The page decides the width: the combos and push buttons shrink with it.
  for (QWidget* c : findChildren<QWidget*>()) {
    if (qobject_cast<QComboBox*>(c) || qobject_cast<QPushButton*>(c))
      c->setSizePolicy(QSizePolicy::Ignored, c->sizePolicy().verticalPolicy());
  }
  Show();
}

void TPlacePanel::Show() {
  const TPlacementPanelState& p = g.UiState.Placement;
  part_->setText(QString::fromStdString(p.SelPanel));
  ShowIndex(kinds_[0], p.Ref1Kind);
  ShowIndex(kinds_[1], p.Ref2Kind);
  picks_[0]->setEnabled(p.Pick1Enabled);
  picks_[1]->setEnabled(p.Pick2Enabled);
  const bool ok[2] = {p.Ref1Ok, p.Ref2Ok};
  for (int i = 0; i < 2; ++i) {
    const QImage& image = ok[i] ? ResourceImages().CheckedBitmap : ResourceImages().UncheckedBitmap;
    states_[i]->setPixmap(QPixmap::fromImage(image));
  }
  ShowChecked(directions_[p.Opposite ? 1 : 0], true);
  align_->setEnabled(p.AlignEnabled);
  for (int i = 0; i < 3; ++i) {
    ShowChecked(axes_[i], p.TranslateAxes[i]);
    axes_[i]->setEnabled(!p.TranslateAll);
  }
  ShowChecked(all_, p.TranslateAll);
  translate_->setEnabled(p.TranslateEnabled);
  undo_->setEnabled(g.UiState.Undo.Placement);
}

}  // namespace vx
