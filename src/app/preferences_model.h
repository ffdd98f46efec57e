// The preferences behind the Preferences dialog, without widgets: what each control shows, read
// from the settings, and what Ok writes back (in its fixed order, which a rejected animation time
// stops midway), the rules of the FPS spins and of the light pad, the colour swatches, and what
// the main window applies afterwards. The dialog only shows a TPreferencesView and reads it back.
#pragma once

#include "model/globals.h"

#include <cstdint>
#include <string>

namespace vx {

// One field per control of the dialog. Choices: 0 none checked, else the setting's value.
struct TPreferencesView {
  // Common
  bool AutoUpdate = true;
  bool SaveWindowSize = true;
  bool UnitsMM = true;
  std::string AniTimeText;
  std::string ShortMessageFile;
  bool CViewsShow = false;
  // 3D Display
  bool ShadeWithEdges = false;  // else "Shade"
  int FastMove = 3;             // 1 On, 2 Off, 3 Auto
  int FpsOn = 1, FpsOff = 2;
  int BackFaces = 3;  // 1 Same, 2 Red, 3 None
  bool ShadeModeResets = true, BadEdges = false, CS0 = false, Orientation = true;
  bool RotateScreenCenter = true, Perspective = false, PreHighlight = true;
  // 2D Display
  int Resolution2D = 32;
  int Background2D = 1;  // 1 Black, 2 White, 3 Custom
  float Background2DEdit[3] = {0.75f, 0.75f, 0.75f};
  bool AALines = false, SmallLines = false;
  // Element List
  bool DoubleSize = false;
  bool SortOnLoad = true;
  int SortKey = 3;  // 1 Facets, 2 Volume, 3 Volume of Bounds, 4 Bad Edges
  bool SortUp = false;
  // Color
  int Transparency = 55, Shininess = 50;
  float LightPositionEdit[4] = {4, 4, 26, 0};
  // Import/Export
  bool LoadColored = true;
  bool StlAssignColor = true;  // else "Select a Color for all non colored STL-Files"
  float StlColorEdit[3] = {0.7f, 0.825f, 0.825f};
  bool SaveColored = true, Load_sBad = true, Smooth3DS = false, IgsBreps = false, StepBreps = false;
  // Hardware
  bool HardwareAcceleration = false;
  int WheelZoom = 60;
  bool WheelZoomEnabled = true;  // a wheel mouse is present
  bool PrintPortrait = false;
  int JpegQuality = 90;
  bool UseAA = true;
};

// What the dialog shows for the settings s.
TPreferencesView LoadPreferences(const TSettingValues& s, bool wheel_mouse_present);

inline constexpr char kAnimationTimeMessage[] =
    "Please enter a numeric Value ( >=0 ) for Animation Time!";

// Ok: writes the view into g.Settings in the dialog's order, the fast-move items of the Display
// menu (g.UiState, reported through Ui().UiStateChanged()), saves the settings (the FPS pair only
// while "Auto" is chosen) and refreshes the transparency and specular colour in use. A rejected
// animation time shows kAnimationTimeMessage and stops after the first group (short message
// file, element list size, sort options, units, fast move, pre-highlight), saving nothing;
// returns false then.
bool ApplyPreferences(const TPreferencesView& v);

// The animation time as typed: lower case, the first ',' becomes '.', blanks and the letters s, e
// and c go, then a decimal number with '.' of at least 0 ("1,5 sec" is 1.5).
bool ParseAnimationTime(const std::string& text, float& seconds);
// The key filter of the animation time edit: true when the character is swallowed (Enter, Esc
// and every character from code 33 up other than digits, ',' and '.').
bool AnimationTimeKeySwallowed(char32_t c);

// The FPS spins keep "On" at least 1 below "Off". After a change of one of them: the corrected
// pair and the message to show (null when nothing was wrong). Values stay within 1..10.
struct TFpsCheck {
  int On = 1, Off = 2;
  const char* Message = nullptr;
};
TFpsCheck CheckFpsOnChanged(int on, int off);
TFpsCheck CheckFpsOffChanged(int on, int off);

// The light pad: a 68 x 68 pad, its centre at overlay point (35, 35), radius 30; the 16 x 16 sun
// image's top-left corner follows the light. light: x, y, z, w in pad units.
struct TLightPad {
  float Light[4] = {4, 4, 26, 0};
  int SunLeft = 0, SunTop = 0;
};
TLightPad LightPadFor(const float light[4]);
// A press at overlay point (x, y): moves the light when it lies inside the circle; returns
// whether it moved.
bool LightPadPress(TLightPad& pad, int x, int y);
// A move with the left button held: outside the circle the point is pulled onto it.
void LightPadDrag(TLightPad& pad, int x, int y);
// "Light at %d %d" with x and y rounded.
std::string LightPadCaption(const float light[4]);

// A colour swatch: the colour value (red in the low byte) of the components (0..1), and the
// colour the swatch bitmap treats as transparent: pure red, or white when the colour is pure red.
uint32_t SwatchColourValue(const float rgb[3]);
uint32_t SwatchTransparentColour(uint32_t colour_value);

// ---- After the dialog (Options > Preferences) ----

// The values the command remembers before the dialog opens.
struct TPreferencesBefore {
  bool HardwareAcceleration = false;
  int32_t DisplayBackfaces = 3;
  float PaintTransparency = 0.55f;
  bool UseSmallLines = false;
  int32_t InfoWindowSize = 154;
  bool PreHighlighte = true;
  bool PerspectiveView = false;
};
TPreferencesBefore PreferencesBefore(const TProgramState& p);

// What the window does after the dialog, in the order given.
struct TPreferencesFollowUp {
  bool HardwareWarning = false;  // the plain warning box about hardware acceleration
  bool HardwareCheck = false;    // the Options menu's check takes the setting
  bool RecreatePanel = false;    // the OpenGL panel is rebuilt
  bool PreHighlightCheck = false;
  TBackFaceChoice BackFaces = TBackFaceChoice::Unchecked;  // the back-face command to run
  bool ResetLight = false;         // the light preset "Normal" takes the default position
  bool RightPanelWidth = false;    // the right panel takes InfoWindowSize
  bool TogglePerspective = false;  // the perspective command runs
  bool SmallLines = false;         // 2D: D2D_SmallLines takes the setting
  bool CalcStatusBar = false;
  bool Redraw = false;
};
// mode_3d: the window shows 3D; light_normal: the light preset "Normal" is checked.
TPreferencesFollowUp PlanPreferencesFollowUp(const TPreferencesBefore& before,
                                             const TProgramState& after, bool mode_3d,
                                             bool light_normal);

inline constexpr char kHardwareAccelerationWarning[] =
    "Enabling Hardware Acceleration may result in graphical Problems.\r\n\r\nIf you try Hardware "
    "Acceleration first time on this computer,\r\nits advised to save your changes in all open "
    "Programs before continuing.";

}  // namespace vx
