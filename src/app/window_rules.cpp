#include "app/window_rules.h"

#include "model/geometry.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vx {

namespace {

std::string Format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

std::string FormatInt(const char* fmt, long long v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

void FillRenderState(const TRenderInputs& in, TPendingRotation& pending, TCamera& camera,
                     TRenderState& rs) {
  rs.Is3D = in.Mode3D ? 1 : 0;

  TVector3 axis;
  VectorNormalize(pending.Axis, axis);
  const TMatrix4 turn = CreateRotationMatrixDeg(axis, pending.Angle);
  TMatrix4 rotated;
  MatrixMultiply(camera.Rotation, turn, rotated);
  camera.Rotation = rotated;
  pending.Angle = 0;
  rs.Camera = camera;

  if (in.Mode3D) {
    rs.BackgroundRed = in.BackgroundRed;
    rs.BackgroundGreen = in.BackgroundGreen;
    rs.BackgroundBlue = in.BackgroundBlue;
    rs.BackgroundTop = in.BackgroundTop;
    rs.BlendBackground = in.BackgroundBlend ? 1 : 0;
  } else {
    rs.BlendBackground = 0;
    rs.BackgroundRed = rs.BackgroundGreen = rs.BackgroundBlue = 0;
    if (in.Backgr2DWhite) rs.BackgroundRed = rs.BackgroundGreen = rs.BackgroundBlue = 1;
    if (in.Backgr2DCustom) {
      rs.BackgroundRed = in.Custom2DRed;
      rs.BackgroundGreen = in.Custom2DGreen;
      rs.BackgroundBlue = in.Custom2DBlue;
    }
  }

  for (int i = 0; i < 4; ++i) rs.LightPosition[i] = in.LightPosition[i];
  rs.RenderMode = in.RenderMode;
  if (in.BackfacesSame) rs.BackfaceMode = TBackFaceChoice::SameColor;
  if (in.BackfacesBack) rs.BackfaceMode = TBackFaceChoice::BackColor;
  if (in.BackfacesNone) rs.BackfaceMode = TBackFaceChoice::None;

  rs.RotateAboutCentre = (in.RotateScreenCenter && camera.RotationCentreValid) ? 1 : 0;
  rs.Perspective = in.PerspectiveView;
  rs.ShowBadEdges = in.BadEdges;
  rs.ShowCS0 = in.CS0;
  rs.ShowOrientation = in.Orientation;
  rs.ShowAnnotations = in.Annotations;
  rs.Transparency = in.Transparency;
  rs.Smooth = in.Smooth;
  rs.HighlightBlink = in.HighlightRunning;
  rs.ExplodeShown = (in.ExplodeChecked && in.ExplodeEnabled) || in.ExplodePanelVisible;
  rs.SectionOn = in.SectionChecked;
  if (in.SectionChecked) {
    for (int i = 0; i < 4; ++i) rs.SectionPlane[i] = in.SectionPlane[i];
    rs.SectionSide = in.SectionSide;
    rs.SideMode = static_cast<TSectionSideMode>(in.SideMode);
    rs.SectionPlaneIndex = in.SectionPlaneIndex;
    rs.SectionLine = in.SectionLine;
    rs.SectionClose = in.SectionClose;
  }

  rs.ToolMode = static_cast<uint8_t>(ActiveToolCode(in.Tools));

  rs.MirrorPlane = in.MirrorPanelVisible ? static_cast<uint8_t>(in.MirrorPlaneItem + 1) : 0;
  TDragMode drag = TDragMode::None;
  if (in.DragNTransPanelVisible) {
    if (in.DragNTransMove) drag = TDragMode::Move;
    if (in.DragNTransRotate) drag = TDragMode::Rotate;
  }
  if (in.ExplodePanelVisible) {
    if (in.ExplodeMove) drag = TDragMode::Move;
    if (in.ExplodeRotate) drag = TDragMode::Rotate;
  }
  rs.DragMode = drag;
  rs.AngleAnalysisView = in.Tools.AngleAnalysis && in.AngleTabAngle;

  const bool repair = in.Tools.Repair && in.RepairTabMoveOrNew;
  const bool annotation =
      in.Tools.Annotation && ((in.DimAuto && (in.DimFilterVertex || in.DimFilterRadius)) ||
                              (in.DimRadius && in.DimOption2) || in.DimVertex);
  const bool placement = in.Tools.Placement && in.PlacePointPick;
  rs.ShowPickMarkers = (repair || annotation || placement) ? 1 : 0;

  rs.SmallLines2D = in.SmallLines2D;
  rs.BlackWhiteLines = in.BlackWhite;
  rs.RefreshOnPaint = 1;
}

void UpdateFastMoveAuto(bool auto_checked, float frames_per_second, int on, int off,
                        bool& fast_move_active) {
  if (!auto_checked || !(frames_per_second > 0)) return;
  if (frames_per_second < static_cast<float>(on)) fast_move_active = true;
  if (frames_per_second > static_cast<float>(off)) fast_move_active = false;
}

std::string StatusTrianglesText(int64_t triangles) {
  return triangles > 0 ? FormatInt("Triangles: %7lld", triangles) : "Triangles: ";
}

std::string StatusFilesText(int files) {
  return files > 0 ? FormatInt("Files: %7lld", files) : "Files: ";
}

std::string StatusResolutionText(int resolution) {
  return FormatInt("Resolution: %lld", resolution);
}

std::string StatusSelectedText(int selected) { return FormatInt("Selected: %7lld", selected); }

std::string StatusDimensionsHint(const TVector3& box_min, const TVector3& box_max) {
  auto size = [](float lo, float hi) {
    return FormatFixed(static_cast<double>(hi) - static_cast<double>(lo), 2);
  };
  return "Dimensions\r\nX: " + size(box_min.X, box_max.X) + "   Y: " + size(box_min.Y, box_max.Y) +
         "   Z: " + size(box_min.Z, box_max.Z);
}

std::string StatusCoordinateText(char axis, double v) {
  std::string head(1, axis);
  return head + (std::fabs(v) < 1000000.0 ? Format(": %7.3f", v) : Format(": %7.5g", v));
}

int HelpContextFor(const THelpInputs& in) {
  switch (in.ToolMode) {
    case kToolNone: {
      if (in.SectionChecked) return 11000;
      int ctx = 1000;
      if (in.MovePanel) ctx = 11255;
      if (in.RotPanel) ctx = 11260;
      if (in.ScalePanel) ctx = 11265;
      if (in.MirrorPanel) ctx = 11270;
      if (in.DragNTransPanel) ctx = 11275;
      return ctx;
    }
    case kToolPainter:
      return 11215;
    case kToolAnnotation:
      return 11220;
    case kToolPlacement:
      return 11225;
    case kToolRepair:
      return 11230;
    case kToolLayout:
      return 11235;
    case kToolDraftAngle:
      return 11240;
    case kToolWallThickness:
      return 11245;
    case kToolInformation:
      return 11250;
    case kToolExplode:
      return 11020;
    case kToolMode2D:
      return 10700;
    default:
      return 1000;
  }
}

int NewSceneEffectiveMask(int mask, bool mode3d) {
  if (mode3d && (mask & kNewScene3D)) mask |= kNewSceneView;
  return mask;
}

TRenderInputs RenderInputsFrom(const TProgramState& p, bool highlight_running) {
  const TUiState& ui = p.UiState;
  const TDisplayChecks& d = ui.Display;
  TRenderInputs in;
  in.Mode3D = !ui.ViewChecks.Mode2D;
  in.BackgroundRed = p.Display.BackgroundRed;
  in.BackgroundGreen = p.Display.BackgroundGreen;
  in.BackgroundBlue = p.Display.BackgroundBlue;
  in.BackgroundTop = p.Display.BackgroundTop;
  in.BackgroundBlend = p.Display.BackgroundBlend;
  in.Backgr2DWhite = ui.Panel2D.BackgroundChoice == 2;
  in.Backgr2DCustom = ui.Panel2D.BackgroundChoice == 3;
  in.Custom2DRed = p.Settings.Setting2D_CustomBackgroundR;
  in.Custom2DGreen = p.Settings.Setting2D_CustomBackgroundG;
  in.Custom2DBlue = p.Settings.Setting2D_CustomBackgroundB;
  for (int i = 0; i < 4; ++i) in.LightPosition[i] = p.Display.LightPositionCurrent[i];
  in.RenderMode = d.RenderMode;
  in.BackfacesSame = d.BackFaces == TBackFaceChoice::SameColor;
  in.BackfacesBack = d.BackFaces == TBackFaceChoice::BackColor;
  in.BackfacesNone = d.BackFaces == TBackFaceChoice::None;
  in.RotateScreenCenter = ui.ViewChecks.RotateScreenCenter;
  in.PerspectiveView = ui.ViewChecks.PerspectiveView;
  in.BadEdges = d.BadEdges;
  in.CS0 = d.CS0;
  in.Orientation = d.Orientation;
  in.Annotations = d.Annotations;
  in.Transparency = d.Transparency;
  in.Smooth = d.Smooth;
  in.HighlightRunning = highlight_running;
  in.ExplodeChecked = d.Explode;
  in.ExplodeEnabled = ui.Enabled[TCommandId::ShowExplode];
  in.ExplodePanelVisible = ui.Explode.Visible;
  in.SectionChecked = ui.SectionShown;
  for (int i = 0; i < 4; ++i) in.SectionPlane[i] = p.Display.SectionPlane[i];
  in.SectionSide = p.Display.SectionSide;
  in.SideMode = static_cast<uint8_t>(p.Display.SectionSideMode);
  in.SectionPlaneIndex = static_cast<uint8_t>(ui.Section.PlaneIndex);
  in.SectionLine = ui.Section.Line;
  in.SectionClose = ui.Section.Fill;
  in.Tools = ui.Tools;
  in.MirrorPanelVisible = ui.Transform.MirrorVisible;
  in.MirrorPlaneItem = ui.Transform.MirrorPlane;
  in.DragNTransPanelVisible = ui.DragTranslate.Visible;
  in.DragNTransMove = ui.DragTranslate.Mode == TDragTranslateMode::Move;
  in.DragNTransRotate = ui.DragTranslate.Mode == TDragTranslateMode::Rotate;
  in.ExplodeMove = ui.Explode.Mode == TExplodeMode::Move;
  in.ExplodeRotate = ui.Explode.Mode == TExplodeMode::Rotate;
  in.AngleTabAngle = ui.DraftAngle.Page == kDraftPageAngle;
  in.PlacePointPick = p.Tools.PlaceShowVertices;
  in.SmallLines2D = ui.Panel2D.SmallLines;
  in.BlackWhite = d.BlackWhite;
  return in;
}

void LightPresetPosition(int preset, const float stored[4], float out[4]) {
  static const float kPresets[6][3] = {{-8, 8, 24}, {-8, -8, 24}, {8, 8, 24},
                                       {8, -8, 24}, {0, 0, 0},    {0, 0, 30}};
  const float* from = preset == 5 ? stored : kPresets[std::clamp(preset, 1, 6) - 1];
  for (int i = 0; i < 3; ++i) out[i] = from[i];
  out[3] = 0;
}

int LightPresetOf(const float light[4], const float stored[4]) {
  int shown = kLightNoPreset;
  for (int preset = 1; preset <= 6; ++preset) {
    float p[4];
    LightPresetPosition(preset, stored, p);
    if (p[0] == light[0] && p[1] == light[1] && p[2] == light[2]) shown = preset;
  }
  return shown;
}

int EvenClientWidth(int client_width) {
  const int w = std::max(client_width, kMinClientWidth);
  return w - w % 2;
}

int StatusBarHeightFor(int client_height) { return client_height % 2 != 0 ? 22 : 23; }

int ClampRightPanelWidth(int width, int form_width) {
  if (width > form_width - 150) width = form_width - 150;
  if (width < 1) width = 2;
  return width;
}

int StatusPanelHeightFor(int right_panel_width) { return right_panel_width < 308 ? 176 : 90; }

int FullScreenCursor(int cursor_id) {
  switch (cursor_id) {
    case 0:
      return 0;
    case 12:
      return 12;
    case 13:
    case 115:
      return 15;
    case 111:
      return 11;
    case 117:
      return 17;
    default:
      return -1;
  }
}

TShiftState FullScreenShiftState(const TShiftState& s) {
  TShiftState out;
  if (s.Middle) {
    out.Middle = true;
  } else if (s.Right) {
    out.Right = true;
  } else {
    out.Left = s.Left;
  }
  return out;
}

}  // namespace vx
