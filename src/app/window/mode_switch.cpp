// The viewer's reduced commands and the switch between the 3D and the 2D mode.

#include "app/explorer_drop.h"
#include "app/main_window.h"
#include "display/camera.h"
#include "model/drawing2d.h"
#include "model/services.h"

#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

namespace vx {

void TglRender::SetViewerModeCommands() {
  ApplyTopButtonWidth(35);
  SetViewerModeEnables(g.UiState);
  if (drop_) drop_->SetEnabled(false);
  SyncControls();
}

void TglRender::Switch2D3D(bool to_3d, bool fit) {
  const bool was_3d = Is3DMode();
  g.Display.PreviousView.Valid = 0;
  g.UiState.ViewChecks.PrevViewEnabled = false;
  CallService(Services().FillViewCombo, -1);
  g.Display.SavedView.Valid = 0;
  g.UiState.ViewChecks.LoadViewEnabled = false;
  g.UiState.Enabled.Set(TCommandId::LoadView, false);
  if (!to_3d) {
    if (was_3d) StoreStandardView(0);
    g.Pick.Modes.Move2DMode = false;
    g.UiState.ViewChecks.Mode2D = true;
    if (was_3d) {
      if (g.UiState.SectionShown) CallService(Services().SectionOff);
      g.UiState.SectionShown = false;
      panels_.Light->hide();
      panels_.Background2D->show();
      panels_.Pages->setCurrentWidget(panels_.Panel2D);
      g.UiState.RightPanelMode = kRightPanel2D;
      panels_.ListFunctions->hide();
      panels_.Buttons2D->show();
    }
    TVector3 lo{-5, -5, -5}, hi{5, 5, 5};
    if (g.Scene.Drawing2D) g.Scene.Drawing2D->GetBounds2D(lo, hi);
    SyncControls();
    SetCurrentRenderState();
    SetCamera2DBox(lo, hi);
    RestoreStandardView(1);
    if (fit || g.UiState.Fit2DOnSwitch) FitToScreen();
    g.UiState.Fit2DOnSwitch = false;
    panels_.StatusBarPanels[0]->setText(QStringLiteral("x: "));
    panels_.StatusBarPanels[1]->setText(QStringLiteral("y: "));
    UpdateStatusBar(0, 0, 0);
    EnableToolCommands(CommandContext(), g.Scene.Data2DLoaded);
  } else {
    g.UiState.ViewChecks.Mode2D = false;
    if (!was_3d) {
      StoreStandardView(1);
      panels_.Background2D->hide();
      panels_.Light->show();
    }
    if (g.UiState.RightPanelMode != kRightPanelElementList) {
      panels_.Pages->setCurrentWidget(panels_.ShellPanel);
      g.UiState.RightPanelMode = kRightPanelElementList;
      panels_.ListFunctions->show();
      panels_.Buttons2D->hide();
    }
    SyncControls();
    CallService(Services().ZoomToFit);
    RestoreStandardView(0);
    if (fit) FitToScreen();
    EnableToolCommands(CommandContext(), g.Scene.Data3DLoaded);
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  panels_.Right->update();
  CalcStatusBar();
  StatusBarText("");
  UpdateToolToggleButtons(CommandContext());
  RedrawView();
}

}  // namespace vx
