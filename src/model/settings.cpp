#include "model/settings.h"

#include "model/dialog_answers.h"
#include "model/globals.h"
#include "model/startup_questions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vx {

// ---- Typed readers ----

namespace {

// Deletes a value of another kind before its default is written over it.
void ReplaceWithDefault(TSettingsKey& key, const std::string& name, bool present,
                        const TStoredValue& def) {
  if (present) key.DeleteValue(name);
  key.Write(name, def);
  g.Store.SettingsChanged = true;
}

}  // namespace

void RegWriteBool(TSettingsKey& key, const std::string& name, bool v) {
  key.Write(name, TStoredValue::FromInteger(v ? 1 : 0));
}

void RegWriteInt(TSettingsKey& key, const std::string& name, int32_t v) {
  key.Write(name, TStoredValue::FromInteger(v));
}

void RegWriteFloat(TSettingsKey& key, const std::string& name, double v) {
  key.Write(name, TStoredValue::FromBinary(EncodeDouble(v)));
}

void RegWriteString(TSettingsKey& key, const std::string& name, const std::string& v) {
  key.Write(name, TStoredValue::FromString(v));
}

bool RegReadBoolDef(TSettingsKey& key, const std::string& name, bool def) {
  TStoredValue v;
  bool present = key.Read(name, v);
  if (present && v.Kind == TStoredKind::Integer) return v.Integer != 0;
  ReplaceWithDefault(key, name, present, TStoredValue::FromInteger(def ? 1 : 0));
  return def;
}

int32_t RegReadIntDef(TSettingsKey& key, const std::string& name, int32_t min, int32_t max,
                      int32_t def) {
  TStoredValue v;
  bool present = key.Read(name, v);
  if (present && v.Kind == TStoredKind::Integer && v.Integer >= min && v.Integer <= max) {
    return v.Integer;
  }
  // An integer out of range is simply overwritten; only another kind is deleted first.
  ReplaceWithDefault(key, name, present && v.Kind != TStoredKind::Integer,
                     TStoredValue::FromInteger(def));
  return def;
}

float RegReadFloatDef(TSettingsKey& key, const std::string& name, double min, double max,
                      double def) {
  TStoredValue v;
  bool present = key.Read(name, v);
  double d = 0;
  bool is_double = present && v.Kind == TStoredKind::Binary && DecodeDouble(v.Bytes, d);
  // A NaN fails both comparisons and so counts as out of range.
  if (is_double && d >= min && d <= max) return static_cast<float>(d);
  ReplaceWithDefault(key, name, present && !is_double, TStoredValue::FromBinary(EncodeDouble(def)));
  return static_cast<float>(def);
}

void RegReadStringDef(TSettingsKey& key, const std::string& name, const std::string& def,
                      std::string& s) {
  TStoredValue v;
  bool present = key.Read(name, v);
  if (present && v.Kind == TStoredKind::String) {
    s = v.Text;
    return;
  }
  ReplaceWithDefault(key, name, present, TStoredValue::FromString(def));
  s = def;
}

bool RegReadPlatformRecord(TSettingsKey& key, const std::string& name, TRPPlatform& record) {
  TStoredValue v;
  if (key.Read(name, v) && v.Kind == TStoredKind::Binary && v.Bytes.size() == kRPPlatformBytes) {
    record = DecodeRPPlatform(v.Bytes.data());
    return true;
  }
  g.Store.SettingsChanged = true;
  return false;
}

// ---- Window placement ----

void FitWindowToWorkArea(int32_t& left, int32_t& top, int32_t& width, int32_t& height,
                         const TScreenRect& wa) {
  constexpr int32_t kMinWidth = 300, kMinHeight = 210;
  left = std::max(left, wa.Left);
  top = std::max(top, wa.Top);
  if (left + width > wa.Right) {
    width = wa.Right - left - 100;
    // A window far to the right would come out with no width at all: keep it usable instead.
    if (width < kMinWidth) {
      width = std::min(kMinWidth, wa.Right - wa.Left);
      left = std::max(wa.Left, wa.Right - width);
    }
  }
  if (top + height > wa.Bottom) {
    height = wa.Bottom - top - 100;
    if (height < kMinHeight) {
      height = std::min(kMinHeight, wa.Bottom - wa.Top);
      top = std::max(wa.Top, wa.Bottom - height);
    }
  }
}

