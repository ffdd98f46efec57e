#include "app/preferences_model.h"

#include "app/qt_helpers.h"
#include "display/gl_state.h"
#include "display/trackball.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vx {

namespace {

constexpr int kPadCentre = 35;
constexpr int kPadRadius = 30;
constexpr int kSunHalf = 8;

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

TPreferencesView LoadPreferences(const TSettingValues& s, bool wheel_mouse_present) {
  TPreferencesView v;
  v.ShortMessageFile = s.ShortMessageFile;
  for (int i = 0; i < 4; ++i) v.LightPositionEdit[i] = s.LightPosition[i];
  v.StlColorEdit[0] = s.StlColorR;
  v.StlColorEdit[1] = s.StlColorG;
  v.StlColorEdit[2] = s.StlColorB;
  v.Background2DEdit[0] = s.Setting2D_CustomBackgroundR;
  v.Background2DEdit[1] = s.Setting2D_CustomBackgroundG;
  v.Background2DEdit[2] = s.Setting2D_CustomBackgroundB;
  v.DoubleSize = s.InfoWindowSize >= 308;
  v.SortOnLoad = s.SortShellsOnLoad != 0;
  v.SortKey = s.SortShellsOnLoad >= 1 && s.SortShellsOnLoad <= 4 ? s.SortShellsOnLoad : 3;
  v.SortUp = s.SortShellsOnLoadDirection == 1;
  v.UnitsMM = s.Units == 1;
  v.CViewsShow = s.CView_LoadShow;
  v.PreHighlight = s.PreHighlighte;
  v.RotateScreenCenter = s.RotScreenCenter;
  v.Perspective = s.PerspectiveView;
  v.ShadeModeResets = s.ResetLokalShadeMode;
  v.Load_sBad = s.Load_sBad;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(s.AniTime));
  v.AniTimeText = text;
  v.ShadeWithEdges = s.DisplayMode == 0;
  v.FastMove = s.FastMove >= 1 && s.FastMove <= 3 ? s.FastMove : 0;
  v.FpsOn = std::clamp(s.FastMoveAutoOn, 1, 10);
  v.FpsOff = std::clamp(s.FastMoveAutoOff, 1, 10);
  v.BackFaces = s.DisplayBackfaces >= 1 && s.DisplayBackfaces <= 3 ? s.DisplayBackfaces : 0;
  v.BadEdges = s.ShowBadEdges;
  v.Orientation = s.ShowOrientation;
  v.CS0 = s.ShowCS0;
  v.AutoUpdate = s.AutoUpdate;
  v.SaveWindowSize = s.SaveWindowSize;
  v.StlAssignColor = s.StlRandomColor;
  v.LoadColored = s.LoadColored;
  v.SaveColored = s.SaveColored;
  v.Smooth3DS = s.Create3DSSmoothGroups;
  v.IgsBreps = s.IGS_CreateBreps;
  v.StepBreps = s.STEP_CreateBreps;
  v.Transparency = std::clamp(s.Transparency, 5, 75);
  v.Shininess = std::clamp(s.Shiness, 0, 100);
  v.HardwareAcceleration = s.HardwareAcceleration;
  v.WheelZoom = std::clamp(s.WheelZoom, 5, 100);
  v.UseAA = s.AppyAA;
  v.WheelZoomEnabled = wheel_mouse_present;
  v.PrintPortrait = s.PrintFormat == 1;
  v.JpegQuality = std::clamp(s.JpegQuality, 30, 100);
  v.Resolution2D = std::clamp(s.Setting2D_Resolution, 8, 99);
  v.Background2D = s.Setting2D_BackgroundColor >= 1 && s.Setting2D_BackgroundColor <= 3
                       ? s.Setting2D_BackgroundColor
                       : 0;
  v.AALines = s.Use2D_AALines;
  v.SmallLines = s.UseSmallLines;
  return v;
}

bool ParseAnimationTime(const std::string& text, float& seconds) {
  std::string t;
  bool comma_done = false;
  for (char c : text) {
    char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (l == ',' && !comma_done) {
      l = '.';
      comma_done = true;
    }
    if (l == ' ' || l == 's' || l == 'e' || l == 'c') continue;
    t.push_back(l);
  }
  float v = 0;
  if (!ParseEditFloat(t, v) || !(v >= 0)) return false;
  seconds = v;
  return true;
}

bool AnimationTimeKeySwallowed(char32_t c) {
  if (c == '\r' || c == '\n' || c == 27) return true;
  if ((c >= '0' && c <= '9') || c == ',' || c == '.') return false;
  return c >= 33;
}

