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

// Active tool codes of TRenderState::ToolMode; kToolMode2D is the 2D mode's code of the window
// (CurrentToolMode), never a render state's.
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
  kToolMode2D = 200,
};

// Display modes of the view (the global mode, TRenderState::RenderMode) and of single shells
// (TShell::RenderMode and its copy in a custom view, where kModeOfView follows the view's mode).
// The fields keep the codes as numbers: a shell may carry a code that draws nothing (7, 8, 9,
// above 11).
enum TRenderMode : int32_t {
  kModeOfView = -1,
  kModeShadedEdges = 0,
  kModeShaded = 1,
  kModeTriangles = 2,
  kModeShadedTriangles = 3,
  kModePoints = 4,
  kModeBoxes = 5,
  kModeWireFrame = 6,
  kModeHiddenLine = 10,    // faces in the background colour, edges in their colours
  kModeHiddenLineBW = 11,  // white faces, black edges, white background
};

// Back faces (Display > Back Faces and its three buttons): like front faces, in the back-face
// colour, or not drawn.
// Unchecked: none of the three items is ticked (the render state keeps its value).
enum class TBackFaceChoice : uint8_t { Unchecked = 0, SameColor = 1, BackColor = 2, None = 3 };

// What the section keeps: one side (1, 2), both sides (3), only the section (4).
enum class TSectionSideMode : uint8_t { Side1 = 1, Side2 = 2, BothSides = 3, SectionOnly = 4 };
// One side is cut away (side modes 1 and 2).
constexpr bool OneSideKept(TSectionSideMode m) {
  return m == TSectionSideMode::Side1 || m == TSectionSideMode::Side2;
}

// The running part drag of the drag-and-translate or explode panel.
enum class TDragMode : uint8_t { None = 0, Move = 1, Rotate = 2 };

// The snapshot from which every frame is drawn; filled from the window's controls before a
// frame, read by the drawing.
struct TRenderState {
  uint8_t RefreshOnPaint = 1;
  float BackgroundRed = 0, BackgroundGreen = 0, BackgroundBlue = 0;
  float BackgroundTop = 0;
  float LightPosition[4] = {4, 4, 26, 0};
  uint8_t RenderMode = kModeShaded;  // TRenderMode
  TBackFaceChoice BackfaceMode = TBackFaceChoice::SameColor;
  uint8_t Is3D = 1;
  uint8_t BlendBackground = 0;
  uint8_t RotateAboutCentre = 0;
  uint8_t Perspective = 0;
  uint8_t ShowBadEdges = 0, ShowCS0 = 0, ShowOrientation = 0, ShowAnnotations = 0;
  uint8_t Transparency = 0, Smooth = 0, HighlightBlink = 0;
  uint8_t SectionOn = 0;
  float SectionPlane[4] = {0, 0, 1, 0};  // normal x, y, z and D
  float SectionSide = 1;                 // +1 or -1: the kept side
  TSectionSideMode SideMode = TSectionSideMode::Side1;
  uint8_t SectionPlaneIndex = 0, SectionLine = 0, SectionClose = 0;
  uint8_t ToolMode = kToolNone;
  uint8_t MirrorPlane = 0;
  TDragMode DragMode = TDragMode::None;
  uint8_t AngleAnalysisView = 0, ShowPickMarkers = 0, SmallLines2D = 0, BlackWhiteLines = 0;
  uint8_t ExplodeShown = 0;
  TCamera Camera;
};

// What the panel draws over the frame while the mouse spans a rectangle or a line.
enum : int32_t { kRubberBandNone = 0, kRubberBandRect = 1, kRubberBandLine = 2 };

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
  bool MarksDirty = false;      // set by the repair commands, read by the repair overlay
  bool ExportLabels = false;    // the export preview wants the information labels
  bool HasTransparent = false;  // a shown shell is blended in this frame
  int32_t RubberBandKind = kRubberBandNone;
  int32_t RubberBandStart[2] = {0, 0};  // GL window coordinates of the fixed corner
  int32_t RubberBandEnd[2] = {0, 0};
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