// ---- LoadSettings ----

namespace {

// Numeric order of "Pf<n>" names, so Pf2 comes before Pf10 whatever order the store lists.
bool PlatformNameLess(const std::string& a, const std::string& b) {
  auto number = [](const std::string& s, int64_t& n) {
    const char* first = s.data() + 2;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    return ec == std::errc() && ptr == last;
  };
  int64_t na = 0, nb = 0;
  bool a_num = number(a, na), b_num = number(b, nb);
  if (a_num != b_num) return a_num;  // names without a number go last
  if (a_num && na != nb) return na < nb;
  return a < b;
}

void LoadPlatforms(TSettingsKey& root) {
  auto key = root.OpenSubKey("Platforms", true);
  std::vector<std::string> names;
  if (key) {
    for (auto& n : key->ValueNames()) {
      if (n.size() >= 2 && n.compare(0, 2, "Pf") == 0) names.push_back(n);
    }
  }
  std::sort(names.begin(), names.end(), PlatformNameLess);
  g.Store.PlatformList.assign(names.size() + 1, TRPPlatform());
  for (size_t i = 0; i < names.size(); ++i)
    RegReadPlatformRecord(*key, names[i], g.Store.PlatformList[i + 1]);
  int32_t count = static_cast<int32_t>(names.size());
  if (count > 0 && g.Settings.CurrentPlatform > count) g.Settings.CurrentPlatform = count;
}

void LoadMachineValues() {
  auto key = SettingsBackend().OpenMachineKey();
  if (!key) return;
  auto take = [&](const char* name, std::string& target) {
    TStoredValue v;
    if (key->Read(name, v) && v.Kind == TStoredKind::String && !v.Text.empty()) target = v.Text;
  };
  take("Mail", g.Startup.SupportMail);
  take("www", g.Startup.WebAddress);
  take("Language", g.Startup.LanguageCode);
}

void RunFirstStart(TSettingsKey& key) {
  bool take_system_units = false, no_smoothing = false;
  StartupQuestions(take_system_units, no_smoothing);
  TSettingValues& s = g.Settings;
  s.LastTip = 0;
  RegWriteInt(key, "LastTip", 0);
  RegWriteInt(key, "FirstStart", kFirstStartDone);
  s.FastMoveAutoOn = 1;
  RegWriteInt(key, "FastMoveAutoOn", 1);
  s.FastMoveAutoOff = 2;
  RegWriteInt(key, "FastMoveAutoOff", 2);
  s.Wire_Angle = 20.0f;
  RegWriteFloat(key, "Wire_Angle", 20.0);
  s.Back_Red = s.Back_Green = s.Back_Blue = 0.753f;
  s.Back_Top = 0.5f;
  s.Blend_Background = true;
  RegWriteFloat(key, "Back_Red", 0.753);
  RegWriteFloat(key, "Back_Green", 0.753);
  RegWriteFloat(key, "Back_Blue", 0.753);
  RegWriteFloat(key, "Back_Top", 0.5);
  RegWriteBool(key, "Blend_Background", true);
  g.Display.BackgroundRed = g.Display.BackgroundGreen = g.Display.BackgroundBlue = 0.753f;
  g.Display.BackgroundTop = 0.5f;
  if (take_system_units) {
    s.Units = g.Startup.LocaleUnits;
    RegWriteInt(key, "Units", g.Startup.LocaleUnits);
  }
  if (no_smoothing) {
    s.Smooth_Angle = 0;
    RegWriteFloat(key, "Smooth_Angle", 0.0);
  }
}

}  // namespace

