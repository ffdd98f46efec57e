#include "display/frame_paint.h"

#include "display/analysis_colouring.h"
#include "display/annotation_drawing.h"
#include "display/axes_drawing.h"
#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/gl_state.h"
#include "display/pick_marks.h"
#include "display/picture_notes.h"
#include "display/projection.h"
#include "display/screen_labels.h"
#include "display/section_drawing.h"
#include "display/shell_drawing.h"
#include "display/tool_overlays.h"
#include "display/view_2d.h"
#include "display/visibility.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx {

const float JitterTable[8][2] = {
    {-0.334818f, 0.435331f}, {0.286438f, -0.393495f}, {0.459462f, 0.141540f},
    {0.414498f, -0.192829f}, {0.183790f, 0.082102f},  {-0.079263f, -0.317383f},
    {0.102254f, 0.299133f},  {0.164216f, -0.054399f},
};

const double BackFaceColour[4] = {1.0, 0.2, 0.2, 1.0};

namespace {

using TClock = std::chrono::steady_clock;

int EffectiveMode(const TShell& s) {
  return s.RenderMode == kModeOfView ? g.Display.CurrentRenderState.RenderMode : s.RenderMode;
}

// A mode that draws filled facets (the ones a transparent shell is blended in).
bool FilledMode(int mode) {
  return mode == kModeShadedEdges || mode == kModeShaded || mode == kModeShadedTriangles;
}

bool AnyTransparentShown() {
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TFileSet& fs = FileAt(f);
    for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
      const TShell& sh = fs.Shells[s];
      const int mode = EffectiveMode(sh);
      if (sh.Transparent && IsShellShown(f, s) && FilledMode(mode)) {
        return true;
      }
    }
  }
  return false;
}

