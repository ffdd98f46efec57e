#include "tools/annotation_tool.h"

#include "display/camera.h"
#include "display/hover_pick.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "tools/annotation_editing.h"
#include "tools/tool_pages.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace vx {

namespace {

std::string Format(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

int AnnotationCount() { return static_cast<int>(g.Scene.Annotations.size()); }

const TAnnotation* ActiveAnnotation() {
  const int i = g.Scene.ActiveAnnotationIndex;
  if (i < 0 || i >= AnnotationCount()) return nullptr;
  return g.Scene.Annotations[static_cast<size_t>(i)].get();
}

std::string ActiveFileName() {
  const int f = g.Scene.CurrentFileIndex;
  if (f < 1 || f > g.Scene.FileCount) return {};
  return g.Scene.Files[static_cast<size_t>(f)].Name;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "@@";
    text += lines[i];
  }
  return text;
}

// The text height typed in the dialog: a whole number from 4 to 60, else -1.
int TextHeight(const std::string& typed) {
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(typed, &used);
  } catch (const std::exception&) {
    return -1;
  }
  while (used < typed.size() && typed[used] == ' ') ++used;
  if (used != typed.size() || v < 4 || v > 60) return -1;
  return v;
}

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

}  // namespace

void ToggleAnnotationTool() {
  TUiState& u = g.UiState;
  ClearHotPickReadout();
  u.Tools.Annotation = !u.Tools.Annotation;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  if (!u.Tools.Annotation) {
    AnnotationToolDone();
    return;
  }
  ShowRightPanelPage(u.RightPanelMode, kRightPanelMeasure);
  CloseOtherToolPanels(0);
  CancelViewActivity();
  // The page switch cleared the tool's check and the render state's tool byte.
  u.Tools.Annotation = true;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  // While the tool is open it draws the annotations itself: the display toggle is released.
  CallService(Services().UpdateToolToggleButtons);
  u.Measure.SelPanel = ActiveFileName();
  // Annotations belong to the scene file: the files count as changed from now on.
  for (int f = 1; f <= g.Scene.FileCount; ++f) g.Scene.Files[static_cast<size_t>(f)].Modified = 1;
  if (g.Scene.CurrentFileIndex >= 1)
    CallService(Services().ShowShellInList, g.Scene.CurrentFileIndex, 0, true);
  u.RightPanelMode = kRightPanelMeasure;
  ResetInteractionModes();
  if (u.Measure.MeasureMode == TMeasureMode::Background) g.Scene.ActiveAnnotationIndex = -1;
  u.Measure.NoteMemo.clear();
  u.Measure.NoteMemoTyped = false;
  if (const TAnnotation* a = ActiveAnnotation(); a && a->Kind == kAnnotationNote) {
    u.Measure.MeasureMode = TMeasureMode::Note;
    ShowNoteMemo(g.Scene.ActiveAnnotationIndex);
  }
  MeasureModeChange();
}

void AnnotationToolDone() {
  TUiState& u = g.UiState;
  g.Pick.MeasurePickCount = 0;
  g.Pick.Modes.PickModeWallPoint = false;
  ShowRightPanelPage(u.RightPanelMode, kRightPanelElementList);
  u.RightPanelMode = kRightPanelElementList;
  u.Tools.Annotation = false;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  CallService(Services().UpdateToolToggleButtons);
  Changed();
}

void SetMeasureMode(TMeasureMode mode) {
  ResetInteractionModes();
  g.UiState.Measure.MeasureMode = mode;
  if (mode == TMeasureMode::Background) g.Scene.ActiveAnnotationIndex = -1;
  MeasureModeChange();
}

void MeasureModeChange() {
  TMeasurePanelState& m = g.UiState.Measure;
  g.Pick.Modes.PickModeWallPoint = false;
  Ui().SetMouseCursor(0);
  g.Pick.MeasurePickCount = 1;
  ClearPickSlots(0);
  ClearHotPickReadout();
  const TMeasureMode mode = m.MeasureMode;
  const bool automatic = mode == TMeasureMode::Auto;
  const bool background = mode == TMeasureMode::Background;
  struct TModeText {
    TMeasureMode Mode;
    const char* Hint;
    const char* Option1;  // null: no options
    const char* Option2;
  };
  static const TModeText kTexts[] = {
      {TMeasureMode::Auto, "Auto Measure", nullptr, nullptr},
      {TMeasureMode::Radius, "Measure Radius", "Automatic", "By 3 Points"},
      {TMeasureMode::Thickness, "Measure Thickness", "Wall Thickness", "Clearance"},
      {TMeasureMode::Vertex, "Measure Vertex", nullptr, nullptr},
      {TMeasureMode::Point, "Measure Point", nullptr, nullptr},
      {TMeasureMode::Edge, "Measure Edge", nullptr, nullptr},
      {TMeasureMode::Box, "Measure Boundary Box", "Boundary of a File", "Boundary of a Shell"},
      {TMeasureMode::Note, "Create Note", nullptr, nullptr},
      {TMeasureMode::Background, "Annotate Background", nullptr, nullptr},
  };
  m.OptionsShown = false;
  for (const TModeText& t : kTexts) {
    if (t.Mode != mode) continue;
    m.Hint = t.Hint;
    if (t.Option1) {
      m.OptionsShown = true;
      m.Option1 = true;
      m.Option1Caption = t.Option1;
      m.Option2Caption = t.Option2;
    }
  }
  m.FilterGroupShown = automatic;
  m.VertexFiltersEnabled = true;
  m.ShowBoundsShown = automatic;
  m.NoteMemoShown = mode == TMeasureMode::Note;
  m.BackgroundButtonsShown = background;
  m.HotPickPanelShown = !background;
  m.ResultPanelShown = automatic;
  Changed();
}

