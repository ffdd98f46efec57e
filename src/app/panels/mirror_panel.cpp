#include "app/panels/mirror_panel.h"

#include "app/caption_panel.h"
#include "app/panels/rotate_panel.h"
#include "model/globals.h"
#include "tools/transform_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vx {

TMirrorPanel::TMirrorPanel(TCaptionPanel* panel) : TToolPanel(panel) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Mirror Center")), 0, 0);
  centre_ = NamedCombo(this, "MirrorAroundCbox", CentreItems(), [](int i) {
    g.UiState.Transform.MirrorCentre = i;
    UpdateMirrorCentre();
  });
  grid->addWidget(centre_, 0, 1);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Mirror Plane:")), 1, 0);
  plane_ = NamedCombo(
      this, "MirrorPlaneCBox",
      {QStringLiteral("XY Plane"), QStringLiteral("XZ Plane"), QStringLiteral("YZ Plane")},
      [](int i) {
        g.UiState.Transform.MirrorPlane = i;
        UpdateMirrorCentre();
      });
  grid->addWidget(plane_, 1, 1);
  copy_ = NamedCheck(this, "Mirror_CreateCopy", QStringLiteral("Create Copy"),
                     [](bool on) { g.UiState.Transform.MirrorCreateCopy = on; });
  grid->addWidget(copy_, 2, 0, 1, 2);
  grid->addWidget(NamedButton(this, "MirrorMirror", QStringLiteral("Mirror"),
                              QStringLiteral("Mirror Shell(s)"), [] { ApplyMirrorFromPanel(); }),
                  0, 2);
  undo_ = UndoButton(this, "MirrorBitBtnUndo", QStringLiteral("Undo last Movement"));
  grid->addWidget(undo_, 1, 2);
  grid->addWidget(NamedButton(this, "MirrorDone", QStringLiteral("Close"), QString(),
                              [] { CloseMirrorPanel(); }),
                  2, 2);
  Show();
  FitPanel();
}

void TMirrorPanel::Show() {
  const TTransformPanelState& t = g.UiState.Transform;
  ShowIndex(centre_, t.MirrorCentre);
  ShowIndex(plane_, t.MirrorPlane);
  ShowChecked(copy_, t.MirrorCreateCopy);
  undo_->setEnabled(g.UiState.Undo.Mirror);
}

}  // namespace vx
