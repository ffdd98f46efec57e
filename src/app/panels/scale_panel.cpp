#include "app/panels/scale_panel.h"

#include "app/caption_panel.h"
#include "app/panels/rotate_panel.h"
#include "model/globals.h"
#include "tools/transform_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vx {

TScalePanel::TScalePanel(TCaptionPanel* panel) : TToolPanel(panel) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Scale Center")), 0, 0);
  centre_ = NamedCombo(this, "ScaleAroundCbox", CentreItems(),
                       [](int i) { g.UiState.Transform.ScaleCentre = i; });
  grid->addWidget(centre_, 0, 1);
  grid->addWidget(NamedLabel(this, "", QStringLiteral("Scale:")), 1, 0);
  mode_ = NamedCombo(
      this, "ScaleScaleCBox",
      {QStringLiteral("inch => mm"), QStringLiteral("mm => inch"), QStringLiteral("custom")},
      [](int i) {
        g.UiState.Transform.ScaleMode = i;
        ScaleModeChanged();
      });
  grid->addWidget(mode_, 1, 1);
  const char* const names[3] = {"Scale_x_Edit", "Scale_y_Edit", "Scale_z_Edit"};
  const char* const texts[3] = {"x:", "y:", "z:"};
  for (int i = 0; i < 3; ++i) {
    labels_[i] = NamedLabel(this, "", QString::fromLatin1(texts[i]));
    grid->addWidget(labels_[i], 2 + i, 0);
    fields_[i] =
        NumberField(this, names[i], &g.UiState.Transform.Scale[i], [i] { ScaleFieldEntered(i); });
    grid->addWidget(fields_[i], 2 + i, 1);
  }
  uniform_ =
      NamedCheck(this, "Scale_CBUniform", QStringLiteral("Uniform in all Directions"), [](bool on) {
        g.UiState.Transform.ScaleUniform = on;
        ScaleUniformToggled();
      });
  grid->addWidget(uniform_, 5, 0, 1, 3);
  grid->addWidget(NamedButton(this, "ScaleScale", QStringLiteral("Scale"),
                              QStringLiteral("Scale Shell(s)"), [] { ApplyScaleFromPanel(); }),
                  0, 2);
  undo_ = UndoButton(this, "ScaleBitBtnUndo", QStringLiteral("Undo last Movement"));
  grid->addWidget(undo_, 1, 2);
  grid->addWidget(
      NamedButton(this, "ScaleDone", QStringLiteral("Close"), QString(), [] { CloseScalePanel(); }),
      2, 2);
  Show();
  FitPanel();
}

void TScalePanel::Show() {
  const TTransformPanelState& t = g.UiState.Transform;
  ShowIndex(centre_, t.ScaleCentre);
  ShowIndex(mode_, t.ScaleMode);
  // One factor for all directions: the y field alone, without the axis labels, in the first
  // row under the mode, so no empty row stands above it.
  auto* grid = static_cast<QGridLayout*>(layout());
  const int y_row = t.ScaleUniform ? 2 : 3;
  if (grid->indexOf(fields_[1]) >= 0) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(fields_[1]), &row, &column, &rows, &columns);
    if (row != y_row) {
      grid->removeWidget(labels_[1]);
      grid->removeWidget(fields_[1]);
      grid->addWidget(labels_[1], y_row, 0);
      grid->addWidget(fields_[1], y_row, 1);
    }
  }
  for (int i = 0; i < 3; ++i) {
    ShowText(fields_[i], t.Scale[i]);
    fields_[i]->setEnabled(t.ScaleFieldsEnabled);
    fields_[i]->setVisible(!t.ScaleUniform || i == 1);
    labels_[i]->setVisible(!t.ScaleUniform);
  }
  ShowChecked(uniform_, t.ScaleUniform);
  undo_->setEnabled(g.UiState.Undo.Scale);
}

}  // namespace vx
