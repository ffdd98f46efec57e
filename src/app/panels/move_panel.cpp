#include "app/panels/move_panel.h"

#include "app/caption_panel.h"
#include "model/globals.h"
#include "tools/transform_panels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vx {

TMovePanel::TMovePanel(TCaptionPanel* panel) : TToolPanel(panel) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  const char* const names[3] = {"Move_x_Edit", "Move_y_Edit", "Move_z_Edit"};
  const char* const labels[3] = {"x:", "y:", "z:"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(NamedLabel(this, "", QString::fromLatin1(labels[i])), i, 0);
    fields_[i] =
        NumberField(this, names[i], &g.UiState.Transform.Move[i], [i] { MoveFieldEntered(i); });
    fields_[i]->setFixedWidth(90);
    grid->addWidget(fields_[i], i, 1);
  }
  grid->addWidget(NamedButton(this, "MoveMoveButton", QStringLiteral("Move"),
                              QStringLiteral("Move Shell(s)"), [] { ApplyMoveFromPanel(); }),
                  0, 2);
  copy_ = NamedCheck(this, "Move_CreateCopy", QStringLiteral("Create Copy"),
                     [](bool on) { g.UiState.Transform.MoveCreateCopy = on; });
  grid->addWidget(copy_, 3, 0, 1, 3);
  undo_ = UndoButton(this, "MoveBitBtnUndo", QStringLiteral("Undo last Movement"));
  grid->addWidget(undo_, 1, 2);
  grid->addWidget(NamedButton(this, "MoveDoneButton", QStringLiteral("Close"), QString(),
                              [] { CloseMovePanel(); }),
                  2, 2);
  Show();
  FitPanel();
}

void TMovePanel::Show() {
  const TTransformPanelState& t = g.UiState.Transform;
  for (int i = 0; i < 3; ++i) ShowText(fields_[i], t.Move[i]);
  ShowChecked(copy_, t.MoveCreateCopy);
  undo_->setEnabled(g.UiState.Undo.Move);
}

}  // namespace vx