void MeasureFilterClick(int index) {
  if (index < 0 || index >= kFilterCount) return;
  TMeasurePanelState& m = g.UiState.Measure;
  const bool manual = index == kFilterPoint || index == kFilterRadius3;
  if (manual) {
    for (bool& f : m.Filters) f = false;
    m.Filters[index] = true;
  } else {
    // The automatic filters are switches of their own.
    m.Filters[index] = !m.Filters[index];
    m.Filters[kFilterPoint] = m.Filters[kFilterRadius3] = false;
  }
  ClearPickSlots(g.Pick.MeasurePickCount == 1 ? 0 : 2);
  ClearHotPickReadout();
  Changed();
}

void SecondReferenceClick(TSecondReference reference) {
  g.UiState.Measure.SecondReference = reference;
  ClearPickSlots(0);
  ClearHotPickReadout();
  Changed();
}

void MeasureOptionClick(bool option1) {
  TMeasurePanelState& m = g.UiState.Measure;
  m.Option1 = option1;
  ClearPickSlots(0);
  if (m.MeasureMode == TMeasureMode::Thickness)
    m.Hint = option1 ? "Measure Thickness" : "Measure Clearance";
  Changed();
}

void DeleteActiveAnnotation() {
  const int i = g.Scene.ActiveAnnotationIndex;
  if (i < 0 || i >= AnnotationCount()) return;
  if (CenteredMessageDlg("Do you want to delete the selected Annotation?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  ClearHotPickReadout();
  RemoveAnnotation(i);
  g.Scene.ActiveAnnotationIndex = AnnotationCount() - 1;
  Changed();
}

void DeleteAllAnnotations() {
  ClearPickSlots(0);
  if (g.Scene.Annotations.empty()) return;
  if (CenteredMessageDlg("Do you want to delete all Annotation ?", TMsgDlgType::Confirmation,
                         mbYes | mbNo) != mrYes)
    return;
  ClearHotPickReadout();
  for (int i = AnnotationCount() - 1; i >= 0; --i) RemoveAnnotation(i);
  g.Scene.ActiveAnnotationIndex = -1;
  Changed();
}

void AddBackgroundTextByDialog(const TNoteDialog& dialog) {
  std::vector<std::string> lines;
  std::string height = "14";
  if (!dialog || !dialog(lines, height)) return;
  int h = TextHeight(height);
  if (h < 0) {
    CenteredMessageDlg("The Textheight is invalid. The default Height will be used.",
                       TMsgDlgType::Error, mbOK);
    h = 14;
  }
  AddBackgroundText(JoinLines(lines), h);
  Changed();
}

void ChangeBackgroundTextByDialog(const TNoteDialog& dialog) {
  const int i = g.Scene.ActiveAnnotationIndex;
  const TAnnotation* a = ActiveAnnotation();
  if (!a || a->Kind != kAnnotationBackgroundText) return;
  ShowNoteMemo(i);
  std::vector<std::string> lines = g.UiState.Measure.NoteMemo;
  std::string height = std::to_string(a->TextSize);
  const int old_height = a->TextSize;
  if (!dialog || !dialog(lines, height)) return;
  int h = TextHeight(height);
  if (h < 0) {
    CenteredMessageDlg("The Textheight is invalid. The old Height will be used.",
                       TMsgDlgType::Error, mbOK);
    h = old_height;
  }
  ChangeAnnotationText(i, JoinLines(lines), h);
  Changed();
}

void ToggleInformationTool() {
  TUiState& u = g.UiState;
  u.Tools.Information = !u.Tools.Information;
  if (!u.Tools.Information) {
    InformationToolDone();
    return;
  }
  CancelZoomInMode();
  StopAutoRotation();
  TDisplayState& d = g.Display;
  d.InfoShellIndex = 0;
  if (g.Scene.FileCount == 1) {
    d.InfoFileIndex = 1;
    if (g.Scene.Files[1].ShellCount == 1) d.InfoShellIndex = 1;
  } else {
    d.InfoFileIndex = 0;
  }
  ShowRightPanelPage(u.RightPanelMode, kRightPanelInformation);
  u.RightPanelMode = kRightPanelInformation;
  CloseOtherToolPanels(0);
  u.Tools.Information = true;
  d.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  CallService(Services().UpdateToolToggleButtons);
  FitToScreen();
  UpdateInfoFilePanel();
}

void InformationToolDone() {
  TUiState& u = g.UiState;
  ShowRightPanelPage(u.RightPanelMode, kRightPanelElementList);
  u.RightPanelMode = kRightPanelElementList;
  u.Tools.Information = false;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  CallService(Services().UpdateToolToggleButtons);
  Changed();
}

void UpdateInfoFilePanel() {
  TInformationPanelState& info = g.UiState.Information;
  const TDisplayState& d = g.Display;
  const int file = d.InfoFileIndex, shell = d.InfoShellIndex;
  long double volume = 0, surface = 0;
  long long facets = 0, bad_edges = 0;
  TVector3 lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
  auto grow = [&lo, &hi](const TVector3& a, const TVector3& b) {
    lo = {std::fmin(lo.X, a.X), std::fmin(lo.Y, a.Y), std::fmin(lo.Z, a.Z)};
    hi = {std::fmax(hi.X, b.X), std::fmax(hi.Y, b.Y), std::fmax(hi.Z, b.Z)};
  };
  const bool file_valid = file >= 1 && file <= g.Scene.FileCount;
  if (!file_valid || (shell < 1 && file == 0)) {
    info.AllShells.clear();
    info.ShellButtonsEnabled = false;
    info.SelPanel = "All Files";
    info.FileInfo = Format(" Files: %.0f ", g.Scene.FileCount);
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      const TFileSet& fs = g.Scene.Files[static_cast<size_t>(f)];
      for (int s = 1; s <= fs.ShellCount; ++s) {
        const TShell& sh = fs.Shells[static_cast<size_t>(s)];
        grow(sh.BoxMin, sh.BoxMax);
        facets += sh.FacetCount;
        bad_edges += sh.BadEdgeCount;
        volume += sh.Volume;
        surface += sh.Area;
      }
    }
  } else {
    const TFileSet& fs = g.Scene.Files[static_cast<size_t>(file)];
    info.SelPanel = fs.Name;
    if (shell < 1 || shell > fs.ShellCount) {
      info.AllShells = " All Shells";
      info.ShellButtonsEnabled = true;
      info.FileInfo = Format(" Shells: %.0f ", fs.ShellCount);
      facets = fs.FacetTotal;
      bad_edges = fs.BadEdgeTotal;
      for (int s = 1; s <= fs.ShellCount; ++s) {
        volume += fs.Shells[static_cast<size_t>(s)].Volume;
        surface += fs.Shells[static_cast<size_t>(s)].Area;
      }
      grow(fs.BoxMin, fs.BoxMax);
    } else {
      const TShell& sh = fs.Shells[static_cast<size_t>(shell)];
      info.FileInfo = sh.Name;
      info.AllShells = Format(" Sh.: %.0f ", shell);
      info.ShellButtonsEnabled = true;
      facets = sh.FacetCount;
      bad_edges = sh.BadEdgeCount;
      volume = sh.Volume;
      surface = sh.Area;
      grow(sh.BoxMin, sh.BoxMax);
    }
  }
  auto big = [](long double v, const char* small_format, const char* large_format) {
    const double x = static_cast<double>(v);
    return Format(std::fabs(x) < 1000000 ? small_format : large_format, x);
  };
  info.Facets = Format("%.0f", static_cast<double>(facets));
  info.BadEdges = Format("%.0f", static_cast<double>(bad_edges));
  info.Volume = big(volume, "%7.1f", "%7.5g");
  info.Surface = big(surface, "%7.1f", "%7.5g");
  const long double size[3] = {static_cast<long double>(hi.X) - lo.X,
                               static_cast<long double>(hi.Y) - lo.Y,
                               static_cast<long double>(hi.Z) - lo.Z};
  for (int i = 0; i < 3; ++i) info.Size[i] = big(size[i], "%8.3f", "%8.6g");
  Ui().UiStateChanged();
}

void StepInfoShell(int step) {
  TDisplayState& d = g.Display;
  if (d.InfoFileIndex < 1 || d.InfoFileIndex > g.Scene.FileCount) return;
  const int count = g.Scene.Files[static_cast<size_t>(d.InfoFileIndex)].ShellCount;
  if (count <= 1) return;
  // 0 (all shells) sits between the last shell and the first.
  d.InfoShellIndex = (d.InfoShellIndex + (step < 0 ? count : 1)) % (count + 1);
  UpdateInfoFilePanel();
  Ui().RedrawView();
}

}  // namespace vx
