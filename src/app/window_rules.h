// The main window's rules that need no window: the render-state snapshot taken from the window
// control record, the automatic fast-move switch, the status-bar texts, the help topic of F1,
// the New Scene mask and the resize rules. Tests call them directly.
#pragma once

#include "display/view_input.h"
#include "model/display_records.h"
#include "model/globals.h"
#include "model/vector_types.h"

#include <cstdint>
#include <string>

namespace vx {

// What SetCurrentRenderState reads, mirrored from the window's controls and the program state.
struct TRenderInputs {
  bool Mode3D = true;
  // Current 3D background (BackgroundRed.. of the program state).
  float BackgroundRed = 0, BackgroundGreen = 0, BackgroundBlue = 0, BackgroundTop = 0;
  bool BackgroundBlend = false;
  bool Backgr2DWhite = false, Backgr2DCustom = false;  // Backgr_2D_2, Backgr_2D_3
  float Custom2DRed = 0.75f, Custom2DGreen = 0.75f, Custom2DBlue = 0.75f;
  float LightPosition[4] = {4, 4, 26, 0};
  uint8_t RenderMode = 1;
  bool BackfacesSame = false, BackfacesBack = false, BackfacesNone = false;
  bool RotateScreenCenter = false, PerspectiveView = false;
  bool BadEdges = false, CS0 = false, Orientation = false, Annotations = false;
  bool Transparency = false, Smooth = false, HighlightRunning = false;
  bool ExplodeChecked = false, ExplodeEnabled = false, ExplodePanelVisible = false;
  bool SectionChecked = false;
  float SectionPlane[4] = {0, 0, 1, 0};
  float SectionSide = 1;
  uint8_t SideMode = 1, SectionPlaneIndex = 0;
  bool SectionLine = false, SectionClose = false;
  TToolChecks Tools;
  bool MirrorPanelVisible = false;
  int MirrorPlaneItem = 0;
  bool DragNTransPanelVisible = false, DragNTransMove = false, DragNTransRotate = false;
  bool ExplodeMove = false, ExplodeRotate = false;  // Explode_SB1, Explode_SB2 (panel visible)
  bool AngleTabAngle = false;
  bool RepairTabMoveOrNew = false;
  bool DimAuto = false, DimFilterVertex = false, DimFilterRadius = false;
  bool DimRadius = false, DimOption2 = false, DimVertex = false;
  bool PlacePointPick = false;
  bool SmallLines2D = false, BlackWhite = false;
};

// The inputs of the render state as the program state holds them; `highlight_running`: the
// highlight timer runs.
TRenderInputs RenderInputsFrom(const TProgramState& p, bool highlight_running);

// The rotation waiting to be applied to the camera (degrees about an axis).
struct TPendingRotation {
  float Angle = 0;
  TVector3 Axis{0, 0, 1};
};

// Fills the record: applies and clears the pending rotation on the camera (rotation applied
// after the camera's own), copies the camera, then every field from the inputs. Section values
// are refreshed only while the section is on; with no back-face item checked the old value
// stays. Ends with RefreshOnPaint set.
void FillRenderState(const TRenderInputs& in, TPendingRotation& pending, TCamera& camera,
                     TRenderState& rs);

// Automatic fast move after a frame: a rate below `on` switches it on, above `off` off; a rate
// of 0 or below (a frame that was not measured) changes nothing.
void UpdateFastMoveAuto(bool auto_checked, float frames_per_second, int on, int off,
                        bool& fast_move_active);

// Status-bar panel texts.
std::string StatusTrianglesText(int64_t triangles);     // "Triangles: %7d", or "Triangles: "
std::string StatusFilesText(int files);                 // "Files: %7d", or "Files: "
std::string StatusResolutionText(int resolution);       // "Resolution: %d"
std::string StatusSelectedText(int selected);           // "Selected: %7d"
std::string StatusCoordinateText(char axis, double v);  // "x: %7.3f", "%7.5g" from 1e6 on
// The hint over the active file's panel: "Dimensions\r\nX: %.2f   Y: %.2f   Z: %.2f" of the
// box's size.
std::string StatusDimensionsHint(const TVector3& box_min, const TVector3& box_max);

// F1: the help topic for the active tool, the section and the visible transform panels.
struct THelpInputs {
  int ToolMode = 0;
  bool SectionChecked = false;
  bool MovePanel = false, RotPanel = false, ScalePanel = false, MirrorPanel = false;
  bool DragNTransPanel = false;
};
int HelpContextFor(const THelpInputs& in);

// New Scene: what to clear (bit 1 the 2D drawing, 2 the 3D scene, 4 also camera, custom views,
// animations and background). In 3D mode clearing the 3D scene also resets the camera.
enum : int { kNewScene2D = 1, kNewScene3D = 2, kNewSceneView = 4 };
int NewSceneEffectiveMask(int mask, bool mode3d);

// ---- Full screen ----
// The screen cursor the full-screen window shows for a cursor id: 0 the arrow, 12 "ROTATE",
// 13 and 115 "ZOOMWIN" (15), 111 "MOVE" (11), 117 "INDICATESEC" (17); -1 for any other id,
// which leaves the cursor as it is.
int FullScreenCursor(int cursor_id);
// The mouse state the full-screen window passes on: no modifier keys, and at most one button,
// the middle one before the right one before the left one.
TShiftState FullScreenShiftState(const TShiftState& s);

// ---- Light presets of the status panel ----
// The position of preset `preset` (Light_RB1 .. Light_RB6: top left, bottom left, top right,
// bottom right, "Normal" = the stored default light, "Center"), w = 0.
void LightPresetPosition(int preset, const float stored[4], float out[4]);
// The preset the buttons show for a light: the last preset whose x, y and z equal the light's
// exactly, else 7 (the hidden button: no preset).
inline constexpr int kLightNoPreset = 7;
int LightPresetOf(const float light[4], const float stored[4]);

// ---- Resize rules ----
// The smallest client area of the main window.
inline constexpr int kMinClientWidth = 300, kMinClientHeight = 210;
// The client width the window keeps: at least the smallest, and even (an odd width loses one
// pixel).
int EvenClientWidth(int client_width);
// The status bar is 22 pixels high for an odd client height and 23 for an even one.
int StatusBarHeightFor(int client_height);
// The right panel may not leave less than 150 pixels of the form, nor shrink below 2 (a width
// below 1 becomes 2).
int ClampRightPanelWidth(int width, int form_width);
// The status panel: 176 pixels high beside a narrow right panel (below 308), 90 beside a wide
// one, which has room for the light box beside the list.
int StatusPanelHeightFor(int right_panel_width);

}  // namespace vx