void LoadSettings(const TDesktopInfo& desktop) {
  auto key_ptr = SettingsBackend().OpenUserKey(true);
  if (!key_ptr) return;
  TSettingsKey& k = *key_ptr;
  TSettingValues& s = g.Settings;

  s.AutoUpdate = RegReadBoolDef(k, "AutoUpdate", true);
  s.PreHighlighte = RegReadBoolDef(k, "PreHighlighte", true);
  RegReadStringDef(k, "ShortMessageFile", "", s.ShortMessageFile);
  s.SaveStrips = RegReadBoolDef(k, "SaveStrips", true);
  g.Startup.ShowTips =
      RegReadIntDef(k, "TipVersion", 0, 1000, TipVersionCurrent - 1) < TipVersionCurrent;
  s.LastTip = RegReadIntDef(k, "LastTip", 0, 42, 0);
  int32_t first_start = RegReadIntDef(k, "FirstStart", 0, 1000, 5);
  s.InfoWindowSize = RegReadIntDef(k, "InfoWindowSize", 0, 308, 154) >= 308 ? 308 : 154;
  s.SortShellsOnLoad = RegReadIntDef(k, "SortShellsOnLoad", 0, 4, 3);
  s.SortShellsOnLoadDirection = RegReadIntDef(k, "SortShellsOnLoadDirection", 0, 4, 2);
  s.Units = RegReadIntDef(k, "Units", 1, 2, g.Startup.LocaleUnits);
  s.RotScreenCenter = RegReadBoolDef(k, "RotScreenCenter", true);
  s.PerspectiveView = RegReadBoolDef(k, "PerspectiveView", false);
  s.Load_sBad = RegReadBoolDef(k, "Load_sBad", true);
  s.FastMove = RegReadIntDef(k, "FastMove", 1, 3, 3);
  s.DisplayMode = RegReadIntDef(k, "DisplayMode", 0, 1, 1);
  s.FastMoveAutoOn = RegReadIntDef(k, "FastMoveAutoOn", 1, 10, 1);
  s.FastMoveAutoOff = RegReadIntDef(k, "FastMoveAutoOff", 1, 10, 2);
  s.DisplayBackfaces = RegReadIntDef(k, "DisplayBackfaces", 1, 3, 3);
  s.ShowOrientation = RegReadBoolDef(k, "ShowOrientation", true);
  s.ShowCS0 = RegReadBoolDef(k, "ShowCS0", false);
  s.ShowBadEdges = RegReadBoolDef(k, "ShowBadEdges", false);
  s.ResetLokalShadeMode = RegReadBoolDef(k, "ResetLokalShadeMode", true);
  s.SaveWindowSize = RegReadBoolDef(k, "SaveWindowSize", true);
  s.StlRandomColor = RegReadBoolDef(k, "StlRandomColor", true);
  s.StlColorR = RegReadFloatDef(k, "StlColorR", 0, 1, 0.7);
  s.StlColorG = RegReadFloatDef(k, "StlColorG", 0, 1, 0.825);
  s.StlColorB = RegReadFloatDef(k, "StlColorB", 0, 1, 0.825);
  s.LoadColored = RegReadBoolDef(k, "LoadColored", true);
  s.SaveColored = RegReadBoolDef(k, "SaveColored", true);
  s.Transparency = RegReadIntDef(k, "Transparency", 5, 75, 55);
  s.Shiness = RegReadIntDef(k, "Shiness", 0, 100, 50);
  // The light pad writes x and y on both sides of its centre.
  s.LightPosition[0] = RegReadFloatDef(k, "LightPosition0", -30, 30, 4);
  s.LightPosition[1] = RegReadFloatDef(k, "LightPosition1", -30, 30, 4);
  s.LightPosition[2] = RegReadFloatDef(k, "LightPosition2", 0, 30, 26);
  s.LightPosition[3] = 0;
  s.HardwareAcceleration = RegReadBoolDef(k, "HardwareAcceleration", false);
  s.DrawStrips = RegReadBoolDef(k, "DrawStrips", g.Display.DrawStripsActive);
  g.Display.DrawStripsActive = s.DrawStrips;
  s.WheelZoom = RegReadIntDef(k, "WheelZoom", 5, 100, g.Startup.WheelMousePresent ? 60 : 15);
  s.PrintFormat = RegReadIntDef(k, "PrintFormat", 1, 2, 2);
  s.JpegQuality = RegReadIntDef(k, "JpegQuality", 30, 100, 90);
  s.AppyAA = RegReadBoolDef(k, "AppyAA", true);
  s.Create3DSSmoothGroups = RegReadBoolDef(k, "Create3DSSmoothGroups", false);
  s.IGS_CreateBreps = RegReadBoolDef(k, "IGS_CreateBreps", false);
  s.STEP_CreateBreps = RegReadBoolDef(k, "STEP_CreateBreps", false);

  // The background values belong together: when any of them had to be repaired, the whole
  // group falls back to its defaults for this run.
  g.Store.SettingsChanged = false;
  s.Back_Red = RegReadFloatDef(k, "Back_Red", 0, 1, 0.753);
  s.Back_Green = RegReadFloatDef(k, "Back_Green", 0, 1, 0.753);
  s.Back_Blue = RegReadFloatDef(k, "Back_Blue", 0, 1, 0.753);
  s.Back_Top = RegReadFloatDef(k, "Back_Top", -6.5, 1.5, 0.5);
  s.Blend_Background = RegReadBoolDef(k, "Blend_Background", true);
  if (g.Store.SettingsChanged) {
    s.Back_Red = s.Back_Green = s.Back_Blue = 0.753f;
    s.Back_Top = 0.5f;
    s.Blend_Background = true;
  }

  s.Smooth_Angle = RegReadFloatDef(k, "Smooth_Angle", 0, 90, 0);
  s.Wire_Angle = RegReadFloatDef(k, "Wire_Angle", 0, 90, 20);
  s.WinLeft = RegReadIntDef(k, "WinLeft", 0, desktop.ScreenWidth - 50, 0);
  s.WinTop = RegReadIntDef(k, "WinTop", 0, desktop.ScreenHeight - 50, 0);
  s.WinWidth = RegReadIntDef(k, "WinWidth", 300, 2000, 800);
  s.WinHeight = RegReadIntDef(k, "WinHeight", 210, 2000, 640);
  FitWindowToWorkArea(s.WinLeft, s.WinTop, s.WinWidth, s.WinHeight, desktop.WorkArea);
  s.WindowState = RegReadBoolDef(k, "WindowState", true);
  s.PlaneTolerance = RegReadFloatDef(k, "PlaneTolerance", 0, 360, 2);
  s.SurfaceTolerance = RegReadFloatDef(k, "SurfaceTolerance", 0, 360, 25);
  s.CView_LoadShow = RegReadBoolDef(k, "CView_LoadShow", false);
  s.AniTime = RegReadFloatDef(k, "AniTime", 0, 20, 1.5);
  s.Setting2D_Resolution = RegReadIntDef(k, "2D_Resolution", 8, 99, 32);
  s.Setting2D_CustomBackgroundR = RegReadFloatDef(k, "2D_CustomBackground_r", 0, 255, 0.75);
  s.Setting2D_CustomBackgroundG = RegReadFloatDef(k, "2D_CustomBackground_g", 0, 255, 0.75);
  s.Setting2D_CustomBackgroundB = RegReadFloatDef(k, "2D_CustomBackground_b", 0, 255, 0.75);
  s.Setting2D_BackgroundColor = RegReadIntDef(k, "2D_BackgroundColor", 1, 3, 1);
  s.Use2D_AALines = RegReadBoolDef(k, "Use2D_AALines", false);
  s.UseSmallLines = RegReadBoolDef(k, "UseSmallLines", false);
  s.CurrentPlatform = RegReadIntDef(k, "CurrentPlatform", 1, 10000, 1);
  RegReadStringDef(k, "UpdateHost", "", s.UpdateHost);
  RegReadStringDef(k, "PDFOwnerPasswordSuffix", "", s.PdfOwnerPasswordSuffix);

  LoadPlatforms(k);
  if (!g.Startup.ViewerMode) LoadMachineValues();
  if (first_start < kFirstStartDone) RunFirstStart(k);
}

