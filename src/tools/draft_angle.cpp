#include "tools/draft_angle.h"

#include "display/analysis_colouring.h"
#include "display/camera.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/view_input.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "tools/tool_pages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace vx {

namespace {

constexpr int kClassTop = 5, kClassBottom = 1, kClassNoDraft = 8, kClassNeutral = 11;
constexpr int kClassUndecided = 12, kClassVisited = 0;

int& ActiveCombo(TDraftAnglePanelState& a) {
  switch (a.Page) {
    case kDraftPageParting:
      return a.PartingRefPlane;
    case kDraftPageDraft:
      return a.DraftRefPlane;
    default:
      return a.AngleRefPlane;
  }
}

std::string& ActiveValueText(TDraftAnglePanelState& a) {
  switch (a.Page) {
    case kDraftPageParting:
      return a.PartingTolerance;
    case kDraftPageDraft:
      return a.DraftTolerance;
    default:
      return a.AngleValue;
  }
}

const char* ActiveValueField(int page) {
  switch (page) {
    case kDraftPageParting:
      return "Angle_PartingTolerance";
    case kDraftPageDraft:
      return "Angle_DraftTolerance";
    default:
      return "Angle_AngleValue";
  }
}

std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

template <typename Fn>
void ForEachFacet(Fn&& fn) {
  ForEachFileShell([&](int, int, TShell& sh) {
    for (TFacet* f = sh.Facets; f; f = f->Next) fn(f);
  });
}

}  // namespace

// ---- Classification --------------------------------------------------------------------------

int DraftScaleClass(float theta, float range, int direction, bool small_angle) {
  int dir = direction;
  double base = 90;
  if (small_angle) {
    dir = -direction;
    base = dir == -1 ? 0 : 180;
  }
  const double r = range;
  if (dir != 0) {
    const double a = (base - theta) * dir;
    int cls = 1;
    for (int j = 0; j <= 8; ++j)
      if (a > r * j / 8) cls = j + 2;
    return cls;
  }
  double a = base - theta;
  if (small_angle && a > 90) a = 180 - a;
  if (a > r) return 10;
  if (a > 3 * r / 4) return 9;
  if (a > r / 2) return 8;
  if (a > r / 4) return 7;
  if (a < -r) return 1;
  if (a < -3 * r / 4) return 2;
  if (a < -r / 2) return 3;
  if (a < -r / 4) return 4;
  return 6;
}

int DraftSideClass(float theta, float tolerance) {
  const float a = 90 - theta;
  if (a > tolerance) return kClassTop;
  if (a < -tolerance) return kClassBottom;
  return kClassNoDraft;
}

int PartingSideClass(float theta, float tolerance) {
  const float a = 90 - theta;
  if (a > tolerance) return kClassTop;
  if (a < -tolerance) return kClassBottom;
  return kClassUndecided;
}

void ResolvePartingRegion(TFacet* start, int prefer) {
  if (!start || start->AngleClass != kClassUndecided) return;
  std::vector<TFacet*> region;
  std::deque<TFacet*> queue{start};
  while (!queue.empty()) {
    TFacet* f = queue.front();
    queue.pop_front();
    if (f->AngleClass != kClassUndecided) continue;
    f->AngleClass = kClassVisited;
    region.push_back(f);
    for (TFacet* n : f->Neighbour)
      if (n && n->AngleClass == kClassUndecided) queue.push_back(n);
  }
  long top = 0, bottom = 0;
  for (const TFacet* f : region) {
    for (const TFacet* n : f->Neighbour) {
      if (!n) continue;
      top += n->AngleClass == kClassTop;
      bottom += n->AngleClass == kClassBottom;
    }
  }
  int side = kClassNeutral;
  if (bottom * 8 < top) {
    side = kClassTop;
  } else if (top * 8 < bottom) {
    side = kClassBottom;
  } else if (prefer == kPreferTop) {
    side = kClassTop;
  } else if (prefer == kPreferBottom) {
    side = kClassBottom;
  }
  for (TFacet* f : region) f->AngleClass = static_cast<uint8_t>(side);
}

