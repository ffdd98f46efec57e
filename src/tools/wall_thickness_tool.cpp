#include "tools/wall_thickness_tool.h"

#include "display/analysis_colouring.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "model/background_work.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/text_utils.h"
#include "tools/mesh_refine.h"
#include "tools/tool_pages.h"
#include "tools/wall_thickness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vx {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

// A typed value failed: its message, the calculation page, the field focused.
bool Refuse(const char* message, const char* field) {
  g.UiState.Wall.DisplayPageShown = false;
  Ui().UiStateChanged();
  CenteredMessageDlg(message, TMsgDlgType::Error, mbOK);
  g.UiState.FocusRequest = field;
  Ui().UiStateChanged();
  return false;
}

// The values the calculation needs, read in order; false after a refusal.
struct TWallInputs {
  int Iterations = 0;
  float MaxEdgeLength = 0;
  TWallCalcParams Params;
};

bool ReadInputs(bool exact, TWallInputs& in) {
  const TWallPanelState& w = g.UiState.Wall;
  in.Iterations = std::clamp(w.Iterations, 0, 20);
  if (!ParseWallValue(w.EdgeLength, in.MaxEdgeLength) || !(in.MaxEdgeLength > 0))
    return Refuse(kWallAboveZeroMessage, "Wall_EdgeLength");
  in.Params.Exact = exact;
  in.Params.ShellsSeparate = w.Separate;
  in.Params.WallAngle = g.Tools.WallAngle;
  in.Params.MinDistance = 0;
  if (!exact) return true;
  float angle = 0;
  if (!ParseWallValue(w.Angle, angle) || !(angle >= 0 && angle < 90))
    return Refuse(kWallAngleMessage, "Wall_Angle");
  g.Tools.WallAngle = angle;
  in.Params.WallAngle = angle;
  float min_distance = 0;
  if (!ParseWallValue(w.MinDist, min_distance) || !(min_distance >= 0))
    return Refuse(kWallAboveZeroMessage, "Wall_MinDist");
  in.Params.MinDistance = min_distance;
  return true;
}

// The time readout: "Time total: %s remaining: %s" in the status bar, the time remaining in the
// progress window. The time the cancel question stood open does not count as working time.
class TTimeEstimate {
 public:
  void Show(const TWorkProgress& progress) {
    const int64_t done = progress.Done();
    if (done <= 0) return;
    const double elapsed = std::max(
        0.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() -
                 progress.QuestionSeconds());
    const double total =
        static_cast<double>(progress.Total()) * elapsed / static_cast<double>(done);
    const double remaining =
        static_cast<double>(progress.Total() - done) * elapsed / static_cast<double>(done);
    const int shown = static_cast<int>(remaining);
    if (shown == last_) return;
    last_ = shown;
    Ui().StatusBarText("Time total: " + FormatDuration(static_cast<float>(total)) +
                       " remaining: " + FormatDuration(static_cast<float>(remaining)));
    Ui().SetWallThicknessInfo("remaining Time: " + FormatDuration(static_cast<float>(remaining)));
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int last_ = -1;
};

// The run behind the progress window: the refined copy, then its thickness values.
void RunCalculation(const TWallInputs& in) {
  TToolState& t = g.Tools;
  const int source = g.Scene.CurrentFileIndex;
  int copy = 0;
  const TRefineOutcome refined = ReMeshActiveFile(in.Iterations, in.MaxEdgeLength, &copy);
  if (refined == TRefineOutcome::Cancelled || !ValidFileIndex(copy)) {
    // The refinement removed its copy again: nothing is left.
    g.Scene.CurrentFileIndex = source;
    return;
  }
  t.WallCopyFile = copy;
  t.WallSourceFile = source;
  int64_t facets = 0;
  for (int s = 1; s <= FileAt(copy).ShellCount; ++s) facets += FileAt(copy).Shells[s].FacetCount;
  Ui().StatusBusy();
  Ui().StatusBarText(kWallCalcStatus);
  Ui().SetWallThicknessInfo("Calculate Wall Thickness");
  std::vector<float> values;
  bool finished = false;
  TTimeEstimate estimate;
  const TWorkOutcome outcome = RunCancellableWork(
      facets,
      [&](TWorkProgress& progress) {
        finished = ComputeWallThickness(copy, in.Params, values, &progress);
      },
      [&](const TWorkProgress& progress) { estimate.Show(progress); });
  Ui().StatusBarText("");
  Ui().StatusReady();
  if (outcome == TWorkOutcome::Cancelled || !finished) {
    DiscardWallMesh();
    return;
  }
  StoreWallThickness(copy, values);
  t.WallCalculated = true;
  g.UiState.Wall.DisplayPageShown = true;
}

void Calculate(bool exact) {
  ResetInteractionModes();
  ClearPickSlots(0);
  TWallInputs in;
  if (!ReadInputs(exact, in)) return;
  g.Tools.WallCalculated = false;
  DiscardWallMesh();
  if (!ValidFileIndex(g.Scene.CurrentFileIndex)) return;
  Ui().RunWallThicknessWindow(exact ? "Calculate Exact" : "Calculate Quick",
                              [&in] { RunCalculation(in); });
  CallService(Services().RefreshElementList);
  Changed();
}

}  // namespace

bool ParseWallValue(const std::string& text, float& value) {
  std::string t = text;
  const size_t comma = t.find(',');
  if (comma != std::string::npos) t[comma] = '.';
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  t = t.substr(first, t.find_last_not_of(' ') - first + 1);
  // Only digits, a point, a sign and an exponent: no hexadecimal, "inf" or "nan".
  if (t.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) ||
      std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  value = static_cast<float>(v);
  return true;
}

