#include "app/panels/explode_panel.h"

#include "app/caption_panel.h"
#include "model/globals.h"
#include "tools/explode_tool.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

TExplodePanel::TExplodePanel(TCaptionPanel* panel) : TToolPanel(panel) {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* mode_row = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  const char* const names[5] = {"Explode_SB1", "Explode_SB2", "Explode_SB3", "Explode_SB4",
                                "Explode_SB5"};
  const char* const hints[5] = {"Move Parts", "Rotate Parts", "Copy Position from another Parts",
                                "Reset Position", "Don't Move/Rotate Parts"};
  void (*const calls[5])() = {SetExplodeModeMove, SetExplodeModeRotate, SetExplodeModeCopyPosition,
                              SetExplodeModeResetPosition, SetExplodeModeNone};
  for (int i = 0; i < 5; ++i) {
    modes_[i] = NamedSpeedButton(this, group, names[i], QString(), QString::fromLatin1(hints[i]),
                                 [call = calls[i]] { call(); });
    mode_row->addWidget(modes_[i]);
  }
  mode_row->addStretch(1);
  rows->addLayout(mode_row);

  auto* sel_box = new QGroupBox(QStringLiteral("Selection Mode"), this);
  auto* sel_row = new QHBoxLayout(sel_box);
  selection_[0] = NamedRadio(sel_box, "Explode_SelectionMode_RB1", QStringLiteral("Mouse"), [] {
    g.UiState.Explode.SelectionMode = TExplodeSelection::Mouse;
    ExplodeSelectionModeChanged();
  });
  selection_[0]->setToolTip(QStringLiteral("Transform the Picked Part"));
  selection_[1] =
      NamedRadio(sel_box, "Explode_SelectionMode_RB2", QStringLiteral("Element List"), [] {
        g.UiState.Explode.SelectionMode = TExplodeSelection::ElementList;
        ExplodeSelectionModeChanged();
      });
  selection_[1]->setToolTip(QStringLiteral("Transform the Elements selected in the Element List"));
  sel_row->addWidget(selection_[0]);
  sel_row->addWidget(selection_[1]);
  rows->addWidget(sel_box);

  auto* dir_box = new QGroupBox(QStringLiteral("Allow move Direction"), this);
  auto* dir_row = new QHBoxLayout(dir_box);
  const char* const dir_names[3] = {"Explode_MoveDir_CB1", "Explode_MoveDir_CB2",
                                    "Explode_MoveDir_CB3"};
  const char* const axis_texts[3] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    dirs_[i] = NamedCheck(dir_box, dir_names[i], QString::fromLatin1(axis_texts[i]),
                          [i](bool on) { g.UiState.Explode.MoveDir[i] = on; });
    dir_row->addWidget(dirs_[i]);
  }
  rows->addWidget(dir_box);

  auto* grid = new QGridLayout;
  const char* const field_names[3] = {"Explode_Dx", "Explode_Dy", "Explode_Dz"};
  for (int i = 0; i < 3; ++i) {
    labels_[i] = NamedLabel(this, "", QString::fromLatin1(axis_texts[i]) + QLatin1Char(':'));
    grid->addWidget(labels_[i], i, 0);
    fields_[i] = NumberField(this, field_names[i], &g.UiState.Explode.Values[i],
                             [i] { ExplodeFieldEntered(i); });
    fields_[i]->setFixedWidth(90);
    grid->addWidget(fields_[i], i, 1);
  }
  apply_ = NamedButton(this, "Explode_MoveRotate", QStringLiteral("Move"), QString(),
                       [] { ApplyExplodeValues(); });
  grid->addWidget(apply_, 0, 2);
  rows->addLayout(grid);

  axis_box_ = new QGroupBox(QStringLiteral("Rotate Axis"), this);
  auto* axis_row = new QHBoxLayout(axis_box_);
  const char* const axis_captions[6] = {"Ax", "Ay", "Az", "Sx", "Sy", "Sz"};
  for (int i = 0; i < 6; ++i) {
    const QByteArray name = "Explode_RotAxis_RB" + QByteArray::number(i + 1);
    axes_[i] = NamedRadio(axis_box_, name.constData(), QString::fromLatin1(axis_captions[i]),
                          [i] { g.UiState.Explode.RotAxis = static_cast<TExplodeAxis>(i + 1); });
    axis_row->addWidget(axes_[i]);
    // The screen axes stay hidden: the model's axes are the ones offered.
    axes_[i]->setVisible(i < 3);
  }
  rows->addWidget(axis_box_);

  hint_ = NamedLabel(this, "Explode_HintLabel", QString());
  hint_->setWordWrap(true);
  rows->addWidget(hint_);
  auto* bottom = new QHBoxLayout;
  auto* ref = NamedButton(this, "Explode_Ref1", QStringLiteral("Pick Destination"),
                          QStringLiteral("Pick Element in Destination Position with left Mouse "
                                         "Button"),
                          [] { SetExplodeModeCopyPosition(); });
  bottom->addWidget(ref);
  bottom->addWidget(NamedButton(this, "Explode_ResetAll", QStringLiteral("Reset All"), QString(),
                                [] { ResetAllExplodePositions(); }));
  rows->addLayout(bottom);
  auto* last = new QHBoxLayout;
  undo_ = UndoButton(this, "ExplodeBitBtnUndo", QStringLiteral("Undo last Movement"));
  last->addWidget(undo_);
  last->addStretch(1);
  last->addWidget(NamedButton(this, "Explode_Done", QStringLiteral("Close"), QString(),
                              [] { ToggleExplodeTool(); }));
  rows->addLayout(last);
  Show();
  FitPanel();
}

void TExplodePanel::Show() {
  const TExplodePanelState& e = g.UiState.Explode;
  const int mode = static_cast<int>(e.Mode) - 1;
  if (mode >= 0 && mode < 5) ShowChecked(modes_[mode], true);
  const bool rotate = e.Mode == TExplodeMode::Rotate;
  ShowChecked(selection_[0], e.SelectionMode == TExplodeSelection::Mouse);
  ShowChecked(selection_[1], e.SelectionMode == TExplodeSelection::ElementList);
  selection_[1]->setEnabled(e.ElementListEnabled);
  for (int i = 0; i < 3; ++i) {
    ShowChecked(dirs_[i], e.MoveDir[i]);
    ShowText(fields_[i], e.Values[i]);
    const bool shown = !rotate || i == 1;
    fields_[i]->setVisible(shown);
    labels_[i]->setVisible(shown);
  }
  labels_[1]->setText(rotate ? QStringLiteral("Angle:") : QStringLiteral("y:"));
  apply_->setText(rotate ? QStringLiteral("Rotate") : QStringLiteral("Move"));
  axis_box_->setVisible(rotate);
  const int axis = static_cast<int>(e.RotAxis) - 1;
  if (axis >= 0 && axis < 6) ShowChecked(axes_[axis], true);
  hint_->setText(QString::fromStdString(e.HintLabel));
  hint_->setVisible(!e.HintLabel.empty());
  undo_->setEnabled(g.UiState.Undo.Explode);
}

}  // namespace vx