bool StoredHardwareAcceleration() {
  auto key = SettingsBackend().OpenUserKey(false);
  if (!key) return false;
  TStoredValue v;
  return key->Read("HardwareAcceleration", v) && v.Kind == TStoredKind::Integer && v.Integer != 0;
}

void StoreHardwareAcceleration(bool on) {
  if (auto key = SettingsBackend().OpenUserKey(true))
    RegWriteBool(*key, "HardwareAcceleration", on);
}

void SaveSettings(bool save_fast_move_auto) {
  auto key_ptr = SettingsBackend().OpenUserKey(true);
  if (!key_ptr) return;
  TSettingsKey& k = *key_ptr;
  const TSettingValues& s = g.Settings;
  RegWriteBool(k, "AutoUpdate", s.AutoUpdate);
  RegWriteBool(k, "PreHighlighte", s.PreHighlighte);
  RegWriteString(k, "ShortMessageFile", s.ShortMessageFile);
  RegWriteInt(k, "InfoWindowSize", s.InfoWindowSize);
  RegWriteInt(k, "SortShellsOnLoad", s.SortShellsOnLoad);
  RegWriteInt(k, "SortShellsOnLoadDirection", s.SortShellsOnLoadDirection);
  RegWriteBool(k, "RotScreenCenter", s.RotScreenCenter);
  RegWriteBool(k, "PerspectiveView", s.PerspectiveView);
  RegWriteBool(k, "Load_sBad", s.Load_sBad);
  RegWriteInt(k, "Units", s.Units);
  RegWriteInt(k, "DisplayBackfaces", s.DisplayBackfaces);
  RegWriteInt(k, "FastMove", s.FastMove);
  RegWriteInt(k, "DisplayMode", s.DisplayMode);
  if (save_fast_move_auto) {
    RegWriteInt(k, "FastMoveAutoOn", s.FastMoveAutoOn);
    RegWriteInt(k, "FastMoveAutoOff", s.FastMoveAutoOff);
  }
  RegWriteBool(k, "ShowOrientation", s.ShowOrientation);
  RegWriteBool(k, "ShowCS0", s.ShowCS0);
  RegWriteBool(k, "ShowBadEdges", s.ShowBadEdges);
  RegWriteBool(k, "ResetLokalShadeMode", s.ResetLokalShadeMode);
  RegWriteBool(k, "SaveWindowSize", s.SaveWindowSize);
  RegWriteBool(k, "StlRandomColor", s.StlRandomColor);
  RegWriteFloat(k, "StlColorR", s.StlColorR);
  RegWriteFloat(k, "StlColorG", s.StlColorG);
  RegWriteFloat(k, "StlColorB", s.StlColorB);
  RegWriteBool(k, "LoadColored", s.LoadColored);
  RegWriteBool(k, "SaveColored", s.SaveColored);
  RegWriteInt(k, "Transparency", s.Transparency);
  RegWriteInt(k, "Shiness", s.Shiness);
  RegWriteFloat(k, "LightPosition0", s.LightPosition[0]);
  RegWriteFloat(k, "LightPosition1", s.LightPosition[1]);
  RegWriteFloat(k, "LightPosition2", s.LightPosition[2]);
  RegWriteBool(k, "HardwareAcceleration", s.HardwareAcceleration);
  RegWriteBool(k, "AppyAA", s.AppyAA);
  RegWriteBool(k, "Create3DSSmoothGroups", s.Create3DSSmoothGroups);
  RegWriteBool(k, "IGS_CreateBreps", s.IGS_CreateBreps);
  RegWriteBool(k, "STEP_CreateBreps", s.STEP_CreateBreps);
  RegWriteInt(k, "WheelZoom", s.WheelZoom);
  RegWriteInt(k, "PrintFormat", s.PrintFormat);
  RegWriteInt(k, "JpegQuality", s.JpegQuality);
  RegWriteBool(k, "CView_LoadShow", s.CView_LoadShow);
  RegWriteFloat(k, "AniTime", s.AniTime);
  RegWriteInt(k, "2D_Resolution", s.Setting2D_Resolution);
  RegWriteFloat(k, "2D_CustomBackground_r", s.Setting2D_CustomBackgroundR);
  RegWriteFloat(k, "2D_CustomBackground_g", s.Setting2D_CustomBackgroundG);
  RegWriteFloat(k, "2D_CustomBackground_b", s.Setting2D_CustomBackgroundB);
  RegWriteInt(k, "2D_BackgroundColor", s.Setting2D_BackgroundColor);
  RegWriteBool(k, "Use2D_AALines", s.Use2D_AALines);
  RegWriteBool(k, "UseSmallLines", s.UseSmallLines);
}