void ClassifyDraftAngles(int page, const TVector3& reference, float value, int direction,
                         bool small_angle, int prefer) {
  ForEachFacet([&](TFacet* f) {
    const float theta = AngleBetweenVectors(reference, f->Normal);
    int cls = kClassUndecided;
    if (page == kDraftPageAngle) {
      cls = DraftScaleClass(theta, value, direction, small_angle);
    } else if (page == kDraftPageDraft) {
      cls = DraftSideClass(theta, value);
    } else {
      cls = PartingSideClass(theta, value);
    }
    f->AngleClass = static_cast<uint8_t>(cls);
  });
  if (page != kDraftPageParting) return;
  ForEachFacet([&](TFacet* f) {
    if (f->AngleClass == kClassUndecided) ResolvePartingRegion(f, prefer);
  });
}

bool ParseDraftValue(const std::string& text, float& value) {
  std::string t = text;
  const size_t comma = t.find(',');
  if (comma != std::string::npos) t[comma] = '.';
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  t = t.substr(first, t.find_last_not_of(' ') - first + 1);
  // Digits, a point, a sign and an exponent only: no hexadecimal, "inf" or "nan".
  if (t.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || v < 0.009 || v > 1e30) return false;
  value = static_cast<float>(v);
  return true;
}

// ---- The tool --------------------------------------------------------------------------------

void ToggleDraftAngleTool() {
  if (g.UiState.Tools.AngleAnalysis) {
    CloseDraftAngleTool();
  } else {
    OpenDraftAngleTool();
  }
}

