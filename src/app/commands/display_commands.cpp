// The Display menu's commands and the tool buttons that repeat them.

#include "app/commands/display_commands.h"

#include "app/commands/command_rows.h"
#include "app/dialogs/change_angle_box.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/trackball.h"
#include "elements/view_transitions.h"
#include "model/dialog_answers.h"
#include "model/geometry.h"
#include "model/hooks.h"
#include "model/scene_files.h"

namespace vx {

int CountExplodedShells() {
  const TDisplayChecks& d = g.UiState.Display;
  if (d.Annotations || !d.Explode) return 0;
  int n = 0;
  ForEachFile([&](int, const TFileSet& f) {
    for (int s = 1; s <= f.ShellCount && s < static_cast<int>(f.Shells.size()); ++s)
      n += f.Shells[static_cast<size_t>(s)].HasTransform ? 1 : 0;
  });
  return n;
}

void ToggleRotateScreenCentre(TCommandContext& c) {
  TViewChecks& v = c.UiState.ViewChecks;
  TCamera& cam = g.Display.ViewState;
  if (!v.RotateScreenCenter && c.Is3DMode()) {
    if (UpdateRotationCentre()) cam.RotateAboutCentre = 1;
  } else if (cam.RotateAboutCentre) {
    // The view stays where it is: the centre goes into the pan.
    const TVector3 d{-cam.RotationCentre.X - cam.ModelOffset.X,
                     -cam.RotationCentre.Y - cam.ModelOffset.Y,
                     -cam.RotationCentre.Z - cam.ModelOffset.Z};
    TVector3 turned;
    VectorTransform(d, cam.Rotation, turned);
    cam.Pan.X = turned.X;
    cam.Pan.Y = turned.Y;
  }
  v.RotateScreenCenter = !v.RotateScreenCenter;
  c.Redraw();
}

void SetPerspectiveView(TCommandContext& c, bool on) {
  TViewChecks& v = c.UiState.ViewChecks;
  TCamera& cam = g.Display.ViewState;
  v.PerspectiveView = on;
  if (on) {
    cam.EyeDistance = VectorLength(TVector3{
        cam.BoxMax.X - cam.BoxMin.X, cam.BoxMax.Y - cam.BoxMin.Y, cam.BoxMax.Z - cam.BoxMin.Z});
    c.State.RotScreenCenterMemory = v.RotateScreenCenter;
    v.RotateScreenCenter = false;
  } else {
    v.RotateScreenCenter = c.State.RotScreenCenterMemory;
    cam.RotateAboutCentre = 0;
  }
  c.UiState.Enabled.Set(TCommandId::RotateScreenCenter, !on);
}

void TogglePerspectiveCommand(TCommandContext& c) {
  c.UiState.Enabled.Set(TCommandId::LoadView, false);
  c.UiState.ViewChecks.LoadViewEnabled = c.UiState.ViewChecks.PrevViewEnabled = false;
  g.Display.PreviousView.Valid = g.Display.SavedView.Valid = 0;
  SetPerspectiveView(c, !c.UiState.ViewChecks.PerspectiveView);
  c.Window.RefreshRenderState();
  GotoStandardView(true, false, g.Display.ViewState.Rotation);
  c.Redraw();
}

void SetRenderMode(TCommandContext& c, uint8_t mode) {
  c.UiState.Display.RenderMode = mode;
  if (g.Settings.ResetLokalShadeMode) {
    ForEachFile([](int, TFileSet& f) {
      for (int s = 1; s <= f.ShellCount && s < static_cast<int>(f.Shells.size()); ++s)
        f.Shells[static_cast<size_t>(s)].RenderMode = -1;
    });
  }
  c.Redraw();
}

void SetFastMove(TCommandContext& c, TFastMoveMode mode) {
  c.UiState.Display.FastMove = mode;
  g.Display.FastMoveActive = mode == TFastMoveMode::On;
}

void SetBackFaces(TCommandContext& c, TBackFaceChoice choice) {
  c.UiState.Display.BackFaces = choice;
  c.Redraw();
}

void ToggleDisplayCheck(TCommandContext& c, bool TDisplayChecks::*check) {
  TDisplayChecks& d = c.UiState.Display;
  d.*check = !(d.*check);
  c.Redraw();
}

void ToggleAnnotationsDisplay(TCommandContext& c) {
  TDisplayChecks& d = c.UiState.Display;
  if (!d.Annotations && d.Explode) {
    if (CountExplodedShells() > 0)
      MessageDlgDontShowAgain("To show Annotations the Explosion will be collapsed.",
                              TMsgDlgType::Information, mbOK, 0, "Dlg_DisplayAnnotations");
    d.Explode = false;
    c.UiState.ToggleButtons.ExplodeDown = false;
  }
  d.Annotations = !d.Annotations;
  c.UiState.ToggleButtons.AnnotationsDown = d.Annotations;
  c.Redraw();
}

void ToggleExplodeDisplay(TCommandContext& c) {
  TDisplayChecks& d = c.UiState.Display;
  if (!d.Explode && d.Annotations) {
    if (!c.Scene.Annotations.empty())
      MessageDlgDontShowAgain("To show Explosions the Annotations will be turned off.",
                              TMsgDlgType::Information, mbOK, 0, "Dlg_DisplayExplode");
    d.Annotations = false;
    c.UiState.ToggleButtons.AnnotationsDown = false;
  }
  if (!d.Explode) {
    d.Explode = true;
    c.UiState.ToggleButtons.ExplodeDown = true;
    c.Sync();
    AnimateExplosion(true);
  } else {
    AnimateExplosion(false);
    d.Explode = false;
    c.UiState.ToggleButtons.ExplodeDown = false;
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  c.Window.RefreshRenderState();
}

void ToggleSmoothDisplay(TCommandContext& c) {
  c.UiState.Display.Smooth = !c.UiState.Display.Smooth;
  // A running rotation picks up the new display at once.
  c.Window.RestartRunningRotation();
  c.Redraw();
}

void RecalcSmoothingCommand(TCommandContext& c) {
  StopAutoRotation();
  CancelZoomInMode();
  ChangeSmoothAngle(c.Window.DialogParent());
}

namespace {

// When a command is ticked.
template <uint8_t kMode>
bool RenderModeIs(const TProgramState& p) {
  return p.UiState.Display.RenderMode == kMode;
}
template <TFastMoveMode kMode>
bool FastMoveIs(const TProgramState& p) {
  return p.UiState.Display.FastMove == kMode;
}
template <TBackFaceChoice kChoice>
bool BackFacesAre(const TProgramState& p) {
  return p.UiState.Display.BackFaces == kChoice;
}

}  // namespace

std::vector<TCommandDef> DisplayCommandRows() {
  using namespace rows;
  return {
      {Id::RotateScreenCenter,
       "Rotate about Screen Center",
       {{"MM_Displ_RotateScreenCenter", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.ViewChecks.RotateScreenCenter),
       ToggleRotateScreenCentre},
      {Id::Perspective,
       "Perspective View",
       {{"MM_Displ_PerspectiveView", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.ViewChecks.PerspectiveView),
       TogglePerspectiveCommand},
      {Id::Shade,
       "Shade",
       {{"MM_Displ_Shade", P::MenuItem, -1, Is3D}, {"TBSide_Shade", P::SideButton, 55}},
       K::Radio,
       RenderModeIs<kModeShaded>,
       [](TCommandContext& c) { SetRenderMode(c, kModeShaded); },
       "",
       1},
      {Id::ShadeWithEdges,
       "Shade with Edges",
       {{"MM_Displ_ShadeWithEdges", P::MenuItem, -1, Is3D},
        {"TBSide_ShadeWithEdges", P::SideButton, 57}},
       K::Radio,
       RenderModeIs<kModeShadedEdges>,
       [](TCommandContext& c) { SetRenderMode(c, kModeShadedEdges); },
       "",
       1},
      {Id::ShadeWithTriangles,
       "Shade with Triangles",
       {{"MM_Displ_ShadeWithTriangles", P::MenuItem, -1, Is3D},
        {"TBSide_ShadeWithTriangles", P::SideButton, 9}},
       K::Radio,
       RenderModeIs<kModeShadedTriangles>,
       [](TCommandContext& c) { SetRenderMode(c, kModeShadedTriangles); },
       "",
       1},
      {Id::HiddenLine,
       "Hidden Line",
       {{"MM_Displ_HiddenLine", P::MenuItem, -1, Is3D}, {"TBSide_HiddenLine", P::SideButton, 20}},
       K::Radio,
       RenderModeIs<kModeHiddenLine>,
       [](TCommandContext& c) { SetRenderMode(c, kModeHiddenLine); },
       "",
       1},
      {Id::HiddenLineBW,
       "Hidden Line black/white",
       {{"MM_Displ_HiddenLineBW", P::MenuItem, -1, Is3D}},
       K::Radio,
       RenderModeIs<kModeHiddenLineBW>,
       [](TCommandContext& c) { SetRenderMode(c, kModeHiddenLineBW); },
       "",
       1},
      {Id::WireFrame,
       "Wire Frame",
       {{"MM_Displ_WireFrame", P::MenuItem, -1, Is3D}, {"TBSide_WireFrame", P::SideButton, 63}},
       K::Radio,
       RenderModeIs<kModeWireFrame>,
       [](TCommandContext& c) { SetRenderMode(c, kModeWireFrame); },
       "",
       1},
      {Id::Triangles,
       "Triangles",
       {{"MM_Displ_Triangles", P::MenuItem, -1, Is3D}},
       K::Radio,
       RenderModeIs<kModeTriangles>,
       [](TCommandContext& c) { SetRenderMode(c, kModeTriangles); },
       "",
       1},
      {Id::Points,
       "Points",
       {{"MM_Displ_Points", P::MenuItem, -1, Is3D}},
       K::Radio,
       RenderModeIs<kModePoints>,
       [](TCommandContext& c) { SetRenderMode(c, kModePoints); },
       "",
       1},
      {Id::FastMoveOn,
       "On",
       {{"MM_Disp_FastMoveOn", P::MenuItem}},
       K::Radio,
       FastMoveIs<TFastMoveMode::On>,
       [](TCommandContext& c) { SetFastMove(c, TFastMoveMode::On); },
       "",
       2},
      {Id::FastMoveOff,
       "Off",
       {{"MM_Disp_FastMoveOff", P::MenuItem}},
       K::Radio,
       FastMoveIs<TFastMoveMode::Off>,
       [](TCommandContext& c) { SetFastMove(c, TFastMoveMode::Off); },
       "",
       2},
      {Id::FastMoveAuto,
       "Automatic",
       {{"MM_Disp_FastMoveAuto", P::MenuItem}},
       K::Radio,
       FastMoveIs<TFastMoveMode::Auto>,
       [](TCommandContext& c) { SetFastMove(c, TFastMoveMode::Auto); },
       "",
       2},
      {Id::BackfacesSameColor,
       "Same Color",
       {{"MM_Disp_BackfacesSameColor", P::MenuItem},
        {"TBTop_BackfacesSame", P::TopButton, 40, Editor3D, "Back Faces same Color"}},
       K::Radio,
       BackFacesAre<TBackFaceChoice::SameColor>,
       [](TCommandContext& c) { SetBackFaces(c, TBackFaceChoice::SameColor); },
       "",
       3},
      {Id::BackfacesBackColor,
       "Back Face Color",
       {{"MM_Disp_BackfacesBackColor", P::MenuItem},
        {"TBTop_BackfacesRed", P::TopButton, 14, Editor3D, "Back Faces red"}},
       K::Radio,
       BackFacesAre<TBackFaceChoice::BackColor>,
       [](TCommandContext& c) { SetBackFaces(c, TBackFaceChoice::BackColor); },
       "",
       3},
      {Id::BackfacesNone,
       "None",
       {{"MM_Disp_BackfacesNone", P::MenuItem},
        {"TBTop_BackfacesNone", P::TopButton, 15, Editor3D, "No Back Faces"}},
       K::Radio,
       BackFacesAre<TBackFaceChoice::None>,
       [](TCommandContext& c) { SetBackFaces(c, TBackFaceChoice::None); },
       "",
       3},
      {Id::ShowBadEdges,
       "Show bad Edges",
       {{"MM_Displ_BadEdges", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.BadEdges),
       [](TCommandContext& c) { ToggleDisplayCheck(c, &TDisplayChecks::BadEdges); }},
      {Id::ShowCS0,
       "Show absolute Coordinate System",
       {{"MM_Displ_CS0", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.CS0),
       [](TCommandContext& c) { ToggleDisplayCheck(c, &TDisplayChecks::CS0); }},
      {Id::ShowOrientation,
       "Show Orientation",
       {{"MM_Displ_Orientation", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.Orientation),
       [](TCommandContext& c) { ToggleDisplayCheck(c, &TDisplayChecks::Orientation); }},
      {Id::ShowAnnotations,
       "Show Annotations",
       {{"MM_Displ_Annotations", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.Annotations),
       ToggleAnnotationsDisplay},
      {Id::ShowAnnotationsButton,
       "Show Annotations",
       {{"TBTop_ShowAnnotations", P::TopButton, 16, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.ToggleButtons.AnnotationsDown),
       ToggleAnnotationsDisplay},
      {Id::Transparency,
       "Transparency",
       {{"MM_Displ_Transparency", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.Transparency),
       [](TCommandContext& c) { ToggleDisplayCheck(c, &TDisplayChecks::Transparency); }},
      {Id::ShowExplode,
       "Show Explosion",
       {{"MM_Displ_Explode", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.Explode),
       ToggleExplodeDisplay},
      {Id::ShowExplodeButton,
       "Show Explosion",
       {{"TBTop_ShowExplode", P::TopButton, 41, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.ToggleButtons.ExplodeDown),
       ToggleExplodeDisplay},
      {Id::SmoothDisplay,
       "Smooth Display",
       {{"MM_Displ_Smooth", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Display.Smooth),
       ToggleSmoothDisplay},
      {Id::CalcSmoothing,
       "Calculate Smoothing...",
       {{"MM_Disp_CalcSmoothing", P::MenuItem, -1, Is3D}},
       K::Plain,
       nullptr,
       RecalcSmoothingCommand},
      {Id::BlackWhiteLines,
       "Black and White Lines",
       {{"MM_Displ_BlackWhite", P::MenuItem, -1, Is2D}, {"TBTop_BWLines", P::TopButton, 7, Is2D}},
       K::Check,
       VX_CHECK(p.UiState.Display.BlackWhite),
       [](TCommandContext& c) { ToggleDisplayCheck(c, &TDisplayChecks::BlackWhite); }},
  };
}

TMenuDef DisplayMenu() {
  using namespace rows;
  return {"MM_Disp",
          "&Display",
          {Item(Id::RotateScreenCenter),
           Item(Id::Perspective),
           Separator("MM_Displ_N0", Is3D),
           Item(Id::Shade),
           Item(Id::ShadeWithEdges),
           Item(Id::ShadeWithTriangles),
           Item(Id::HiddenLine),
           Item(Id::HiddenLineBW),
           Item(Id::WireFrame),
           Item(Id::Triangles),
           Item(Id::Points),
           Separator("MM_Displ_N1", Is3D),
           Submenu("MM_Disp_FastMove", "Fast Move",
                   {Id::FastMoveOn, Id::FastMoveOff, Id::FastMoveAuto}, Is3D),
           Submenu("MM_Disp_Backfaces", "Back Faces",
                   {Id::BackfacesSameColor, Id::BackfacesBackColor, Id::BackfacesNone}, Is3D),
           Item(Id::ShowBadEdges),
           Item(Id::ShowCS0),
           Item(Id::ShowOrientation),
           Item(Id::ShowAnnotations),
           Item(Id::Transparency),
           Item(Id::ShowExplode),
           Item(Id::SmoothDisplay),
           Item(Id::CalcSmoothing),
           Item(Id::BlackWhiteLines)}};
}

}  // namespace vx