void SaveWindowPlacement(const TWindowPlacement& window) {
  auto k = SettingsBackend().OpenUserKey(true);
  if (!k) return;
  RegWriteInt(*k, "CurrentPlatform", g.Settings.CurrentPlatform);
  if (!g.Settings.SaveWindowSize) return;
  switch (window.State) {
    case TWindowShowState::Minimized:
      return;
    case TWindowShowState::Maximized:
      RegWriteBool(*k, "WindowState", true);
      return;
    case TWindowShowState::Normal:
      RegWriteBool(*k, "WindowState", false);
      RegWriteInt(*k, "WinLeft", window.Left);
      RegWriteInt(*k, "WinTop", window.Top);
      RegWriteInt(*k, "WinWidth", window.Width);
      RegWriteInt(*k, "WinHeight", window.Height);
      return;
  }
}

// ---- Single values ----

namespace {

bool ReadBool(const std::string& name, bool def) {
  auto k = SettingsBackend().OpenUserKey(true);
  return k ? RegReadBoolDef(*k, name, def) : def;
}

int32_t ReadInt(const std::string& name, int32_t min, int32_t max, int32_t def) {
  auto k = SettingsBackend().OpenUserKey(true);
  return k ? RegReadIntDef(*k, name, min, max, def) : def;
}

void WriteValue(const std::string& name, const TStoredValue& v) {
  if (auto k = SettingsBackend().OpenUserKey(true)) k->Write(name, v);
}

}  // namespace