void OpenDraftAngleTool() {
  TUiState& u = g.UiState;
  if (g.Scene.FileCount <= 0) return;
  CancelZoomInMode();
  StopAutoRotation();
  SwitchRightPanelPage(kRightPanelDraftAngle);
  CloseOtherToolPanels(0);
  u.Tools.AngleAnalysis = true;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  TDraftAnglePanelState& a = u.DraftAngle;
  const int f = g.Scene.CurrentFileIndex;
  a.SelPanel = ValidFileIndex(f) ? FileAt(f).Name : std::string();
  a.AngleRefPlane = a.DraftRefPlane = a.PartingRefPlane = kRefPlaneNotSet;
  a.PartingPrefer = kPreferBottom;
  g.Tools.AngleReferenceSet = false;
  g.Tools.AngleCalculated = false;
  g.Pick.Modes.PickModeAnglePlane = false;
  UpdateDraftLegend();
  BuildDraftAngleLegend(g.Tools.AngleDirection);
  CallService(Services().UpdateToolToggleButtons);
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void CloseDraftAngleTool() {
  if (!g.UiState.Tools.AngleAnalysis && g.UiState.RightPanelMode != kRightPanelDraftAngle) return;
  SwitchRightPanelPage(kRightPanelElementList);
  g.UiState.Tools.AngleAnalysis = false;
  g.Tools.AngleCalculated = false;
  g.Pick.Modes.PickModeAnglePlane = false;
  CallService(Services().UpdateToolToggleButtons);
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void ChooseDraftRefPlane(int item) {
  if (item < kRefPlaneXY || item > kRefPlaneNotSet) return;
  ActiveCombo(g.UiState.DraftAngle) = item;
  ApplyDraftRefPlane();
}

void ApplyDraftRefPlane() {
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  TToolState& t = g.Tools;
  t.AngleCalculated = false;
  const int item = ActiveCombo(a);
  a.PartingRefPlane = a.DraftRefPlane = a.AngleRefPlane = item;
  switch (item) {
    case kRefPlaneXY:
      t.AngleReference = {0, 0, 1};
      break;
    case kRefPlaneXZ:
      t.AngleReference = {0, 1, 0};
      break;
    case kRefPlaneYZ:
      t.AngleReference = {1, 0, 0};
      break;
    default:
      t.AngleReferenceSet = false;
      g.Pick.Modes.PickModeAnglePlane = false;
      Ui().UiStateChanged();
      Ui().RedrawView();
      return;
  }
  t.AngleReferenceSet = true;
  CalcDraftAngles();
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void DraftAnglePageChanged(int page) {
  if (page < kDraftPageParting || page > kDraftPageAngle) return;
  g.UiState.DraftAngle.Page = page;
  CalcDraftAngles();
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void StartDraftRefPlanePick() {
  ResetInteractionModes();
  ActiveCombo(g.UiState.DraftAngle) = kRefPlanePicked;
  ApplyDraftRefPlane();
  Ui().SetMouseCursor(kCursorPanelMeasure);
  g.Pick.Modes.PickModeAnglePlane = true;
}

void PickDraftRefPlaneAt(int x, int y) {
  int file = 0, shell = 0;
  const TFacet* hit = PickFacetAt(x, y, file, shell);
  if (!hit) return;
  TToolState& t = g.Tools;
  Ui().SetMouseCursor(kCursorDefault);
  t.AngleReference = hit->Normal;
  t.AngleReferenceSet = true;
  g.Pick.Modes.PickModeAnglePlane = false;
  if (!g.UiState.DraftAngle.SmallAngle) t.AngleDirection = 1;
  BuildDraftAngleLegend(t.AngleDirection);
  UpdateDraftLegend();
  CalcDraftAngles();
}

void ToggleDraftDirection() {
  TToolState& t = g.Tools;
  t.AngleDirection = t.AngleDirection == -1 ? 0 : (t.AngleDirection == 0 ? 1 : -1);
  BuildDraftAngleLegend(t.AngleDirection);
  UpdateDraftLegend();
  if (t.AngleCalculated) CalcDraftAngles();
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void ChooseDraftSmallAngle(bool small_angle) {
  g.UiState.DraftAngle.SmallAngle = small_angle;
  if (g.Tools.AngleCalculated) CalcDraftAngles();
}

void ChooseDraftPartingPrefer(int prefer) {
  if (prefer < kPreferTop || prefer > kPreferBottom) return;
  g.UiState.DraftAngle.PartingPrefer = prefer;
  CalcDraftAngles();
}

void UpdateDraftLegend() {
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  const double r = g.Tools.AngleLegendRange;
  a.AngleValue = Format("%3.2f", r);
  const double zero_scale[5] = {0, r / 4, r / 2, 3 * r / 4, r};
  const double mid_scale[5] = {-r, -r / 2, 0, r / 2, r};
  const double* v = g.Tools.AngleDirection == 0 ? mid_scale : zero_scale;
  for (int i = 0; i < 5; ++i) a.Labels[i] = Format("%4.1f", v[i]) + "\xC2\xB0";
  Ui().UiStateChanged();
}

void CalcDraftAngles() {
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  TToolState& t = g.Tools;
  float value = 0;
  if (!ParseDraftValue(ActiveValueText(a), value)) {
    CenteredMessageDlg(kDraftValueMessage, TMsgDlgType::Error, mbOK);
    g.UiState.FocusRequest = ActiveValueField(a.Page);
    Ui().UiStateChanged();
    return;
  }
  Ui().StatusBusy();
  t.AngleCalculated = false;
  if (a.Page == kDraftPageAngle) {
    t.AngleLegendRange = value;
    UpdateDraftLegend();
  }
  if (a.AngleRefPlane != kRefPlaneNotSet && t.AngleReferenceSet) {
    ClassifyDraftAngles(a.Page, t.AngleReference, value, t.AngleDirection, a.SmallAngle,
                        a.PartingPrefer);
    t.AngleCalculated = true;
  }
  Ui().RedrawView();
  Ui().StatusReady();
}

void DraftValueShift() {
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  if (a.AngleRefPlane != kRefPlanePicked) {
    a.PartingRefPlane = a.DraftRefPlane = a.AngleRefPlane = kRefPlanePicked;
    ApplyDraftRefPlane();
  }
  Ui().SetMouseCursor(kCursorPanelMeasure);
}

}  // namespace vx
