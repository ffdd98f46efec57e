#include "app/panels/drag_translate_panel.h"

#include "app/caption_panel.h"
#include "model/globals.h"
#include "tools/drag_transform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

TDragTranslatePanel::TDragTranslatePanel(TCaptionPanel* panel) : TToolPanel(panel) {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* mode_row = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  const char* const names[3] = {"DragNTrans_SB1", "DragNTrans_SB2", "DragNTrans_SB3"};
  const char* const hints[3] = {"Move Parts", "Rotate Parts", "Don't Move/Rotate Parts"};
  void (*const calls[3])() = {DragTranslateModeMove, DragTranslateModeRotate, DragTranslateModeOff};
  for (int i = 0; i < 3; ++i) {
    modes_[i] = NamedSpeedButton(this, group, names[i], QString(), QString::fromLatin1(hints[i]),
                                 [call = calls[i]] { call(); });
    mode_row->addWidget(modes_[i]);
  }
  mode_row->addStretch(1);
  rows->addLayout(mode_row);

  auto* grid = new QGridLayout;
  const char* const box_names[6] = {"DragNTrans_Xmin", "DragNTrans_Ymin", "DragNTrans_Zmin",
                                    "DragNTrans_Xmax", "DragNTrans_Ymax", "DragNTrans_Zmax"};
  const char* const offset_names[3] = {"DragNTrans_Dx", "DragNTrans_Dy", "DragNTrans_Dz"};
  const char* const axis_texts[3] = {"x", "y", "z"};
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Min")), 0, 1);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Max")), 0, 2);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Drag")), 0, 3);
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(NamedLabel(this, "", QString::fromLatin1(axis_texts[i])), i + 1, 0);
    box_[i] = NamedLabel(this, box_names[i], QString());
    box_[i + 3] = NamedLabel(this, box_names[i + 3], QString());
    offset_[i] = NamedLabel(this, offset_names[i], QString());
    for (QLabel* l : {box_[i], box_[i + 3], offset_[i]}) l->setMinimumWidth(64);
    grid->addWidget(box_[i], i + 1, 1);
    grid->addWidget(box_[i + 3], i + 1, 2);
    grid->addWidget(offset_[i], i + 1, 3);
  }
  rows->addLayout(grid);

  auto* axis_box = new QGroupBox(QStringLiteral("Rotate Axis"), this);
  auto* axis_row = new QHBoxLayout(axis_box);
  const char* const axis_names[4] = {"DragNTrans_RotAxis_RB1", "DragNTrans_RotAxis_RB2",
                                     "DragNTrans_RotAxis_RB3", "DragNTrans_RotAxis_RB4"};
  const char* const axis_captions[4] = {"x", "y", "z", "Screen"};
  for (int i = 0; i < 4; ++i) {
    axes_[i] = NamedRadio(axis_box, axis_names[i], QString::fromLatin1(axis_captions[i]),
                          [i] { g.UiState.DragTranslate.RotAxis = static_cast<TDragAxis>(i + 1); });
    axis_row->addWidget(axes_[i]);
  }
  rows->addWidget(axis_box);

  auto* dir_box = new QGroupBox(QStringLiteral("Allow move Direction"), this);
  auto* dir_row = new QHBoxLayout(dir_box);
  const char* const dir_names[3] = {"DragNTrans_MoveDir_CB1", "DragNTrans_MoveDir_CB2",
                                    "DragNTrans_MoveDir_CB3"};
  for (int i = 0; i < 3; ++i) {
    dirs_[i] = NamedCheck(dir_box, dir_names[i], QString::fromLatin1(axis_texts[i]),
                          [i](bool on) { g.UiState.DragTranslate.MoveDir[i] = on; });
    dir_row->addWidget(dirs_[i]);
  }
  rows->addWidget(dir_box);

  auto* bottom = new QHBoxLayout;
  undo_ = UndoButton(this, "DragNTransBitBtnUndo", QStringLiteral("Undo last Movement"));
  bottom->addWidget(undo_);
  bottom->addStretch(1);
  bottom->addWidget(NamedButton(this, "DragNTrans_Done", QStringLiteral("Close"), QString(),
                                [] { CloseDragTranslatePanel(); }));
  rows->addLayout(bottom);
  Show();
  FitPanel();
}

void TDragTranslatePanel::Show() {
  const TDragTranslatePanelState& d = g.UiState.DragTranslate;
  const int mode = static_cast<int>(d.Mode) - 1;
  if (mode >= 0 && mode < 3) ShowChecked(modes_[mode], true);
  for (int i = 0; i < 6; ++i) box_[i]->setText(QString::fromStdString(d.Box[i]));
  for (int i = 0; i < 3; ++i) {
    offset_[i]->setText(QString::fromStdString(d.Offset[i]));
    ShowChecked(dirs_[i], d.MoveDir[i]);
  }
  const int axis = static_cast<int>(d.RotAxis) - 1;
  if (axis >= 0 && axis < 4) ShowChecked(axes_[axis], true);
  undo_->setEnabled(g.UiState.Undo.DragTranslate);
}

}  // namespace vx
