#include "tools/section_tool.h"

#include "display/camera.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/view_input.h"
#include "model/constants.h"
#include "model/dialog_answers.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/text_utils.h"
#include "tools/section_cut.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vx {

namespace {

constexpr char kResetPartSectionSetting[] = "Dlg_ResetPartSection";

float Coordinate(const TVector3& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }

// The box of the shown shells as the display computes it for the whole scene.
void SceneBox(TVector3& lo, TVector3& hi) {
  const TSceneExtent e = CalcSceneExtent(0, 0, true);
  lo = e.ShownMin;
  hi = e.ShownMax;
}

void ShowPosition() {
  g.UiState.Section.Value = FormatFixed(-g.Display.SectionPlane[3], 3, 4);
  CallService(Services().ClearHotPickReadout);
}

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

// What the section is computed from: the plane of the view being shown during a view transition,
// else the current plane and panel.
struct TSectionInputs {
  bool On = false;
  bool Fill = false;
  TSectionCut Cut;
  bool CutTransforms = false, ContourTransforms = false;
};

TSectionInputs CurrentInputs() {
  TSectionInputs in;
  const bool transition = g.Display.DrawFlags.AnimationRunning;
  const bool moved = g.Display.DrawFlags.ShellTransformsThisFrame;
  if (transition) {
    const TRenderState& rs = g.Display.TransitionRenderState;
    in.On = rs.SectionOn != 0;
    in.Fill = rs.SectionClose != 0;
    std::copy(rs.SectionPlane, rs.SectionPlane + 4, in.Cut.Plane);
    in.CutTransforms = rs.ExplodeShown || moved;
    // The contours follow the explosion only when it is not being animated.
    in.ContourTransforms = moved;
  } else {
    in.On = g.UiState.SectionShown;
    in.Fill = g.UiState.Section.Fill;
    std::copy(g.Display.SectionPlane, g.Display.SectionPlane + 4, in.Cut.Plane);
    in.CutTransforms = in.ContourTransforms = ShellTransformsShown(g.UiState) || moved;
  }
  return in;
}

// The plane's normal and axis label from the plane choice.
void ApplyPlaneIndexToPlane() {
  TSectionPanelState& p = g.UiState.Section;
  float* plane = g.Display.SectionPlane;
  plane[0] = plane[1] = plane[2] = 0;
  switch (p.PlaneIndex) {
    case 0:
      p.PosLabel = "z:";
      plane[2] = 1;
      break;
    case 1:
      p.PosLabel = "y:";
      plane[1] = 1;
      break;
    case 2:
      p.PosLabel = "x:";
      plane[0] = 1;
      break;
    default:
      break;
  }
}

// The slider put to the plane's position without recomputing anything.
void SyncTrack(int fallback) {
  TVector3 lo, hi;
  SceneBox(lo, hi);
  const int index = g.UiState.Section.PlaneIndex;
  const float position = -g.Display.SectionPlane[3];
  if (index >= 0 && index <= 2) {
    const int axis = SectionAxisOfPlane(index);
    g.UiState.Section.TrackPosition =
        SectionTrackOfPosition(position, Coordinate(lo, axis), Coordinate(hi, axis));
  } else {
    g.UiState.Section.TrackPosition = fallback;
  }
}

void ApplySectionTrackPosition() {
  TVector3 lo, hi;
  SceneBox(lo, hi);
  CallService(Services().RefreshViewCombo);
  CallService(Services().ClearHotPickReadout);
  const TSectionPanelState& p = g.UiState.Section;
  if (p.PlaneIndex >= 0 && p.PlaneIndex <= 2) {
    const int axis = SectionAxisOfPlane(p.PlaneIndex);
    g.Display.SectionPlane[3] =
        -SectionPositionOfTrack(p.TrackPosition, Coordinate(lo, axis), Coordinate(hi, axis));
  }
  ShowPosition();
  UpdateSection(0, 0);
  Changed();
}

void SetSide(TSectionSideMode mode) {
  g.Display.SectionSideMode = mode;
  TSectionPanelState& p = g.UiState.Section;
  if (mode == TSectionSideMode::Side1 || mode == TSectionSideMode::Side2) {
    g.Display.SectionSide = mode == TSectionSideMode::Side1 ? 1.0f : -1.0f;
    p.LineEnabled = true;
  } else {
    p.LineEnabled = false;
    if (!p.Line) {
      p.Line = true;
      SectionLineToggled();
    }
  }
  CallService(Services().RefreshViewCombo);
  Changed();
}

void ApplySectionPlaneAxis() {
  CallService(Services().ClearHotPickReadout);
  ApplyPlaneIndexToPlane();
  TVector3 normal{g.Display.SectionPlane[0], g.Display.SectionPlane[1], g.Display.SectionPlane[2]};
  TVector3 view;
  CameraAxisZ(g.Display.ViewState.Rotation, view);
  const float a = AngleBetweenVectors(normal, view);
  // The half of the model that faces the viewer is the one cut away.
  if (a > 90.01f && g.Display.SectionSideMode == TSectionSideMode::Side2) SetSectionSideOne();
  if (a < 89.99f && g.Display.SectionSideMode == TSectionSideMode::Side1) SetSectionSideTwo();
  ApplySectionTrackPosition();
  if (g.Tools.SectionSuspended) {
    Ui().ProcessMessages();
    g.Tools.SectionSuspended = false;
    UpdateSection(0, 0);
    Ui().RedrawView();
  }
}

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------------

int SectionAxisOfPlane(int plane_index) {
  switch (plane_index) {
    case 0:
      return 2;
    case 1:
      return 1;
    default:
      return 0;
  }
}

float SectionPositionOfTrack(int track, float lo, float hi) {
  double t = static_cast<double>(track) / kSectionTrackMax - 0.5;
  if (t == -0.5) t = -0.51;
  if (t == 0.5) t = 0.51;
  const double l = lo, h = hi;
  return static_cast<float>((l + h) / 2 + (h - l) * t);
}

int SectionTrackOfPosition(float position, float lo, float hi) {
  const double span = static_cast<double>(hi) - lo;
  if (!(span > 0) || !std::isfinite(span) || !std::isfinite(position)) return kSectionTrackMax / 2;
  const double t = (static_cast<double>(position) - lo) * kSectionTrackMax / span;
  return static_cast<int>(std::lround(std::clamp(t, 0.0, static_cast<double>(kSectionTrackMax))));
}

int NearestStandardView() {
  TMatrix4 inverse;
  MatrixInvert(g.Display.ViewState.Rotation, inverse);
  const TMatrix4* views[6] = {&ViewMatrixFront, &ViewMatrixBack, &ViewMatrixLeft,
                              &ViewMatrixRight, &ViewMatrixTop,  &ViewMatrixBottom};
  int best = 1;
  float best_angle = 360;
  for (int v = 0; v < 6; ++v) {
    for (int turn = 0; turn < 4; ++turn) {
      const TMatrix4 r = CreateRotationMatrixDeg(TVector3{0, 0, 1}, 90.0f * turn);
      TMatrix4 a, b;
      MatrixMultiply(*views[v], r, a);
      MatrixMultiply(a, inverse, b);
      TQuaternion q;
      MatrixToQuaternion(b, q);
      const double w = std::min(1.0, std::fabs(static_cast<double>(q.W)));
      const float angle = static_cast<float>(2 * std::acos(w) * 180 / 3.14159265358979323846);
      if (angle < best_angle) {
        best_angle = angle;
        best = v + 1;
      }
    }
  }
  return best;
}

// ---- Computing ------------------------------------------------------------------------------

void ComputeSectionContours(int file_index, int shell_index) {
  FreeShellSectionData(file_index, shell_index);
  const TSectionInputs in = CurrentInputs();
  if (!in.On || g.Tools.SectionSuspended) return;
  TSectionCut cut = in.Cut;
  if (in.Fill) {
    cut.ShellTransforms = in.ContourTransforms;
    const auto start = std::chrono::steady_clock::now();
    BuildSectionContours(file_index, shell_index, cut);
    g.Tools.SectionBuildSeconds =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
  } else {
    cut.ShellTransforms = in.CutTransforms;
    CutShellsByPlane(file_index, shell_index, cut);
    g.Tools.SectionBuildSeconds = 0;
  }
}

void UpdateSection(int file_index, int shell_index) {
  if (!g.Display.DrawFlags.AnimationRunning) Ui().RefreshRenderState();
  ComputeSectionContours(file_index, shell_index);
}

// ---- On and off -----------------------------------------------------------------------------

void SectionOn(bool keep_plane) {
  TSectionPanelState& p = g.UiState.Section;
  p.TrackLastPosition = -1;
  g.Tools.SectionSuspended = true;
  g.UiState.SectionShown = true;
  Ui().UiStateChanged();
  if (!keep_plane) {
    int index = p.PlaneIndex;
    const int view = NearestStandardView();
    switch (view) {
      case 1:
      case 2:
        index = 1;
        break;
      case 3:
      case 4:
        index = 2;
        break;
      default:
        index = 0;
        break;
    }
    if (index != p.PlaneIndex) p.TrackPosition = kSectionTrackMax / 2;
    p.PlaneIndex = index;
    const bool side_one = view == 1 || view == 3 || view == 6;
    if (side_one && g.Display.SectionSideMode == TSectionSideMode::Side2) SetSectionSideOne();
    if (!side_one && g.Display.SectionSideMode == TSectionSideMode::Side1) SetSectionSideTwo();
    ApplySectionPlaneAxis();
  }
  // Set up: the section is computed for the plane now chosen or kept.
  g.Tools.SectionSuspended = false;
  if (keep_plane) UpdateSection(0, 0);
  Changed();
}

void SectionOff() {
  g.Pick.Modes.PickModeSection = false;
  g.UiState.Section.TrackLastPosition = -1;
  g.UiState.Section.TrackMouseDown = false;
  g.UiState.SectionShown = false;
  FreeShellSectionData(0, 0);
  Changed();
}

void ToggleSectionCommand() {
  g.Pick.Modes.PickModeSection = false;
  if (!g.UiState.SectionShown) {
    SectionOn(false);
  } else {
    SectionOff();
  }
}

void SetSectionPosition(bool sync_only, float position) {
  if (!sync_only) g.Display.SectionPlane[3] = -position;
  SyncTrack(kSectionTrackMax / 2);
  ShowPosition();
  if (!sync_only) {
    g.Tools.SectionSuspended = false;
    UpdateSection(0, 0);
  }
  Changed();
}

void SetSectionPlane(int axis_index, float position) {
  TSectionPanelState& p = g.UiState.Section;
  p.PlaneIndex = axis_index;
  ApplyPlaneIndexToPlane();
  g.Display.SectionPlane[3] = -position;
  SyncTrack(200);
  ShowPosition();
  SectionOn(true);
}

// ---- Panel controls -------------------------------------------------------------------------

void SectionPositionTracked() {
  TSectionPanelState& p = g.UiState.Section;
  if (p.TrackPosition != p.TrackLastPosition) {
    g.Tools.SectionSuspended = p.TrackMouseDown;
    ApplySectionTrackPosition();
  }
  p.TrackLastPosition = p.TrackPosition;
}

void SectionTrackReleased() {
  TSectionPanelState& p = g.UiState.Section;
  p.TrackMouseDown = false;
  g.Tools.SectionSuspended = false;
  ApplySectionTrackPosition();
  p.TrackLastPosition = p.TrackPosition;
}

void SectionPlaneAxisChanged() { ApplySectionPlaneAxis(); }

void SectionValueEntered() {
  float value = 0;
  if (!ParseEditFloat(g.UiState.Section.Value, value)) {
    Ui().CaptionedMessageDlg("Error", "Please enter a numeric Value for the Position!",
                             TMsgDlgType::Error, mbOK, 0);
    if (!g.Display.FullScreenActive) g.UiState.FocusRequest = "SecValue";
    Ui().UiStateChanged();
    return;
  }
  SetSectionPosition(false, value);
}

void SetSectionSideOne() { SetSide(TSectionSideMode::Side1); }
void SetSectionSideTwo() { SetSide(TSectionSideMode::Side2); }
void SetSectionSideBoth() { SetSide(TSectionSideMode::BothSides); }
void SetSectionSideOnly() { SetSide(TSectionSideMode::SectionOnly); }

void StartIndicateSection() {
  ResetInteractionModes();
  g.Pick.Modes.PickModeSection = true;
  SetMouseCursor(kCursorPanelIndicateSection);
}

void IndicateSectionAt(int x, int y) {
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  if (!PickFacet(x, y, hit, normal, facet, file, shell, false, false, false)) return;
  SetMouseCursor(kCursorDefault);
  g.Pick.Modes.PickModeSection = false;
  SetSectionPosition(false, Coordinate(hit, SectionAxisOfPlane(g.UiState.Section.PlaneIndex)));
  Ui().RedrawView();
}

void SectionLineToggled() {
  g.Tools.SectionSuspended = false;
  UpdateSection(0, 0);
  CallService(Services().RefreshViewCombo);
  Changed();
}

void AskTurnOnSectionForAllParts() {
  // Only a Yes is remembered, and a remembered Yes acts without asking.
  bool yes = LoadDialogAnswer(kResetPartSectionSetting);
  if (!yes) {
    bool dont_show = false;
    yes = Ui().MessageDlgWithCheck("Turn On Section for all Parts?", TMsgDlgType::Confirmation,
                                   mbYes | mbNo, 0, &dont_show) == mrYes;
    if (yes && dont_show) SaveDialogAnswer(kResetPartSectionSetting, true);
  }
  if (!yes) return;
  ForEachFileShell([](int, int, TShell& s) { s.SectionFlags &= ~1; });
  Ui().RedrawView();
}

}  // namespace vx
