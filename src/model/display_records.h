// Records of the 3D view that the whole program reads: the camera, stored views, the viewport,
// the per-frame render state and the display's draw-state switches. The display subsystem
// (src/display) owns their behaviour; the records live here so the program state can hold them.
#pragma once

#include "model/vector_types.h"

#include <cstdint>

namespace vx {

// x, y, width, height of the OpenGL viewport, in pixels.
struct TViewport {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The camera of the 3D and 2D view (one instance, g.Display.ViewState). The model-view
// transformation is, in GL call order: translate by (Pan.X, Pan.Y, 0); multiply by Rotation;
// translate by -RotationCentre when RotateAboutCentre, else by ModelOffset. The orthographic
// half-width is ZoomFactor x HalfSize for viewports up to 4:3. The reset values are set by
// ResetCamera.
struct TCamera {
  TVector3 BoxMin{-5, -5, -5};  // box of the shown shells, set by ZoomToFit
  TVector3 BoxMax{5, 5, 5};
  TVector3 ModelOffset;
  TVector3 CentreOffset;  // minus the centre of BoxMin..BoxMax
  float EyeDistance = 10;
  float HalfSize = 5;
  float SceneSize = 5;  // largest edge of the box of all considered shells: the reference size
  float ZoomFactor = 5;
  TVector3 Pan;  // only X and Y are used
  TMatrix4 Rotation;
  TVector3 RotationCentre;
  uint8_t RotateAboutCentre = 0;
  uint8_t RotationCentreValid = 0;
};

// A stored camera. A record never written is all zero and so invalid.
struct TSavedView {
  uint8_t Valid = 0;
  TVector3 ModelOffset;
  TVector3 RotationCentre;
  float Zoom = 0;  // ZoomFactor x HalfSize when captured
  TMatrix4 Rotation;
  float PanX = 0, PanY = 0;
  uint8_t RotateAboutCentre = 0;
  float EyeDistance = 0;  // 0: parallel projection (and always in 2D)
};

// Display modes (TRenderState::RenderMode, the global mode; TShell::RenderMode adds -1: the
// shell follows the global mode).
enum : uint8_t {
  kRenderShadeWithEdges = 0,
  kRenderShade = 1,
  kRenderTriangles = 2,
  kRenderShadeWithTriangles = 3,
  kRenderPoints = 4,
  kRenderWireFrame = 6,
  kRenderHiddenLine = 10,
  kRenderHiddenLineBW = 11,
};

// Active tool codes of TRenderState::ToolMode.
enum : uint8_t {
  kToolNone = 0,
  kToolPainter = 2,
  kToolAnnotation = 3,
  kToolPlacement = 4,
  kToolRepair = 5,
  kToolLayout = 6,
  kToolDraftAngle = 7,
  kToolWallThickness = 8,
  kToolInformation = 9,
  kToolExplode = 10,
  kToolSlideShow = 100,
};

// The snapshot from which every frame is drawn; filled from the window's controls before a
// frame, read by the drawing.
struct TRenderState {
  uint8_t RefreshOnPaint = 1;
  float BackgroundRed = 0, BackgroundGreen = 0, BackgroundBlue = 0;
  float BackgroundTop = 0;
  float LightPosition[4] = {4, 4, 26, 0};
  uint8_t RenderMode = 1;
  uint8_t BackfaceMode = 1;
  uint8_t Is3D = 1;
  uint8_t BlendBackground = 0;
  uint8_t RotateAboutCentre = 0;
  uint8_t Perspective = 0;
  uint8_t ShowBadEdges = 0, ShowCS0 = 0, ShowOrientation = 0, ShowAnnotations = 0;
  uint8_t Transparency = 0, Smooth = 0, HighlightBlink = 0;
  uint8_t SectionOn = 0;
  float SectionPlane[4] = {0, 0, 1, 0};  // normal x, y, z and D
  float SectionSide = 1;                 // +1 or -1: the kept side
  uint8_t SideMode = 1;  // 1 side one kept, 2 side two kept, 3 both kept, 4 only the section
  uint8_t SectionPlaneIndex = 0, SectionLine = 0, SectionClose = 0;
  uint8_t ToolMode = kToolNone;
  uint8_t MirrorPlane = 0;
  uint8_t DragMode = 0;  // 0 none, 1 move, 2 rotate
  uint8_t AngleAnalysisView = 0, ShowPickMarkers = 0, SmallLines2D = 0, BlackWhiteLines = 0;
  uint8_t ExplodeShown = 0;
  TCamera Camera;
};

// The display's per-frame flags and the cache of three GL switches (two-sided lighting, clip
// plane 0, culling). Between frames each cached switch equals the context's real state; code
// that changes one of them directly writes the cache too (draw_state.h).
struct TGLDrawState {
  bool Offscreen = false;       // this frame goes to an export or preview target; one-shot
  bool Dragging = false;        // shells are being dragged
  bool AntiAliasFrame = false;  // one-shot: the next 3D frame is drawn with eight jittered passes
  bool ShellTransformsThisFrame = false;  // a transition moves elements: shells use Transform
  bool AnimationRunning = false;
  bool TwoSidedLight = false;
  bool CullFace = true;
  bool ClipPlane0 = false;
  bool MarksDirty = false;              // set by the repair commands, read by the repair overlay
  bool ExportLabels = false;            // the export preview wants the information labels
  bool HasTransparent = false;          // a shown shell is blended in this frame
  int32_t RubberBandKind = 0;           // 1 rectangle, 2 line
  int32_t RubberBandStart[2] = {0, 0};  // GL window coordinates of the fixed corner
  int32_t RubberBandEnd[2] = {0, 0};
};

// Panels and menu checks of the main window that decide whether a selection or transform tool
// is open; the window mirrors them here so the display can be driven without it.
struct TToolPanelState {
  bool ExplodePanelVisible = false;
  bool ExplodePickDown[3] = {false, false, false};  // the explode panel's three pick buttons
  int32_t ExplodeSelectionMode = 1;                 // 1 first, 2 second selection mode
  bool TransformPanelVisible = false;               // the move, rotate, scale or mirror panel
  bool DragTranslatePanelVisible = false;
  bool DragTranslatePickDown[2] = {false, false};
  bool PlacementToolChecked = false;
};

// Check states of the view commands that the camera code reads (the menu actions mirror them).
struct TViewChecks {
  bool Mode2D = false;              // MM_2D ticked (else MM_3D)
  bool PerspectiveView = false;     // MM_Displ_PerspectiveView
  bool RotateScreenCenter = false;  // MM_Displ_RotateScreenCenter
  bool PrevViewEnabled = false;     // TBSide_PrevView, TBTop_PrevView
  bool LoadViewEnabled = false;     // TBSide_LoadView, MM_View_LoadView
};

}  // namespace vx