bool LoadUseSpaceMouse() { return ReadBool("UseSpaceMouse", true); }
bool LoadAllowOnlineUpdate() { return ReadBool("AllowOnlineUpdate", true); }
void SaveAllowOnlineUpdate(bool value) { SaveSettingBool("AllowOnlineUpdate", value); }

int32_t TodayDayNumber() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Days from 1899-12-30 to the local date (civil-from-days arithmetic, proleptic Gregorian).
  int64_t y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days_since_1970 = era * 146097 + doe - 719468;
  return static_cast<int32_t>(days_since_1970 + 25569);
}

int32_t LoadNextUpdate() { return ReadInt("NextUpdate", 0, 999999, TodayDayNumber()); }
void SaveNextUpdate(int32_t day) { SaveSettingInt("NextUpdate", day); }
bool LoadUseFileInfo() { return ReadBool("UseFileInfo", false); }
void SaveUseFileInfo(bool value) { SaveSettingBool("UseFileInfo", value); }
int32_t LoadTipVersion() { return ReadInt("TipVersion", 0, 1000, TipVersionCurrent - 1); }
void SaveTipVersion(int32_t value) { SaveSettingInt("TipVersion", value); }
void SaveLastTip(int32_t value) { SaveSettingInt("LastTip", value); }
bool LoadSettingBool(const std::string& name, bool def) { return ReadBool(name, def); }

void SaveSettingBool(const std::string& name, bool value) {
  WriteValue(name, TStoredValue::FromInteger(value ? 1 : 0));
}

void SaveSettingFloat(const std::string& name, float value) {
  WriteValue(name, TStoredValue::FromBinary(EncodeDouble(value)));
}

void SaveSettingInt(const std::string& name, int32_t value) {
  WriteValue(name, TStoredValue::FromInteger(value));
}

void SaveBackgroundDefaults(bool blend, float red, float green, float blue, float top) {
  auto k = SettingsBackend().OpenUserKey(true);
  if (!k) return;
  RegWriteFloat(*k, "Back_Red", red);
  RegWriteFloat(*k, "Back_Green", green);
  RegWriteFloat(*k, "Back_Blue", blue);
  RegWriteFloat(*k, "Back_Top", top);
  RegWriteBool(*k, "Blend_Background", blend);
}

void BindDialogAnswersToSettings() {
  TDialogAnswerStore store;
  store.Load = [](const std::string& name) { return LoadSettingBool(name, false); };
  store.Save = [](const std::string& name, bool value) { SaveSettingBool(name, value); };
  SetDialogAnswerStore(std::move(store));
}

// ---- Lists ----

void LoadPenWidths() {
  auto k = SettingsBackend().OpenUserKey(true);
  if (!k) return;
  for (int i = 0; i < 8; ++i) {
    g.Store.PenWidths[i] = RegReadFloatDef(*k, "Pen" + std::to_string(i), 0, 10, 0.15);
  }
}

void SavePenWidths() {
  auto k = SettingsBackend().OpenUserKey(true);
  if (!k) return;
  for (int i = 0; i < 8; ++i) RegWriteFloat(*k, "Pen" + std::to_string(i), g.Store.PenWidths[i]);
}

namespace {

std::string RecentFileValueName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "RecentFiles%02d", n);
  return name;
}

}  // namespace

void LoadRecentFiles() {
  g.Store.RecentFiles.clear();
  auto k = SettingsBackend().OpenUserKey(true);
  if (!k) return;
  for (int n = 0; n < kRecentFilesMax; ++n) {
    std::string name = RecentFileValueName(n);
    TStoredValue v;
    if (!k->Read(name, v)) continue;
    if (v.Kind == TStoredKind::String) {
      g.Store.RecentFiles.push_back(v.Text);
    } else {
      k->DeleteValue(name);
    }
  }
}

