// The View menu's commands, which the side tool bar, the top tool bar (in 2D) and the view's
// context menu repeat.

#include "app/commands/view_commands.h"

#include "app/commands/command_rows.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/trackball.h"
#include "display/view_input.h"
#include "display/view_orientation.h"
#include "elements/view_transitions.h"
#include "model/constants.h"
#include "model/drawing2d.h"
#include "tools/section_tool.h"

namespace vx {

namespace {

// In 2D with a drawing the coordinates readout starts empty again.
void Reset2DReadout(TCommandContext& c) {
  if (c.Is3DMode() || !c.Scene.Data2DLoaded) return;
  c.Window.SetStatusPanel(0, "x: ");
  c.Window.SetStatusPanel(1, "y: ");
  c.Redraw();
}

}  // namespace

void ZoomWindowCommand(TCommandContext& c) {
  if (g.Display.FullScreenActive) return;
  StopAutoRotation();
  ResetInteractionModes();
  if (g.Input.ZoomInMode != TZoomInMode::Off) {
    CancelZoomInMode();
  } else {
    g.Input.ZoomInMode = TZoomInMode::Armed;
    c.Window.SetViewCursor(kCursorPanelZoomWindow);
  }
}

void ZoomOutCommand(TCommandContext& c) {
  if (g.Display.FullScreenActive) return;
  TSavedView v;
  CaptureViewState(v);
  v.Zoom = ZoomedOutFactor(g.Display.ViewState, g.Display.Viewport, g.Display.AspectRatio) *
           g.Display.ViewState.HalfSize;
  RestoreView(v);
  Reset2DReadout(c);
}

void ZoomFitCommand(TCommandContext& c) {
  if (c.Is3DMode()) {
    GotoStandardView(true, true, g.Display.ViewState.Rotation);
    return;
  }
  if (!c.Scene.Drawing2D) return;
  ResetInteractionModes();
  StorePreviousView();
  TVector3 lo, hi;
  c.Scene.Drawing2D->GetBounds2D(lo, hi);
  SetCamera2DBox(lo, hi);
  Reset2DReadout(c);
  FitToScreen();
}

void PreviousViewCommand(TCommandContext& c) {
  RestoreView(g.Display.PreviousView);
  Reset2DReadout(c);
}

void LoadViewCommand(TCommandContext& c) {
  RestoreView(g.Display.SavedView);
  Reset2DReadout(c);
}

void SaveViewCommand(TCommandContext& c) {
  StoreSavedView();
  c.UiState.Enabled.Set(TCommandId::LoadView, true);
}

void StandardViewCommand(TCommandContext&, const TMatrix4& rotation) {
  GotoStandardView(true, true, rotation);
}

void AlignViewCommand(TCommandContext&) {
  GotoStandardView(false, true, NearestAxisView(g.Display.ViewState.Rotation));
}

void RotateViewCommand(TCommandContext& c, int axis, float angle) {
  GotoStandardView(false, true, TurnedAboutScreenAxis(g.Display.ViewState.Rotation, axis, angle));
  if (c.UiState.ViewChecks.RotateScreenCenter && c.Is3DMode()) {
    if (UpdateRotationCentre()) g.Display.ViewState.RotateAboutCentre = 1;
  }
}

std::vector<TCommandDef> ViewCommandRows() {
  using namespace rows;
  return {
      {Id::Section,
       "Section",
       {{"MM_View_Section", P::MenuItem, -1, Is3D}, {"TBTop_Section", P::TopButton, 22, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.SectionShown),
       [](TCommandContext&) { ToggleSectionCommand(); }},
      {Id::FullScreen,
       "Full Screen",
       {{"MM_View_Fullscreen", P::MenuItem}, {"TBTop_Fullscreen", P::TopButton, 17}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { c.Window.FullScreen(); }},
      {Id::ZoomWindow,
       "Zoom Window",
       {{"MM_View_ZoomIn", P::MenuItem},
        {"TBTop_ZoomIn", P::TopButton, 34, Is2D},
        {"TBSide_ZoomIn", P::SideButton, 34}},
       K::Check,
       VX_CHECK(p.Input.ZoomInMode != TZoomInMode::Off),
       ZoomWindowCommand,
       "F2"},
      {Id::ZoomOut,
       "Zoom Out",
       {{"MM_View_ZoomOut", P::MenuItem},
        {"TBTop_ZoomOut", P::TopButton, 11, Is2D},
        {"TBSide_ZoomOut", P::SideButton, 11}},
       K::Plain,
       nullptr,
       ZoomOutCommand,
       "F3"},
      {Id::FitToScreen,
       "Fit to Screen",
       {{"MM_View_ZoomFit", P::MenuItem},
        {"TBTop_FitScreen", P::TopButton, 12, Is2D},
        {"TBSide_FitScreen", P::SideButton, 12}},
       K::Plain,
       nullptr,
       ZoomFitCommand,
       "F4"},
      {Id::PreviousView,
       "Previous View",
       {{"MM_View_PrevView", P::MenuItem},
        {"TBTop_PrevView", P::TopButton, 36, Is2D},
        {"TBSide_PrevView", P::SideButton, 36}},
       K::Plain,
       nullptr,
       PreviousViewCommand,
       "F5",
       0,
       VX_CHECK(p.UiState.ViewChecks.PrevViewEnabled)},
      {Id::LoadView,
       "Load View",
       {{"MM_View_LoadView", P::MenuItem}, {"TBSide_LoadView", P::SideButton, 21}},
       K::Plain,
       nullptr,
       LoadViewCommand,
       "F9",
       0,
       VX_CHECK(p.UiState.ViewChecks.LoadViewEnabled)},
      {Id::SaveView,
       "Save View",
       {{"MM_View_SaveView", P::MenuItem}, {"TBSide_SaveView", P::SideButton, 64}},
       K::Plain,
       nullptr,
       SaveViewCommand,
       "F10"},
      {Id::ViewFront,
       "Front",
       {{"MM_View_Front", P::MenuItem, -1, Is3D}, {"TBSide_FrontView", P::SideButton, 23}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrixFront); }},
      {Id::ViewBack,
       "Back",
       {{"MM_View_Back", P::MenuItem, -1, Is3D}, {"TBSide_BackView", P::SideButton, 24}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrixBack); }},
      {Id::ViewLeft,
       "Left",
       {{"MM_View_Left", P::MenuItem, -1, Is3D}, {"TBSide_LeftView", P::SideButton, 25}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrixLeft); }},
      {Id::ViewRight,
       "Right",
       {{"MM_View_Right", P::MenuItem, -1, Is3D}, {"TBSide_RightView", P::SideButton, 26}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrixRight); }},
      {Id::ViewTop,
       "Top",
       {{"MM_View_Top", P::MenuItem, -1, Is3D}, {"TBSide_TopView", P::SideButton, 27}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrixTop); }},
      {Id::ViewBottom,
       "Bottom",
       {{"MM_View_Bottom", P::MenuItem, -1, Is3D}, {"TBSide_BottomView", P::SideButton, 28}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrixBottom); }},
      {Id::View3D,
       "3D View",
       {{"MM_View_3D", P::MenuItem, -1, Is3D}, {"TBSide_3DView", P::SideButton, 35}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { StandardViewCommand(c, ViewMatrix3D); }},
      {Id::AlignView,
       "Align View",
       {{"MM_View_AlignView", P::MenuItem, -1, Is3D}, {"TBSide_AlignView", P::SideButton, 29}},
       K::Plain,
       nullptr,
       AlignViewCommand},
      {Id::RotateHorizontal180,
       "Rotate horizontal 180",
       {{"MM_View_RotViewHor180", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotHor180", P::SideButton, 30}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { RotateViewCommand(c, 0, 180); }},
      {Id::RotateVertical180,
       "Rotate vertical 180",
       {{"MM_View_RotViewVert180", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotVert180", P::SideButton, 31}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { RotateViewCommand(c, 1, 180); }},
      {Id::RotateNormal180,
       "Rotate normal 180",
       {{"MM_View_RotViewNorm180", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotNorm180", P::SideButton, 32}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { RotateViewCommand(c, 2, 180); }},
      {Id::RotateNormal90,
       "Rotate normal 90",
       {{"MM_View_RotViewNorm90", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotNorm90", P::SideButton, 33}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { RotateViewCommand(c, 2, 90); }},
  };
}

TMenuDef ViewMenu() {
  using namespace rows;
  return {"MM_View",
          "&View",
          {Item(Id::Section),
           Separator("MM_View_N3", Is3D),
           Item(Id::FullScreen),
           Item(Id::ZoomWindow),
           Item(Id::ZoomOut),
           Item(Id::FitToScreen),
           Item(Id::PreviousView),
           Item(Id::LoadView),
           Item(Id::SaveView),
           Separator("MM_View_N2"),
           Item(Id::ViewFront),
           Item(Id::ViewBack),
           Item(Id::ViewLeft),
           Item(Id::ViewRight),
           Item(Id::ViewTop),
           Item(Id::ViewBottom),
           Item(Id::View3D),
           Item(Id::AlignView),
           Separator("MM_View_N4", Is3D),
           Item(Id::RotateHorizontal180),
           Item(Id::RotateVertical180),
           Item(Id::RotateNormal180),
           Item(Id::RotateNormal90)}};
}

}  // namespace vx
