// The settings store: reads the persistent preferences into g.Settings at start-up, writes them
// back, and keeps the small lists beside them (build platforms, recent files, pen widths,
// custom colours, the "Don't show me again." answers). Everything goes through the bound
// TSettingsBackend (settings_storage.h).
//
// Every read has a default and, for numbers, an inclusive range. A missing value, a value of
// another kind (deleted first) or a number out of range is rewritten with its default at once
// and sets g.Store.SettingsChanged, so the store holds a complete, valid set after one start.
// Floats are stored as 8-byte doubles; a NaN is out of every range. No settings problem shows a
// message.
#pragma once

#include "model/constants.h"
#include "model/rp_platform.h"
#include "model/settings_storage.h"

#include <cstdint>
#include <string>

namespace vx {

// At most this many recent files are kept.
inline constexpr int32_t kRecentFilesMax = 8;
// "FirstStart" is set to this after the first-start questions; below it they are asked.
inline constexpr int32_t kFirstStartDone = 80;

// ---- Typed readers, on an open key ----
bool RegReadBoolDef(TSettingsKey& key, const std::string& name, bool def);
int32_t RegReadIntDef(TSettingsKey& key, const std::string& name, int32_t min, int32_t max,
                      int32_t def);
// The stored double is checked against the range, then returned as a float.
float RegReadFloatDef(TSettingsKey& key, const std::string& name, double min, double max,
                      double def);
void RegReadStringDef(TSettingsKey& key, const std::string& name, const std::string& def,
                      std::string& s);
// Accepts only a binary value of exactly 52 bytes. Otherwise writes nothing, sets
// g.Store.SettingsChanged and leaves `record` as the caller set it; returns whether it was read.
bool RegReadPlatformRecord(TSettingsKey& key, const std::string& name, TRPPlatform& record);

void RegWriteBool(TSettingsKey& key, const std::string& name, bool v);
void RegWriteInt(TSettingsKey& key, const std::string& name, int32_t v);
void RegWriteFloat(TSettingsKey& key, const std::string& name, double v);
void RegWriteString(TSettingsKey& key, const std::string& name, const std::string& v);

// ---- Start-up read and the preferences write ----

// The screen and its work area (the screen less panels and docks), in pixels.
struct TScreenRect {
  int32_t Left = 0, Top = 0, Right = 1920, Bottom = 1080;
};
struct TDesktopInfo {
  int32_t ScreenWidth = 1920, ScreenHeight = 1080;
  TScreenRect WorkArea;
};

// Reads every setting into g.Settings (and g.Startup.ShowTips, g.Display.DrawStripsActive,
// g.Store.PlatformList, the machine-wide addresses), fits the stored window into desktop's work
// area (the fitted placement is left in g.Settings.WinLeft .. WinHeight for the main window), and
// runs the first-start questions while "FirstStart" is below 80.
void LoadSettings(const TDesktopInfo& desktop = TDesktopInfo());
// Writes the preferences; "FastMoveAutoOn"/"FastMoveAutoOff" only with save_fast_move_auto.
void SaveSettings(bool save_fast_move_auto);
// "HardwareAcceleration" alone, as stored (false without a settings file), and written. The
// renderer is chosen from it before the first rendering context of a run exists.
bool StoredHardwareAcceleration();
void StoreHardwareAcceleration(bool on);

// Fits a window into the work area: left and top raised to the area's, an overhang on the
// right or bottom shortens the window to 100 pixels short of the edge. A window that would come
// out below 300 x 210 keeps that minimum (or the whole area, if smaller) and moves left or up.
void FitWindowToWorkArea(int32_t& left, int32_t& top, int32_t& width, int32_t& height,
                         const TScreenRect& work_area);

enum class TWindowShowState { Normal, Minimized, Maximized };
struct TWindowPlacement {
  TWindowShowState State = TWindowShowState::Normal;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// At shutdown: writes "CurrentPlatform" and, with "SaveWindowSize" on, the window's state and
// (when neither minimised nor maximised) its position and size.
void SaveWindowPlacement(const TWindowPlacement& window);

// ---- Single values (each opens and closes the key itself) ----
bool LoadUseSpaceMouse();
bool LoadAllowOnlineUpdate();
void SaveAllowOnlineUpdate(bool value);
// Day numbers count from 30 December 1899 (local date).
int32_t TodayDayNumber();
int32_t LoadNextUpdate();
void SaveNextUpdate(int32_t day);
bool LoadUseFileInfo();
void SaveUseFileInfo(bool value);
int32_t LoadTipVersion();
void SaveTipVersion(int32_t value);
void SaveLastTip(int32_t value);
bool LoadSettingBool(const std::string& name, bool def);
void SaveSettingBool(const std::string& name, bool value);
void SaveSettingFloat(const std::string& name, float value);
void SaveSettingInt(const std::string& name, int32_t value);
// Writes the five background defaults; the values in memory are not changed.
void SaveBackgroundDefaults(bool blend, float red, float green, float blue, float top);
// Makes the "Don't show me again." answers (dialog_answers.h) persistent in this store.
void BindDialogAnswersToSettings();

// ---- Lists ----
void LoadPenWidths();  // "Pen0" .. "Pen7" into g.Store.PenWidths
void SavePenWidths();
void LoadRecentFiles();  // "RecentFiles00" .. "RecentFiles07" into g.Store.RecentFiles
void SaveRecentFiles();
// Moves or inserts file_name to the top of g.Store.RecentFiles (at most 8) and saves the list.
void AddRecentFile(const std::string& file_name);
// "ColorA" .. "ColorP" (six hexadecimal digits) of the subkey "CustomColors".
void LoadCustomColors();
void SaveCustomColors();
// Rewrites the subkey "Platforms" with g.Store.PlatformList entries 1..N as "Pf1" .. "PfN".
void SavePlatforms();

// ---- Recent-file menu captions ----
// Separators are '\' and '/'; a path beginning with two separators is a network path whose head
// runs to the separator after the server name.
std::string ElidePathPart(const std::string& path, int target_length);
// Shortens `path` step by step until it has at most 50 characters or no step helps.
std::string ShortenPathForMenu(const std::string& path);

}  // namespace vx