void SaveRecentFiles() {
  auto k = SettingsBackend().OpenUserKey(true);
  if (!k) return;
  for (int n = 0; n < kRecentFilesMax; ++n) k->DeleteValue(RecentFileValueName(n));
  int count = std::min<int>(static_cast<int>(g.Store.RecentFiles.size()), kRecentFilesMax);
  for (int i = 0; i < count; ++i)
    RegWriteString(*k, RecentFileValueName(i), g.Store.RecentFiles[i]);
}

void AddRecentFile(const std::string& file_name) {
  auto& list = g.Store.RecentFiles;
  list.erase(std::remove(list.begin(), list.end(), file_name), list.end());
  if (list.size() >= static_cast<size_t>(kRecentFilesMax)) list.resize(kRecentFilesMax - 1);
  list.insert(list.begin(), file_name);
  SaveRecentFiles();
}

namespace {

std::string ColorValueName(int i) { return std::string("Color") + static_cast<char>('A' + i); }

// "$" + text as a hexadecimal number: digits only, no sign, at most 32 bits.
bool ParseHexColor(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), last, value, 16);
  return ec == std::errc() && ptr == last;
}

}  // namespace

void LoadCustomColors() {
  std::fill(std::begin(g.Store.CustomColorValues), std::end(g.Store.CustomColorValues), 0xFFFFFFu);
  auto root = SettingsBackend().OpenUserKey(false);
  if (!root) return;
  auto k = root->OpenSubKey("CustomColors", false);
  if (!k) return;
  for (int i = 0; i < 16; ++i) {
    TStoredValue v;
    uint32_t c = 0;
    if (k->Read(ColorValueName(i), v) && v.Kind == TStoredKind::String &&
        ParseHexColor(v.Text, c)) {
      g.Store.CustomColorValues[i] = c;
    }
  }
}

void SaveCustomColors() {
  auto root = SettingsBackend().OpenUserKey(true);
  if (!root) return;
  auto k = root->OpenSubKey("CustomColors", true);
  if (!k) return;
  for (int i = 0; i < 16; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(g.Store.CustomColorValues[i]));
    RegWriteString(*k, ColorValueName(i), text);
  }
}

void SavePlatforms() {
  auto root = SettingsBackend().OpenUserKey(true);
  if (!root) return;
  root->DeleteSubKey("Platforms");
  auto k = root->OpenSubKey("Platforms", true);
  if (!k) return;
  for (size_t i = 1; i < g.Store.PlatformList.size(); ++i) {
    auto bytes = EncodeRPPlatform(g.Store.PlatformList[i]);
    k->Write("Pf" + std::to_string(i),
             TStoredValue::FromBinary(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
}

// ---- Menu captions ----

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ElidePathPart(const std::string& path, int target_length) {
  const int len = static_cast<int>(path.size());
  const int l = target_length;
  std::string head;
  int reserve = 6;
  if (len >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t end = path.find_first_of("\\/", 2);
    head = end == std::string::npos ? path : path.substr(0, end + 1);
    reserve = static_cast<int>(head.size()) + 3;
  } else {
    head = path.substr(0, 3);
  }
  if (len <= l || reserve + 12 >= l) return path;

  size_t last_sep = path.find_last_of("\\/");
  int t = last_sep == std::string::npos ? len : len - 1 - static_cast<int>(last_sep);
  // Positions count from 1 as in the caption rule; the tail then includes the separator that
  // precedes the file name.
  int start1 = reserve + t < l ? len - l + reserve : len - t;
  int start0 = std::clamp(start1 - 1, 0, len);
  std::string tail = path.substr(start0);
  if (static_cast<int>(tail.size()) > t + 1) {
    size_t sep = tail.find_first_of("\\/");
    if (sep != std::string::npos) tail = tail.substr(sep);
  }
  std::string result = head + "..." + tail;
  return result.size() < path.size() ? result : path;
}

namespace {

bool ShortenPathStep(std::string& path) {
  for (int l = static_cast<int>(path.size()); l >= 19; --l) {
    std::string r = ElidePathPart(path, l);
    if (r.size() < path.size()) {
      path = std::move(r);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ShortenPathForMenu(const std::string& path) {
  std::string result = path;
  while (result.size() > 50) {
    if (!ShortenPathStep(result)) break;
  }
  return result;
}

}  // namespace vx