TFpsCheck CheckFpsOnChanged(int on, int off) {
  TFpsCheck r{std::clamp(on, 1, 10), std::clamp(off, 1, 10), nullptr};
  if (r.On + 1 > r.Off) {
    r.Message = "FPS On must be at least 1 lower than FPS Off!";
    r.On = std::clamp(r.Off - 1, 1, 10);
  }
  return r;
}

TFpsCheck CheckFpsOffChanged(int on, int off) {
  TFpsCheck r{std::clamp(on, 1, 10), std::clamp(off, 1, 10), nullptr};
  if (r.On + 1 > r.Off) {
    r.Message = "FPS Off must be at least 1 greater than FPS On!";
    r.Off = std::clamp(r.On + 1, 1, 10);
  }
  return r;
}

bool ApplyPreferences(const TPreferencesView& v) {
  TSettingValues& s = g.Settings;
  s.ShortMessageFile = v.ShortMessageFile;
  s.InfoWindowSize = v.DoubleSize ? 308 : 154;
  if (v.SortOnLoad) {
    s.SortShellsOnLoad = v.SortKey >= 1 && v.SortKey <= 4 ? v.SortKey : 3;
    s.SortShellsOnLoadDirection = v.SortUp ? 1 : 2;
  } else {
    s.SortShellsOnLoad = 0;
  }
  s.Units = v.UnitsMM ? 1 : 2;
  if (v.FastMove >= 1 && v.FastMove <= 3) s.FastMove = v.FastMove;
  s.PreHighlighte = v.PreHighlight;

  float seconds = 0;
  if (!ParseAnimationTime(v.AniTimeText, seconds)) {
    CenteredMessageDlg(kAnimationTimeMessage, TMsgDlgType::Error, mbOK);
    return false;
  }
  s.AniTime = seconds;
  s.RotScreenCenter = v.RotateScreenCenter;
  s.PerspectiveView = v.Perspective;
  s.ResetLokalShadeMode = v.ShadeModeResets;
  s.Load_sBad = v.Load_sBad;
  s.CView_LoadShow = v.CViewsShow;
  s.DisplayMode = v.ShadeWithEdges ? 0 : 1;

  switch (s.FastMove) {
    case 1:
      g.UiState.Display.FastMove = TFastMoveMode::On;
      break;
    case 2:
      g.UiState.Display.FastMove = TFastMoveMode::Off;
      break;
    case 3:
      g.UiState.Display.FastMove = TFastMoveMode::Auto;
      break;
    default:
      break;
  }
  Ui().UiStateChanged();

  const bool fast_move_auto = v.FastMove == 3;
  if (fast_move_auto) {
    s.FastMoveAutoOn = v.FpsOn;
    s.FastMoveAutoOff = v.FpsOff;
  }
  if (v.BackFaces >= 1 && v.BackFaces <= 3) s.DisplayBackfaces = v.BackFaces;
  s.ShowOrientation = v.Orientation;
  s.ShowCS0 = v.CS0;
  s.ShowBadEdges = v.BadEdges;
  s.AutoUpdate = v.AutoUpdate;
  s.SaveWindowSize = v.SaveWindowSize;
  s.StlRandomColor = v.StlAssignColor;
  s.StlColorR = v.StlColorEdit[0];
  s.StlColorG = v.StlColorEdit[1];
  s.StlColorB = v.StlColorEdit[2];
  s.LoadColored = v.LoadColored;
  s.SaveColored = v.SaveColored;
  s.Transparency = v.Transparency;
  s.Shiness = v.Shininess;
  s.HardwareAcceleration = v.HardwareAcceleration;
  s.AppyAA = v.UseAA;
  s.Create3DSSmoothGroups = v.Smooth3DS;
  s.IGS_CreateBreps = v.IgsBreps;
  s.STEP_CreateBreps = v.StepBreps;
  s.WheelZoom = v.WheelZoom;
  s.PrintFormat = v.PrintPortrait ? 1 : 2;
  s.JpegQuality = v.JpegQuality;
  for (int i = 0; i < 4; ++i) s.LightPosition[i] = v.LightPositionEdit[i];
  s.Setting2D_Resolution = v.Resolution2D;
  if (v.Background2D >= 1 && v.Background2D <= 3) s.Setting2D_BackgroundColor = v.Background2D;
  s.Setting2D_CustomBackgroundR = v.Background2DEdit[0];
  s.Setting2D_CustomBackgroundG = v.Background2DEdit[1];
  s.Setting2D_CustomBackgroundB = v.Background2DEdit[2];
  s.Use2D_AALines = v.AALines;
  s.UseSmallLines = v.SmallLines;

  SaveSettings(fast_move_auto);
  g.Display.PaintTransparency = static_cast<float>(s.Transparency) / 100.0f;
  SetMaterialShininess(s.Shiness);
  return true;
}

