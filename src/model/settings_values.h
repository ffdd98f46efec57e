// The persistent preferences, one field per stored value, named as the value is stored.
// Default member initialisers are the defaults of the settings store; the store (settings.h)
// reads and writes them.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

struct TSettingValues {
  bool AutoUpdate = true;
  bool PreHighlighte = true;
  std::string ShortMessageFile;
  bool SaveStrips = true;
  int32_t LastTip = 0;
  int32_t InfoWindowSize = 154;
  int32_t SortShellsOnLoad = 3;
  int32_t SortShellsOnLoadDirection = 2;
  int32_t Units = 1;  // 1 mm, 2 inch; the default follows the locale
  bool RotScreenCenter = true;
  bool PerspectiveView = false;
  bool Load_sBad = true;
  int32_t FastMove = 3;  // 1 on, 2 off, 3 automatic
  int32_t DisplayMode = 1;
  int32_t FastMoveAutoOn = 1;
  int32_t FastMoveAutoOff = 2;
  int32_t DisplayBackfaces = 3;
  bool ShowOrientation = true;
  bool ShowCS0 = false;
  bool ShowBadEdges = false;
  bool ResetLokalShadeMode = true;
  bool SaveWindowSize = true;
  bool StlRandomColor = true;
  float StlColorR = 0.7f, StlColorG = 0.825f, StlColorB = 0.825f;
  bool LoadColored = true;
  bool SaveColored = true;
  int32_t Transparency = 55;
  int32_t Shiness = 50;
  float LightPosition[4] = {4, 4, 26, 0};
  bool HardwareAcceleration = false;
  bool DrawStrips = true;
  int32_t WheelZoom = 60;
  int32_t PrintFormat = 2;
  int32_t JpegQuality = 90;
  bool AppyAA = true;
  bool Create3DSSmoothGroups = false;
  bool IGS_CreateBreps = false;
  bool STEP_CreateBreps = false;
  float Back_Red = 0.753f, Back_Green = 0.753f, Back_Blue = 0.753f;
  float Back_Top = 0.5f;
  bool Blend_Background = true;
  float Smooth_Angle = 0;
  float Wire_Angle = 20;
  int32_t WinLeft = 0, WinTop = 0, WinWidth = 800, WinHeight = 640;
  bool WindowState = true;
  float PlaneTolerance = 2, SurfaceTolerance = 25;
  bool CView_LoadShow = false;
  float AniTime = 1.5f;
  int32_t Setting2D_Resolution = 32;
  float Setting2D_CustomBackgroundR = 0.75f, Setting2D_CustomBackgroundG = 0.75f,
        Setting2D_CustomBackgroundB = 0.75f;
  int32_t Setting2D_BackgroundColor = 1;
  bool Use2D_AALines = false;
  bool UseSmallLines = false;
  int32_t CurrentPlatform = 1;
  // The host ("name" or "name:port") asked for newer versions over HTTPS; empty: never asked.
  std::string UpdateHost;
  // A protected 3D-PDF's owner password is its password followed by this suffix; empty: each
  // document gets a random owner password that nobody learns.
  std::string PdfOwnerPasswordSuffix;
};

}  // namespace vx