// Appends the shell nodes of the subtree of `node` that the list does not hold yet.
void AppendShellNodes(TVTNode* node, std::vector<TVTNode*>& list) {
  std::vector<TVTNode*> stack{node};
  while (!stack.empty()) {
    TVTNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (n->ShellIndex > 0 && std::find(list.begin(), list.end(), n) == list.end()) {
      list.push_back(n);
    }
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
}

// The shell nodes under the selected rows of the element list.
void CollectSelectedShellNodes(std::vector<TVTNode*>& list) {
  list.clear();
  std::vector<TVTNode*> stack{&g.Scene.ElementTree};
  while (!stack.empty()) {
    TVTNode* n = stack.back();
    stack.pop_back();
    if (n != &g.Scene.ElementTree && n->Selected) {
      AppendShellNodes(n, list);
      continue;
    }
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
}

// collect: the main view's selection is gathered (not while the wall thickness shows its
// colours).
void ChooseHighlightedElements(bool main_view, bool collect) {
  const TRenderState& r = g.Display.CurrentRenderState;
  if (!(r.ToolMode == kToolExplode && g.UiState.Explode.Mode == TExplodeMode::CopyPosition))
    g.Scene.ExplodeShells.clear();
  if (main_view && collect) {
    if (TransformToolActive()) {
      const float red[4] = {1, 0, 0, 1};
      std::copy(red, red + 4, g.Display.HighlightColour);
      CollectSelectedShellNodes(g.Scene.SelectedShells);
    }
    if (r.ToolMode == kToolInformation && g.Display.InfoFileIndex == 0) {
      g.Scene.SelectedShells.clear();
      AppendShellNodes(&g.Scene.ElementTree, g.Scene.SelectedShells);
    }
    g.Scene.ExplodeShells = g.Scene.SelectedShells;
    if (g.UiState.Explode.Visible && g.UiState.Explode.SelectionMode == TExplodeSelection::Mouse &&
        g.Scene.ExplodePickedNode) {
      g.Scene.ExplodeShells.assign(1, g.Scene.ExplodePickedNode);
    }
  }
  MarkHighlightedShells(main_view);
}

// The shells of `nodes` (shell 0: every shell of its file; nodes of no loaded file are skipped)
// in one colour over what is drawn; the frame's shell loops skip them (Highlighted), so this is
// their only drawing.
void DrawElementsInColour(const std::vector<TVTNode*>& nodes, const float colour[4]) {
  const TRenderState& r = g.Display.CurrentRenderState;
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  SetProjection(false);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glEnable(GL_DEPTH_TEST);
  DisableSectionClipPlane();
  DisableBackFaceCulling();
  gl.glColor4f(colour[0], colour[1], colour[2], colour[3]);
  for (const TVTNode* node : nodes) {
    if (!node || !ValidFileIndex(node->FileIndex)) continue;
    const TFileSet& file = FileAt(node->FileIndex);
    const int count = std::min(file.ShellCount, static_cast<int>(file.Shells.size()) - 1);
    const int first = node->ShellIndex == 0 ? 1 : node->ShellIndex;
    const int last = node->ShellIndex == 0 ? count : node->ShellIndex;
    for (int s = first; s <= last && s <= count; ++s)
      DrawShellFacets(node->FileIndex, s, false, false, r.Smooth != 0, false, 1);
  }
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_DEPTH_TEST);
}

// The elements a transform or placement works on, in the highlight colour.
void DrawSelectionOverlay() {
  if (g.Scene.ExplodeShells.empty()) return;
  DrawElementsInColour(g.Scene.ExplodeShells, g.Display.HighlightColour);
}

// The hinted elements in red, over everything else.
void DrawHighlightBlink() {
  gl.glClear(GL_DEPTH_BUFFER_BIT);
  const float red[4] = {1, 0, 0, 1};
  DrawElementsInColour(g.Scene.HintShells, red);
}

void DrawShells(bool main_view) {
  const TRenderState& r = g.Display.CurrentRenderState;
  if (g.Display.ViewInMotion && r.RenderMode < kModePoints) {
    gl.glLineWidth(1.0f);
    DrawShownShellEdges(0, 0, true);
    return;
  }
  const int colouring = AnalysisColouringChoice(r);
  ChooseHighlightedElements(main_view, colouring != kColouringWallThickness);
  // The analysis colours take the place of the shell loops while a tool shows its results.
  if (colouring == kColouringDraftAngle) {
    DrawDraftAngleColouring();
    return;
  }
  if (colouring == kColouringWallThickness) {
    DrawWallThicknessColouring();
    return;
  }
  gl.glPointSize(1.0f);
  gl.glLineWidth(1.0f);
  const bool smooth = r.Smooth != 0;
  ForEachFileShell([&](int f, int s, const TShell& sh) {
    if (!IsShellShown(f, s) || sh.Highlighted) return;
    switch (const int mode = EffectiveMode(sh)) {
      case kModeShadedEdges:
        DrawShellShadedWithEdges(f, s, false, true, smooth);
        break;
      case kModeShaded:
      case kModeTriangles:
      case kModeShadedTriangles:
        DrawShellFacets(f, s, false, true, smooth, true, mode);
        break;
      case kModePoints:
        DrawShellPoints(f, s);
        break;
      case kModeBoxes:
        DrawBoundingBoxes(f, s);
        break;
      case kModeWireFrame:
        DrawShellEdges(f, s, true, false);
        break;
      case kModeHiddenLine:
        DrawShellHiddenLine(f, s, true, !g.Display.ViewInMotion);
        break;
      case kModeHiddenLineBW:
        DrawShellHiddenLine(f, s, false, !g.Display.ViewInMotion);
        break;
      default:
        break;
    }
  });
  ForEachFileShell([&](int f, int s, const TShell& sh) {
    if (!IsShellShown(f, s) || !sh.Transparent || sh.Highlighted) return;
    const int mode = EffectiveMode(sh);
    if (mode < kModeShadedEdges || mode > kModeShadedTriangles) return;
    if (g.Display.DrawFlags.HasTransparent) gl.glDepthMask(GL_FALSE);
    if (mode == kModeShadedEdges) {
      DrawShellShadedWithEdges(f, s, true, true, smooth);
    } else {
      DrawShellFacets(f, s, true, true, smooth, true, mode);
    }
    if (g.Display.DrawFlags.HasTransparent) gl.glDepthMask(GL_TRUE);
  });
}

void LoadCameraModelView(float jitter_x, float jitter_y) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const TCamera& c = r.Camera;
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  if (jitter_x != 0 || jitter_y != 0) {
    const TViewport vp = DeviceViewport();
    double s = static_cast<double>(c.ZoomFactor) * c.HalfSize;
    if (g.Display.ExportScale != 0 && g.Display.ExportWidth != 0)
      s = (g.Display.ExportWidth / 2) / g.Display.ExportScale;
    const double w = std::max(vp.Width, 1), h = std::max(vp.Height, 1);
    gl.glTranslatef(static_cast<float>(jitter_x * 2 * std::fabs(s) / w),
                    static_cast<float>(jitter_y * 2 * s / h), 0);
  }
  gl.glTranslatef(c.Pan.X, c.Pan.Y, 0);
  gl.glMultMatrixf(c.Rotation.M);
  if (r.RotateAboutCentre) {
    gl.glTranslatef(-c.RotationCentre.X, -c.RotationCentre.Y, -c.RotationCentre.Z);
  }
}