// ---- Opening and closing ---------------------------------------------------------------------

void ToggleWallThicknessTool() {
  g.Tools.WallCalculated = false;
  if (g.UiState.Tools.WallThickness) {
    CloseWallThicknessTool();
  } else {
    OpenWallThicknessTool();
  }
}

void OpenWallThicknessTool() {
  TUiState& u = g.UiState;
  TToolState& t = g.Tools;
  if (!ValidFileIndex(g.Scene.CurrentFileIndex)) return;
  ClearPickSlots(0);
  t.WallCopyFile = t.WallSourceFile = 0;
  CancelZoomInMode();
  StopAutoRotation();
  // Leaving the page before (the repair tool's included) does its closing work first.
  SwitchRightPanelPage(kRightPanelWallThickness);
  CloseOtherToolPanels(0);
  if (!ValidFileIndex(g.Scene.CurrentFileIndex)) {
    SwitchRightPanelPage(kRightPanelElementList);
    return;
  }
  u.Tools.WallThickness = true;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));

  // The defaults, in inches where the lengths are shown in inches.
  const float length = g.Settings.Units == 2 ? 1 / 25.4f : 1.0f;
  t.WallMaxColorValue = 5.0f * length;
  t.WallMinColorValue = 0.0f;
  t.WallAngle = 25.0f;
  TWallPanelState& w = u.Wall;
  w.Iterations = 5;
  w.Angle = Format("%4.1f", t.WallAngle);
  w.EdgeLength = Format("%4.1f", 5.0 * length);
  w.MaxColor = Format("%4.2f", t.WallMaxColorValue);
  w.MinColor = Format("%4.2f", t.WallMinColorValue);
  w.MinDist = Format("%4.2f", 0.5 * length);
  t.WallTwoColours = w.TwoColors;
  BuildWallThicknessLegend(w.TwoColors);
  UpdateWallLegendLabels();
  w.DisplayPageShown = false;
  w.PickedShown = false;
  w.SelPanel = FileAt(g.Scene.CurrentFileIndex).Name;
  CallService(Services().UpdateToolToggleButtons);
  FitToScreen();
  Changed();
}

void CloseWallThicknessTool() {
  TUiState& u = g.UiState;
  if (!u.Tools.WallThickness && u.RightPanelMode != kRightPanelWallThickness) return;
  // The page's closing work drops the copy.
  SwitchRightPanelPage(kRightPanelElementList);
  u.Tools.WallThickness = false;
  CallService(Services().UpdateToolToggleButtons);
  Changed();
}

void DiscardWallMesh() {
  TToolState& t = g.Tools;
  if (t.WallCopyFile > 0) {
    ClearPickSlots(0);
    const int copy = t.WallCopyFile;
    const int source = t.WallSourceFile;
    t.WallCopyFile = t.WallSourceFile = 0;
    if (ValidFileIndex(copy)) DeleteFileSet(copy, false);
    // Files after the copy moved down by one.
    g.Scene.CurrentFileIndex = source > copy ? source - 1 : source;
    CallService(Services().RefreshElementList);
  }
  t.WallCalculated = false;
}

// ---- Calculations ----------------------------------------------------------------------------

void WallCalcQuick() { Calculate(false); }

void WallCalcExact() { Calculate(true); }

// ---- Legend ----------------------------------------------------------------------------------

void UpdateWallLegendMode() {
  g.Tools.WallTwoColours = g.UiState.Wall.TwoColors;
  BuildWallThicknessLegend(g.Tools.WallTwoColours);
  Changed();
}

void UpdateWallLegendLabels() {
  const float lo = g.Tools.WallMinColorValue, hi = g.Tools.WallMaxColorValue;
  for (int k = 0; k < 5; ++k)
    g.UiState.Wall.Labels[k] = Format("%4.2f", lo + static_cast<float>(k) * (hi - lo) / 4);
}

bool ApplyWallMinThickness() {
  float value = 0;
  if (!ParseWallValue(g.UiState.Wall.MinColor, value) ||
      !(value < g.Tools.WallMaxColorValue - 0.00001f)) {
    CenteredMessageDlg(kWallMinMessage, TMsgDlgType::Error, mbOK);
    g.UiState.FocusRequest = "Wall_MinColor";
    Ui().UiStateChanged();
    return false;
  }
  g.Tools.WallMinColorValue = value;
  UpdateWallLegendLabels();
  Changed();
  return true;
}

bool ApplyWallMaxThickness() {
  float value = 0;
  if (!ParseWallValue(g.UiState.Wall.MaxColor, value) ||
      !(value > g.Tools.WallMinColorValue + 0.00001f)) {
    CenteredMessageDlg(kWallMaxMessage, TMsgDlgType::Error, mbOK);
    g.UiState.FocusRequest = "Wall_MaxColor";
    Ui().UiStateChanged();
    return false;
  }
  g.Tools.WallMaxColorValue = value;
  UpdateWallLegendLabels();
  Changed();
  return true;
}

// ---- The point measurement ---------------------------------------------------------------------

void StartWallAtPointPick() {
  CancelZoomInMode();
  ResetInteractionModes();
  g.Pick.MeasurePickCount = 1;
  g.Pick.Modes.PickModeWallPoint = true;
  ClearPickSlots(0);
  Ui().SetMouseCursor(kCursorPanelMeasure);
  Ui().RedrawView();
}

}  // namespace vx
