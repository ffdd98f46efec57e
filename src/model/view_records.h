// Custom views and animations: a named snapshot of the camera, the display options, the
// background, the section and the state of every shell, and named sequences of such views.
// The element-list subsystem captures and applies them; the scene model keeps their per-shell
// states in step when shells are renumbered; the native scene file stores them.
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// One shell's state inside a 3D view; each field mirrors the shell's own.
struct TShellViewState {
  uint8_t Visible = 1;
  int32_t RenderMode = kModeOfView;  // TRenderMode
  uint8_t HasTransform = 0;          // Transform is in effect
  uint8_t Transparent = 0;
  TMatrix4 Transform;
  int32_t Flags = 0;  // the shell's section flags (bit 0: exempt from the section)
};

enum : uint8_t { kViewKind3D = 1, kViewKind2D = 4 };

// Views of every kind other than kViewKind2D count as 3D views.
struct TcView {
  std::string Name;  // at most 50 characters
  uint8_t Kind = kViewKind3D;
  uint8_t CreatedByLoad = 0;  // made by the running native load; dropped when it is cancelled
  // Files[f] -> shell states indexed by shell number (entry 0 unused); empty for 2D views.
  std::vector<std::vector<TShellViewState>> FileStates;
  TVector3 ModelOffset;
  TVector3 RotationCentre;
  float Zoom = 1;  // the visible half extent
  TMatrix4 Rotation;
  float PanX = 0, PanY = 0;
  uint8_t RotateAboutCentre = 0;
  float Background[3] = {0, 0, 0};
  float BackgroundTop = -255.0f;  // below -200: no gradient
  float LightPosition[4] = {4, 4, 26, 0};
  uint8_t BackfaceMode = 2;  // 1 same colour, 2 back-face colour, 3 not drawn
  uint8_t ShowBadEdges = 0, ShowCS0 = 0, ShowOrientation = 0;
  // Display toggles of the view that decide what its extent takes in.
  uint8_t ShowAnnotations = 0, ShowExplode = 0;
  uint8_t Transparency = 0;  // 2D views: small lines
  uint8_t Smooth = 0;        // 2D views: black and white
  uint8_t RenderMode = 1;
  uint8_t SectionOn = 0;
  float SectionPosition = 0;
  float SectionSide = 1;
  uint8_t SideMode = 1;           // 1 side 1, 2 side 2, 3 both sides, 4 section only
  uint8_t SectionPlaneIndex = 0;  // 0 XY, 1 XZ, 2 YZ
  uint8_t SectionLine = 0;
  uint8_t SectionClose = 0;
  uint8_t RestoreDisplay = 1;  // 0: applying sets only the per-shell states
  float AniTime = 1.5f;        // default time of a key frame made from the view
  float EyeDistance = 0;       // above 0: a perspective view
};

struct TAnimation {
  std::string Name;                  // at most 100 characters
  std::vector<int32_t> ViewIndices;  // per key frame an index into CustomViews
  std::vector<float> Times;          // per key frame the seconds of the move to it
};

// Initialises one per-shell state of a view, growing the view's arrays as needed.
void InitViewShellState(TcView& view, int file, int shell, bool visible);

// Makes room for one view in g.Scene.CustomViews and returns its index: a 3D view goes before
// the first 2D view (the 2D views move up one place), a 2D view at the end. Animation key frames
// that point at moved views follow them.
int AddCustomViewRecord(bool is_3d);

}  // namespace vx