// The section plane of the kept side in the coordinates of the current model-view (before the
// model offset is applied when the view does not turn about its centre).
void DefineSectionClipPlane() {
  const TRenderState& r = g.Display.CurrentRenderState;
  if (!r.SectionOn || !OneSideKept(r.SideMode)) return;
  const double side = r.SectionSide;
  const double n[3] = {r.SectionPlane[0], r.SectionPlane[1], r.SectionPlane[2]};
  double d = r.SectionPlane[3];
  if (!r.RotateAboutCentre) {
    const TVector3& o = r.Camera.ModelOffset;
    // For the three axis planes this is D minus the offset along the plane's axis.
    d -= n[0] * o.X + n[1] * o.Y + n[2] * o.Z;
  }
  const GLdouble equation[4] = {n[0] * side, n[1] * side, n[2] * side, d * side};
  gl.glClipPlane(GL_CLIP_PLANE0, equation);
}

void DrawGradientBackground() {
  const TRenderState& r = g.Display.CurrentRenderState;
  const TViewport& vp = g.Display.Viewport;
  gl.glShadeModel(GL_SMOOTH);
  gl.glDisable(GL_LIGHT0);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glOrtho(vp.X, vp.Width, vp.Y, vp.Height, -0.1, 0.1);
  const float c[3] = {r.BackgroundRed, r.BackgroundGreen, r.BackgroundBlue};
  // Lighting stays on with light 0 off: only the ambient terms shape these colours.
  gl.glBegin(GL_QUADS);
  gl.glNormal3f(0, 0, 1);
  gl.glColor4d(3.0 * c[0] + 0.5, 3.0 * c[1] + 0.5, 3.0 * c[2] + 0.5, 1.0);
  gl.glVertex3f(static_cast<float>(vp.X), static_cast<float>(vp.Y), 0);
  gl.glVertex3f(static_cast<float>(vp.X + vp.Width), static_cast<float>(vp.Y), 0);
  const double top = 3.75 + r.BackgroundTop;
  gl.glColor4d(3.0 * c[0] + top, 3.0 * c[1] + top, 3.0 * c[2] + top, 1.0);
  gl.glVertex3f(static_cast<float>(vp.X + vp.Width), static_cast<float>(vp.Y + vp.Height), 0);
  gl.glVertex3f(static_cast<float>(vp.X), static_cast<float>(vp.Y + vp.Height), 0);
  gl.glEnd();
}

// Sums of the passes of an anti-aliased frame, over the viewport.
struct TAccumulation {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pass;
  std::vector<float> Sum;

  void Add(const TViewport& vp) {
    Width = std::max(vp.Width, 0);
    Height = std::max(vp.Height, 0);
    const size_t size = static_cast<size_t>(Width) * Height * 4;
    Pass.resize(size);
    if (Sum.size() != size) Sum.assign(size, 0.0f);
    if (size == 0) return;
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(vp.X, vp.Y, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pass.data());
    for (size_t i = 0; i < size; ++i) Sum[i] += Pass[i];
  }

  // Draws the average of `passes` passes over the viewport, untouched by depth, blending or
  // the clip plane.
  void Return(const TViewport& vp, int passes) {
    const size_t size = static_cast<size_t>(Width) * Height * 4;
    if (size == 0 || Sum.size() != size) return;
    for (size_t i = 0; i < size; ++i) {
      Pass[i] = static_cast<uint8_t>(std::clamp(std::lround(Sum[i] / passes), 0L, 255L));
    }
    DisableSectionClipPlane();
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_LIGHTING);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, std::max(vp.Width, 1), 0, std::max(vp.Height, 1), -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glRasterPos2i(0, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glDrawPixels(Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pass.data());
    gl.glEnable(GL_DEPTH_TEST);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    SetProjection(false);
    gl.glMatrixMode(GL_MODELVIEW);
  }
};