// ---- Light pad ----

TLightPad LightPadFor(const float light[4]) {
  TLightPad pad;
  for (int i = 0; i < 4; ++i) pad.Light[i] = light[i];
  pad.SunLeft = RoundToInt(light[0] + kPadCentre - kSunHalf);
  pad.SunTop = RoundToInt(-light[1] + kPadCentre - kSunHalf);
  return pad;
}

namespace {

void PlaceLight(TLightPad& pad, int dx, int dy) {
  pad.SunLeft = dx + kPadCentre - kSunHalf;
  pad.SunTop = dy + kPadCentre - kSunHalf;
  pad.Light[0] = static_cast<float>(dx);
  pad.Light[1] = static_cast<float>(-dy);
  const float r = static_cast<float>(kPadRadius);
  pad.Light[2] = static_cast<float>(
      RoundToInt(r * TrackballProject(pad.Light[0] / r, pad.Light[1] / r, 0.9f)));
  pad.Light[3] = 0;
}

}  // namespace

bool LightPadPress(TLightPad& pad, int x, int y) {
  const int dx = x - kPadCentre, dy = y - kPadCentre;
  if (RoundToInt(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)) >=
      kPadRadius)
    return false;
  PlaceLight(pad, dx, dy);
  return true;
}

void LightPadDrag(TLightPad& pad, int x, int y) {
  int dx = x - kPadCentre, dy = y - kPadCentre;
  const int d = RoundToInt(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  if (d > kPadRadius) {
    dx = RoundToInt(static_cast<double>(dx) * kPadRadius / d);
    dy = RoundToInt(static_cast<double>(dy) * kPadRadius / d);
  }
  PlaceLight(pad, dx, dy);
}

std::string LightPadCaption(const float light[4]) {
  char text[64];
  std::snprintf(text, sizeof text, "Light at %d %d", RoundToInt(light[0]), RoundToInt(light[1]));
  return text;
}

uint32_t SwatchColourValue(const float rgb[3]) {
  uint32_t c = 0;
  for (int i = 0; i < 3; ++i)
    c |= (static_cast<uint32_t>(RoundToInt(rgb[i] * 255.0)) & 255u) << (8 * i);
  return c;
}

uint32_t SwatchTransparentColour(uint32_t colour_value) {
  return colour_value == 0x0000FFu ? 0xFFFFFFu : 0x0000FFu;
}

// ---- After the dialog ----

TPreferencesBefore PreferencesBefore(const TProgramState& p) {
  TPreferencesBefore b;
  b.HardwareAcceleration = p.Settings.HardwareAcceleration;
  b.DisplayBackfaces = p.Settings.DisplayBackfaces;
  b.PaintTransparency = p.Display.PaintTransparency;
  b.UseSmallLines = p.Settings.UseSmallLines;
  b.InfoWindowSize = p.Settings.InfoWindowSize;
  b.PreHighlighte = p.Settings.PreHighlighte;
  b.PerspectiveView = p.Settings.PerspectiveView;
  return b;
}

TPreferencesFollowUp PlanPreferencesFollowUp(const TPreferencesBefore& before,
                                             const TProgramState& after, bool mode_3d,
                                             bool light_normal) {
  TPreferencesFollowUp f;
  const TSettingValues& s = after.Settings;
  if (mode_3d) {
    if (s.HardwareAcceleration != before.HardwareAcceleration) {
      f.HardwareWarning = s.HardwareAcceleration;
      f.HardwareCheck = true;
      f.RecreatePanel = true;
    }
    f.PreHighlightCheck = s.PreHighlighte != before.PreHighlighte;
    if (s.DisplayBackfaces != before.DisplayBackfaces && s.DisplayBackfaces >= 1 &&
        s.DisplayBackfaces <= 3) {
      f.BackFaces = static_cast<TBackFaceChoice>(s.DisplayBackfaces);
      f.Redraw = true;
    }
    if (after.Display.PaintTransparency != before.PaintTransparency) f.Redraw = true;
    if (light_normal) {
      f.ResetLight = true;
      f.Redraw = true;
    }
    f.RightPanelWidth = s.InfoWindowSize != before.InfoWindowSize;
    if (s.PerspectiveView != before.PerspectiveView) {
      f.Redraw = true;
      f.TogglePerspective = s.PerspectiveView != after.UiState.ViewChecks.PerspectiveView;
    }
  } else if (s.UseSmallLines != before.UseSmallLines) {
    f.SmallLines = true;
    f.CalcStatusBar = true;
    f.Redraw = true;
  }
  return f;
}

}  // namespace vx
