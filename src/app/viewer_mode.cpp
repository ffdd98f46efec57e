#include "app/viewer_mode.h"

#include "app/dialogs/dialog_support.h"
#include "app/dialogs/start_exe_box.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"

#include <QApplication>

namespace vx {

namespace {
TCarriedSettingsReader carried_reader;
TStartDialogRunner start_runner;

bool RunQtStartDialog(const std::string& message, bool viewer, bool& hardware_acceleration) {
  TStartExeBox box(message, viewer, QApplication::activeWindow());
  box.SetHardwareAcceleration(hardware_acceleration);
  const bool started = ExecDialog(box) == QDialog::Accepted;
  hardware_acceleration = box.UseHardwareAcceleration();
  return started;
}
}  // namespace

void ApplyViewerSettings(TSettingValues& s, uint8_t locale_units, bool wheel_mouse,
                         bool draw_strips_active) {
  s.AutoUpdate = false;
  s.PreHighlighte = true;
  s.DisplayMode = 1;
  s.InfoWindowSize = 154;
  s.Units = locale_units;
  s.FastMove = 3;
  s.FastMoveAutoOn = 1;
  s.FastMoveAutoOff = 2;
  s.DisplayBackfaces = 3;
  s.ShowOrientation = true;
  s.ShowCS0 = false;
  s.ShowBadEdges = false;
  s.ResetLokalShadeMode = true;
  s.SaveWindowSize = true;
  s.Transparency = 55;
  s.Shiness = 50;
  s.RotScreenCenter = true;
  s.PerspectiveView = false;
  s.Load_sBad = true;
  s.AppyAA = true;
  s.Create3DSSmoothGroups = false;
  s.Setting2D_Resolution = 32;
  s.Setting2D_CustomBackgroundR = s.Setting2D_CustomBackgroundG = s.Setting2D_CustomBackgroundB =
      0.75f;
  s.Setting2D_BackgroundColor = 1;
  const float light[4] = {4, 4, 26, 0};
  for (int i = 0; i < 4; ++i) s.LightPosition[i] = light[i];
  s.HardwareAcceleration = false;
  s.WheelZoom = wheel_mouse ? 60 : 15;
  s.PrintFormat = 2;
  s.JpegQuality = 90;
  s.Back_Red = s.Back_Green = s.Back_Blue = 0.753f;
  s.Back_Top = 0.5f;
  s.Blend_Background = true;
  s.Smooth_Angle = 0.0f;
  s.Wire_Angle = 20.0f;
  s.PlaneTolerance = 2.0f;
  s.SurfaceTolerance = 25.0f;
  s.SortShellsOnLoad = 3;
  s.SortShellsOnLoadDirection = 2;
  s.CView_LoadShow = false;
  s.AniTime = 1.5f;
  s.Use2D_AALines = false;
  s.UseSmallLines = false;
  s.DrawStrips = draw_strips_active;
}

TWindowBox ViewerWindowBox(const TScreenRect& work_area) {
  TWindowBox b{0, 0, 800, 640};
  FitWindowToWorkArea(b.Left, b.Top, b.Width, b.Height, work_area);
  return b;
}

TStartExeLayout StartExeBoxLayout(bool has_message, bool viewer) {
  TStartExeLayout l;
  l.Logo = {true, 8, 8, 145, 40};
  l.Link = {true, 8, 52, 180, 16};
  l.Maker = {true, 8, 70, 180, 16};
  l.HWGroup = {true, 200, 4, 189, 84};
  l.Memo = {true, 8, 96, 381, 136};
  l.NoMessage = {true, 8, 104, 381, 24};
  l.LicenseLabel = {true, 8, 241, 120, 16};
  l.LicenseButton = {true, 8, 266, 90, 25};
  l.Start = {true, 224, 266, 75, 25};
  l.Abort = {true, 310, 266, 75, 25};
  if (has_message) {
    l.NoMessage.Visible = false;
  } else {
    l.Memo.Visible = false;
    // Above the licence button, which the smaller layout moves up to 115.
    l.NoMessage.Top = 88;
    l.Start.Top = l.Abort.Top = 140;
    l.LicenseLabel.Top = 116;
    l.LicenseButton.Top = 115;
    l.ClientHeight = 210;
  }
  if (!viewer) {
    l.LicenseLabel.Visible = l.LicenseButton.Visible = l.HWGroup.Visible = l.Abort.Visible = false;
    l.Start.Left = 161;
    for (TControlPlace* p : {&l.Logo, &l.Link, &l.Maker}) p->Left += 116;
  }
  return l;
}

std::string StartMessageShown(const std::string& message) { return CutUtf8(message, 2001); }

void SetCarriedSettingsReader(TCarriedSettingsReader reader) { carried_reader = std::move(reader); }

void SetStartDialogRunner(TStartDialogRunner runner) { start_runner = std::move(runner); }

void ApplyCarriedSettings(const TCarriedSettings& c, bool own) {
  g.Publish.PublishDisplayFlags = c.Flags;
  g.Publish.PublishedMessage = c.StartMessage;
  if (!c.HasSettings || (c.Flags & kPublishNoViewerSettings)) return;
  TDisplayChecks& d = g.UiState.Display;
  d.Smooth = (c.Flags & kPublishSmooth) != 0;
  d.RenderMode = (c.Flags & kPublishShadeWithEdges) ? kModeShadedEdges : kModeShaded;
  const uint8_t back = c.Flags & (kPublishBackfaceColor | kPublishBackfaceNone);
  d.BackFaces = back == (kPublishBackfaceColor | kPublishBackfaceNone) ? TBackFaceChoice::SameColor
                : back == kPublishBackfaceColor                        ? TBackFaceChoice::BackColor
                                                                       : TBackFaceChoice::None;
  if (own) {
    g.Settings.DisplayMode = d.RenderMode;
    g.Settings.DisplayBackfaces = static_cast<int32_t>(d.BackFaces);
    g.Settings.HardwareAcceleration = false;
    g.Settings.Use2D_AALines = false;
  }
  g.Display.BackgroundRed = c.Background[0];
  g.Display.BackgroundGreen = c.Background[1];
  g.Display.BackgroundBlue = c.Background[2];
  g.Display.BackgroundTop = c.Background[3];
  g.Display.BackgroundBlend = c.BackgroundBlend;
  g.Publish.PublishStartView = c.StartView;
  g.Settings.Wire_Angle = c.WireAngle;
  g.Settings.Smooth_Angle = c.SmoothAngle;
}

void ViewerOpenFile(std::string& file, int64_t offset) {
  const bool own = g.Startup.ExeCarriesData;
  g.Startup.ViewerStartCancelled = false;
  TCarriedSettings carried;
  for (bool first = true;; first = false) {
    carried = carried_reader ? carried_reader(file, offset) : TCarriedSettings();
    if (carried.Read || !own) break;
    // The viewer's own data: say what is wrong, then let the user choose a file to show.
    if (!carried.Problem.empty())
      CenteredMessageDlg(carried.Problem, TMsgDlgType::Error, mbOK);
    else if (!first)
      CenteredMessageDlg("This File is not supported!\r\nPlease check " + g.Startup.WebAddress +
                             " for a newer Vexlora Viewer.",
                         TMsgDlgType::Error, mbOK);
    TOpenDialogRequest request;
    request.Title = kOpenWithViewerTitle;
    request.Filters = {{"All supported Files", "*.vxl;*.exe;*.stl"},
                       {"Vexlora-File (*.vxl)", "*.vxl"},
                       {"Published viewers (created by Vexlora)", "*"}};
    request.MultiSelect = false;
    std::vector<std::string> names;
    int index = 1;
    if (!Ui().OpenFileDialog(request, names, index) || names.empty()) break;
    file = names.front();
    offset = 0;
  }
  g.Mesh.OperationFailed = !carried.Read;
  if (!carried.Read) return;
  g.Load.ViewOnlyData = carried.ViewOnly;
  g.Load.LoadedMinorVersion = carried.MinorVersion;
  g.Load.SceneDataOffset = carried.DataStart;
  ApplyCarriedSettings(carried, own);
  if (!own && carried.StartMessage.empty()) return;
  bool hardware = g.Settings.HardwareAcceleration;
  const bool started = start_runner ? start_runner(carried.StartMessage, own, hardware)
                                    : RunQtStartDialog(carried.StartMessage, own, hardware);
  if (!own) return;
  if (!started) {
    g.Startup.ViewerStartCancelled = true;
    g.Mesh.OperationFailed = true;
    return;
  }
  g.Settings.HardwareAcceleration = hardware;
}

TViewerStartOutcome ViewerStartOutcome(bool exe_carries_data, bool operation_failed,
                                       bool cancelled) {
  TViewerStartOutcome o;
  if (operation_failed) {
    o.HideElementList = true;
    o.ShowNoDataMessage = !cancelled;
    o.AbortStart = true;
  }
  o.StartDelayedLoader = exe_carries_data && !operation_failed;
  return o;
}

}  // namespace vx