// One pass of the 3D frame (steps of the pass in order).
void DrawPass(int pass, bool anti_alias, bool main_view, bool& measured) {
  const TRenderState& r = g.Display.CurrentRenderState;
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DisableSectionClipPlane();
  gl.glEnable(GL_LIGHTING);
  gl.glDisable(GL_BLEND);
  gl.glEnable(GL_COLOR_MATERIAL);
  gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, g.Display.MaterialSpecular);
  // Mesa binds the faces a colour material follows when the face is set, and binds only the
  // front face while two-sided lighting is off: a back material set then, or a shell drawn
  // two-sided later, would keep a stale back colour. The faces are therefore set with
  // two-sided lighting on, and the cached state is restored at once.
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  if (r.BackfaceMode == TBackFaceChoice::BackColor) {
    // The back material keeps the back-face colour; later colours change the front only.
    gl.glColorMaterial(GL_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.glColor4d(BackFaceColour[0], BackFaceColour[1], BackFaceColour[2], BackFaceColour[3]);
    gl.glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    // Mesa may copy the colour into the tracked material only when it next flushes, after the
    // face has changed: the back material is written directly as well.
    const GLfloat back[4] = {1.0f, 0.2f, 0.2f, 1.0f};
    gl.glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, back);
  } else {
    gl.glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  }
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, g.Display.DrawFlags.TwoSidedLight ? 1 : 0);
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (r.BlendBackground && r.RenderMode != kModeHiddenLine && r.RenderMode != kModeHiddenLineBW)
    DrawGradientBackground();
  if (g.Load.LoadingFiles) g.Scene.FileCount = g.Load.FileCountBeforeLoad;
  if (r.RenderMode != kModeHiddenLine && r.RenderMode != kModeHiddenLineBW &&
      !g.Display.SkipPictureNotesOnce) {
    DrawPictureNotes(main_view);
  }
  SetupLight0();
  if (r.BackfaceMode == TBackFaceChoice::SameColor ||
      r.BackfaceMode == TBackFaceChoice::BackColor) {
    EnableTwoSidedLighting();
    DisableBackFaceCulling();
  } else {
    DisableTwoSidedLighting();
    EnableBackFaceCulling();
  }
  if (r.Transparency && g.Display.DrawFlags.HasTransparent && !g.Display.ViewInMotion) {
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  gl.glEnable(GL_DEPTH_TEST);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  SetProjection(false);
  if (anti_alias) {
    LoadCameraModelView(JitterTable[pass][0], JitterTable[pass][1]);
  } else {
    LoadCameraModelView(0, 0);
  }
  DefineSectionClipPlane();
  if (!r.RotateAboutCentre) {
    const TVector3& o = r.Camera.ModelOffset;
    gl.glTranslatef(o.X, o.Y, o.Z);
  }
  const bool skip_shells = (r.SectionOn && r.SideMode == TSectionSideMode::SectionOnly) ||
                           !g.Scene.Data3DLoaded || g.Scene.FileCount == 0;
  MarkDraggedShells();
  if (!skip_shells) DrawShells(main_view);
  gl.glShadeModel(GL_SMOOTH);
  if (r.ToolMode == kToolInformation) {
    if (g.Display.InfoFileIndex == 0) {
      DrawBoundingBoxes(-1, 0);
    } else {
      DrawBoundingBoxes(g.Display.InfoFileIndex, g.Display.InfoShellIndex);
    }
  }
  if (g.Display.ViewInMotion) {
    g.Display.ViewInMotion = false;
    measured = false;
  } else {
    if (r.ToolMode == kToolRepair) DrawRepairOverlay();
    if (r.ShowBadEdges) DrawBadEdges();
    if (r.ToolMode == kToolPainter) DrawPickedFacets(true);
    if (r.ToolMode == kToolPlacement) {
      if (g.Tools.PlaceShowVertices) DrawSnapPoints();
      DisableSectionClipPlane();
      DrawPickedFacets(false);
    }
  }
  if (main_view && SelectionOverlayActive()) DrawSelectionOverlay();
  if (r.ToolMode == kToolLayout) DrawRPLayoutOverlay();
  if (r.MirrorPlane > 0) DrawMirrorPlane();
  if (r.SectionOn) DrawSectionPlane();
  if (r.ShowOrientation) DrawOrientationTriad();
  if (r.ShowCS0) DrawOriginAxes();
  if (main_view) g.Display.PixelAspect = 1.0f;
}

// The overlays over the finished passes: annotations, the highlighted elements, labels, the
// slide show's caption and the wall-thickness marks.
void DrawOverlaysAfterPasses(bool main_view) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const TGLDrawState& flags = g.Display.DrawFlags;
  const bool annotations_shown =
      r.ToolMode == kToolAnnotation ||
      ((r.ToolMode == kToolNone || r.ToolMode == kToolSlideShow) && r.ShowAnnotations);
  if (!g.Load.LoadingFiles && !r.ExplodeShown && !flags.ShellTransformsThisFrame &&
      annotations_shown) {
    DrawAnnotations(main_view);
  }
  if (r.HighlightBlink) DrawHighlightBlink();
  const bool export_labels = flags.ExportLabels && flags.Offscreen;
  if (r.ToolMode == kToolInformation) {
    DrawInfoToolLabels(main_view, export_labels);
  } else if (export_labels) {
    DrawFileNameLabel(main_view);
  }
  if (!flags.AnimationRunning && r.ToolMode == kToolSlideShow) DrawSlideShowCaption();
  if (r.ToolMode == kToolWallThickness) DrawPickedFacets(false);
  DrawAnalysisLegend(main_view);
}

