#include "app/panels/rotate_panel.h"

#include "app/caption_panel.h"
#include "model/globals.h"
#include "tools/transform_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vx {

QStringList CentreItems() {
  return {QStringLiteral("Center "), QStringLiteral("Origin"), QStringLiteral("Minimum"),
          QStringLiteral("Maximum")};
}

TRotatePanel::TRotatePanel(TCaptionPanel* panel) : TToolPanel(panel) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  TTransformPanelState& t = g.UiState.Transform;
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Rotation Center")), 0, 0);
  centre_ = NamedCombo(this, "RotAroundCbox", CentreItems(),
                       [](int i) { g.UiState.Transform.RotCentre = i; });
  grid->addWidget(centre_, 0, 1);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Rotation Axis")), 1, 0);
  axis_ = NamedCombo(this, "RotAxisCbox",
                     {QStringLiteral("X-Axis"), QStringLiteral("Y-Axis"), QStringLiteral("Z-Axis")},
                     [](int i) { g.UiState.Transform.RotAxis = i; });
  grid->addWidget(axis_, 1, 1);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Angle:")), 2, 0);
  angle_ = NumberField(this, "RotAngle_Edit", &t.RotAngle, [] { ApplyRotateFromPanel(); });
  grid->addWidget(angle_, 2, 1);
  copy_ = NamedCheck(this, "Rot_CreateCopy", QStringLiteral("Create Copy"),
                     [](bool on) { g.UiState.Transform.RotCreateCopy = on; });
  grid->addWidget(copy_, 3, 0, 1, 2);
  grid->addWidget(NamedButton(this, "RotRotateButton", QStringLiteral("Rotate"),
                              QStringLiteral("Rotate Shell(s)"), [] { ApplyRotateFromPanel(); }),
                  0, 2);
  undo_ = UndoButton(this, "RoTBitBtnUndo", QStringLiteral("Undo last Movement"));
  grid->addWidget(undo_, 1, 2);
  grid->addWidget(NamedButton(this, "RotDoneButton", QStringLiteral("Close"), QString(),
                              [] { CloseRotatePanel(); }),
                  2, 2);
  Show();
  FitPanel();
}

void TRotatePanel::Show() {
  const TTransformPanelState& t = g.UiState.Transform;
  ShowIndex(centre_, t.RotCentre);
  ShowIndex(axis_, t.RotAxis);
  ShowText(angle_, t.RotAngle);
  ShowChecked(copy_, t.RotCreateCopy);
  undo_->setEnabled(g.UiState.Undo.Rotate);
}

}  // namespace vx