void Paint2D(bool main_view) {
  const TRenderState& r = g.Display.CurrentRenderState;
  gl.glShadeModel(GL_FLAT);
  gl.glClearColor(r.BackgroundRed, r.BackgroundGreen, r.BackgroundBlue, 1.0f);
  g.Display.DrawFlags.AntiAliasFrame = false;
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_COLOR_MATERIAL);
  gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  gl.glDisable(GL_BLEND);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  SetProjection(false);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDisable(GL_LIGHTING);
  EnableTwoSidedLighting();
  EnableBackFaceCulling();
  TCamera& c = g.Display.CurrentRenderState.Camera;
  c.Rotation = TMatrix4();
  gl.glTranslatef(c.Pan.X, c.Pan.Y, 0);
  gl.glTranslatef(c.ModelOffset.X, c.ModelOffset.Y, c.ModelOffset.Z);
  if (main_view) g.Display.PixelAspect = 1.0f;
  Draw2DView();
  if (r.ToolMode == kToolSlideShow) DrawSlideShowCaption();
  gl.glFlush();
}

}  // namespace

float UpdateFrameRate(double frame_seconds, float fallback_rate, float& frames_per_second,
                      float& smoothed_time) {
  if (frame_seconds > 0) {
    frames_per_second = static_cast<float>(1.0 / frame_seconds);
  } else {
    frames_per_second = fallback_rate > 0 ? fallback_rate : 100.0f;
  }
  if (smoothed_time < 1e-6f) smoothed_time = 1e-5f;
  float& s = smoothed_time;
  float& f = frames_per_second;
  if (4 / s < f) {
    s = 2 / f;
  } else {
    s = 1 / f + s / 2;
    f = 2 / s;
  }
  return f;
}

void PaintScene(TRenderTarget target, float& frames_per_second) {
  const bool main_view = target == TRenderTarget::MainView;
  const TClock::time_point start = TClock::now();
  const TViewport device = DeviceViewport();
  SetGLViewport(device);
  ForceKnownGLSwitches();
  if (main_view) ReleasePendingTextures();
  TRenderState& r = g.Display.CurrentRenderState;

  if (!r.Is3D) {
    Paint2D(main_view);
    frames_per_second = 100.0f;
    g.Display.DrawFlags.AntiAliasFrame = false;
    g.Display.DrawFlags.Offscreen = false;
    g.Display.DrawFlags.ShellTransformsThisFrame = false;
    return;
  }

  g.Display.DrawFlags.HasTransparent = r.Transparency && AnyTransparentShown();
  bool measured = main_view;
  if (r.RenderMode == kModeHiddenLineBW) {
    gl.glClearColor(1, 1, 1, 1);
  } else {
    gl.glClearColor(r.BackgroundRed, r.BackgroundGreen, r.BackgroundBlue, 1);
  }
  const bool anti_alias = g.Display.DrawFlags.AntiAliasFrame;
  const int passes = anti_alias ? 8 : 1;
  if (anti_alias) measured = false;
  const int saved_file_count = g.Scene.FileCount;
  TAccumulation accumulation;
  for (int p = 0; p < passes; ++p) {
    DrawPass(p, anti_alias, main_view, measured);
    if (anti_alias) accumulation.Add(device);
  }
  if (anti_alias) accumulation.Return(device, passes);
  LoadCameraModelView(0, 0);
  if (!r.RotateAboutCentre) {
    const TVector3& o = r.Camera.ModelOffset;
    gl.glTranslatef(o.X, o.Y, o.Z);
  }
  DrawOverlaysAfterPasses(main_view);
  if (g.Load.LoadingFiles) g.Scene.FileCount = saved_file_count;
  gl.glFlush();
  const TClock::time_point end = TClock::now();
  const double seconds = std::chrono::duration<double>(end - start).count();
  const int64_t millis = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
  float out = -1.0f;
  if (measured) out = millis <= 0 ? 100.0f : 1000.0f / static_cast<float>(millis);
  g.Display.DrawFlags.AntiAliasFrame = false;
  g.Display.SkipPictureNotesOnce = false;

  g.Display.DrawFlags.Offscreen = false;
  g.Display.DrawFlags.ShellTransformsThisFrame = false;
  ReleaseStaleShellArrays();
  if (measured) {
    out = UpdateFrameRate(seconds, out, g.Display.FramesPerSecond, g.Display.SmoothedFrameTime);
  }
  frames_per_second = out;
}

}  // namespace vx
