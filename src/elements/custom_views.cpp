#include "elements/custom_views.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/standard_views.h"
#include "display/trackball.h"
#include "display/view_input.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "elements/view_transitions.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/text_utils.h"

#include <algorithm>

namespace vx {

namespace {

constexpr float kNoGradient = -255.0f;

bool Mode2D() { return g.UiState.ViewChecks.Mode2D; }

// The first `chars` characters of UTF-8 text (a character is never cut in two).
std::string FirstCharacters(const std::string& s, size_t chars) {
  size_t at = 0;
  for (size_t n = 0; at < s.size() && n < chars; ++n) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

const TShellViewState* StateOf(const TcView& v, int f, int s) {
  if (f < 0 || f >= static_cast<int>(v.FileStates.size())) return nullptr;
  const auto& states = v.FileStates[static_cast<size_t>(f)];
  return s >= 1 && s < static_cast<int>(states.size()) ? &states[static_cast<size_t>(s)] : nullptr;
}

TShellViewState* StateOf(TcView& v, int f, int s) {
  return const_cast<TShellViewState*>(StateOf(static_cast<const TcView&>(v), f, s));
}

TShellPose PoseOfMatrix(const TMatrix4& m) {
  TShellPose pose;
  MatrixToQuaternion(m, pose.Rotation);
  pose.Translation = {m.M[12], m.M[13], m.M[14]};
  return pose;
}

bool AnimationUsesView(const TAnimation& a, int view) {
  return std::find(a.ViewIndices.begin(), a.ViewIndices.end(), view) != a.ViewIndices.end();
}

// The section plane of the display at plane `index` (0 XY, 1 XZ, 2 YZ) and `position`.
void SetDisplaySectionPlane(int index, float position) {
  float* p = g.Display.SectionPlane;
  p[0] = index == 2 ? 1.0f : 0.0f;
  p[1] = index == 1 ? 1.0f : 0.0f;
  p[2] = index == 0 ? 1.0f : 0.0f;
  p[3] = -position;
}

// The master views' records.
TcView MasterView3D() {
  const TSettingValues& s = g.Settings;
  TcView v;
  v.Kind = kViewKind3D;
  v.Background[0] = v.Background[1] = v.Background[2] = 0.753f;
  v.BackgroundTop = 0.5f;
  std::copy(s.LightPosition, s.LightPosition + 4, v.LightPosition);
  v.RenderMode = kModeShaded;
  v.BackfaceMode = static_cast<uint8_t>(s.DisplayBackfaces);
  v.ShowBadEdges = s.ShowBadEdges;
  v.ShowCS0 = s.ShowCS0;
  v.ShowOrientation = s.ShowOrientation;
  v.Transparency = 1;
  v.Smooth = 1;
  v.ShowAnnotations = 1;
  v.ShowExplode = 0;
  v.SectionOn = 0;
  v.RotateAboutCentre = 0;
  v.PanX = v.PanY = 0;
  v.Rotation = ViewMatrix3D;
  v.EyeDistance = g.Display.ViewState.EyeDistance;
  v.RestoreDisplay = 1;
  return v;
}

TcView MasterView2D() {
  TcView v;
  v.Kind = kViewKind2D;
  v.Transparency = 0;
  v.Smooth = 0;
  v.PanX = v.PanY = 0;
  v.Rotation = ViewMatrixTop;
  if (g.Scene.Data2DLoaded) FitZoomToViewport(true);
  const TCamera& cam = g.Display.ViewState;
  v.Zoom = cam.HalfSize * cam.ZoomFactor;
  v.ModelOffset = cam.ModelOffset;
  v.RestoreDisplay = 1;
  return v;
}

void Apply2DView(const TcView& v, int index) {
  TCamera& cam = g.Display.ViewState;
  if (index >= 0 || index == kMasterView2D || (index <= kRestoreCapturedView && v.RestoreDisplay)) {
    cam.ModelOffset = v.ModelOffset;
    if (cam.HalfSize != 0) cam.ZoomFactor = v.Zoom / cam.HalfSize;
    cam.Rotation = v.Rotation;
    cam.Pan.X = v.PanX;
    cam.Pan.Y = v.PanY;
  }
  TUiState& u = g.UiState;
  const bool small_lines = v.Transparency != 0;
  const bool small_changed = u.Panel2D.SmallLines != small_lines;
  u.Panel2D.SmallLines = small_lines;
  u.Display.BlackWhite = v.Smooth != 0;
  const float* c = v.Background;
  if (c[0] == 0 && c[1] == 0 && c[2] == 0) {
    u.Panel2D.BackgroundChoice = 1;
  } else if (c[0] == 1 && c[1] == 1 && c[2] == 1) {
    u.Panel2D.BackgroundChoice = 2;
  } else {
    g.Settings.Setting2D_CustomBackgroundR = c[0];
    g.Settings.Setting2D_CustomBackgroundG = c[1];
    g.Settings.Setting2D_CustomBackgroundB = c[2];
    u.Panel2D.BackgroundChoice = 3;
  }
  // The small-lines box's own handler: the display is no stored view any more.
  if (small_changed) RefreshViewCombo();
  if (index == kMasterView2D && g.Scene.Data2DLoaded && g.Scene.Drawing2D) {
    for (int i = 0; i < g.Scene.Drawing2D->GetLayerCount2D(); ++i)
      g.Scene.Drawing2D->SetLayerVisible2D(i, 1);
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  Ui().UiStateChanged();
  Ui().RedrawView();
}

// The display options of a view with RestoreDisplay set, on the control record.
void ApplyDisplayOptions(const TcView& v, int index) {
  TUiState& u = g.UiState;
  CallService(Services().SetPerspectiveView, v.EyeDistance > 0);
  if (v.RotateAboutCentre) u.ViewChecks.RotateScreenCenter = true;
  u.Display.RenderMode = v.RenderMode;
  if (v.BackfaceMode >= 1 && v.BackfaceMode <= 3)
    u.Display.BackFaces = static_cast<TBackFaceChoice>(v.BackfaceMode);
  u.Display.BadEdges = v.ShowBadEdges != 0;
  u.Display.CS0 = v.ShowCS0 != 0;
  u.Display.Orientation = v.ShowOrientation != 0;
  u.Display.Annotations = v.ShowAnnotations != 0;
  u.ToggleButtons.AnnotationsDown = u.Display.Annotations;
  u.Display.Explode = v.ShowExplode != 0;
  u.ToggleButtons.ExplodeDown = u.Display.Explode;
  u.Display.Transparency = v.Transparency != 0;
  u.Display.Smooth = v.Smooth != 0;
  TDisplayState& d = g.Display;
  d.BackgroundRed = v.Background[0];
  d.BackgroundGreen = v.Background[1];
  d.BackgroundBlue = v.Background[2];
  if (v.BackgroundTop < -200.0f) {
    d.BackgroundBlend = false;
  } else {
    d.BackgroundBlend = true;
    d.BackgroundTop = v.BackgroundTop;
  }
  std::copy(v.LightPosition, v.LightPosition + 4, d.LightPositionCurrent);
  if (v.SectionOn) {
    u.SectionShown = true;
    d.SectionSide = v.SectionSide;
    if (v.SideMode >= 1 && v.SideMode <= 4)
      d.SectionSideMode = static_cast<TSectionSideMode>(v.SideMode);
    SetDisplaySectionPlane(v.SectionPlaneIndex, v.SectionPosition);
    d.CurrentRenderState.SectionPlaneIndex = v.SectionPlaneIndex;
    d.CurrentRenderState.SectionLine = v.SectionLine;
    d.CurrentRenderState.SectionClose = v.SectionClose;
    CallService(Services().SetSectionPlane, static_cast<int>(v.SectionPlaneIndex),
                v.SectionPosition);
    if (index >= 0) u.CustomViewsBox.ItemIndex = index + 1;
  } else if (u.SectionShown) {
    CallService(Services().SectionOff);
    u.SectionShown = false;
  }
  Ui().UiStateChanged();
}

// RestoreDisplay 0: the copy takes the display as it is, so that nothing of it changes.
void TakeCurrentDisplay(TcView& v) {
  const TCamera& cam = g.Display.ViewState;
  const TDisplayState& d = g.Display;
  const TUiState& u = g.UiState;
  v.Rotation = cam.Rotation;
  v.Zoom = cam.HalfSize * cam.ZoomFactor;
  v.ModelOffset = cam.ModelOffset;
  v.PanX = cam.Pan.X;
  v.PanY = cam.Pan.Y;
  v.EyeDistance = u.ViewChecks.PerspectiveView ? cam.EyeDistance : 0;
  v.RotationCentre = cam.RotationCentre;
  v.RotateAboutCentre = cam.RotateAboutCentre && u.ViewChecks.RotateScreenCenter ? 1 : 0;
  v.Background[0] = d.BackgroundRed;
  v.Background[1] = d.BackgroundGreen;
  v.Background[2] = d.BackgroundBlue;
  v.BackgroundTop = d.BackgroundBlend ? d.BackgroundTop : kNoGradient;
  std::copy(d.LightPositionCurrent, d.LightPositionCurrent + 4, v.LightPosition);
  v.SectionOn = u.SectionShown ? 1 : 0;
  v.SectionPlaneIndex = d.CurrentRenderState.SectionPlaneIndex;
  v.SectionPosition = -d.SectionPlane[3];
  v.SectionSide = d.SectionSide;
  v.SideMode = static_cast<uint8_t>(d.SectionSideMode);
  v.SectionLine = d.CurrentRenderState.SectionLine;
  v.SectionClose = d.CurrentRenderState.SectionClose;
}

}  // namespace

// ---- Capture ------------------------------------------------------------------------------------

void CaptureCustomView(TcView& view, bool restore_display) {
  const TUiState& u = g.UiState;
  const TDisplayState& d = g.Display;
  const TCamera& cam = d.ViewState;
  view.Name.clear();
  if (!Mode2D()) {
    view.Kind = kViewKind3D;
    view.Background[0] = d.BackgroundRed;
    view.Background[1] = d.BackgroundGreen;
    view.Background[2] = d.BackgroundBlue;
    view.BackgroundTop = d.BackgroundBlend ? d.BackgroundTop : kNoGradient;
    view.Transparency = u.Display.Transparency;
    view.Smooth = u.Display.Smooth;
  } else {
    view.Kind = kViewKind2D;
    float c[3] = {0, 0, 0};
    if (u.Panel2D.BackgroundChoice == 2) c[0] = c[1] = c[2] = 1;
    if (u.Panel2D.BackgroundChoice == 3) {
      c[0] = g.Settings.Setting2D_CustomBackgroundR;
      c[1] = g.Settings.Setting2D_CustomBackgroundG;
      c[2] = g.Settings.Setting2D_CustomBackgroundB;
    }
    std::copy(c, c + 3, view.Background);
    view.BackgroundTop = kNoGradient;
    view.Transparency = u.Panel2D.SmallLines;
    view.Smooth = u.Display.BlackWhite;
  }
  std::copy(d.LightPositionCurrent, d.LightPositionCurrent + 4, view.LightPosition);
  view.EyeDistance = !Mode2D() && u.ViewChecks.PerspectiveView ? cam.EyeDistance : 0;
  view.ModelOffset = cam.ModelOffset;
  view.RotationCentre = cam.RotationCentre;
  view.Zoom = cam.HalfSize * cam.ZoomFactor;
  view.Rotation = cam.Rotation;
  view.PanX = cam.Pan.X;
  view.PanY = cam.Pan.Y;
  view.RotateAboutCentre = cam.RotateAboutCentre && u.ViewChecks.RotateScreenCenter ? 1 : 0;
  view.BackfaceMode = static_cast<uint8_t>(u.Display.BackFaces);
  view.RenderMode = u.Display.RenderMode;
  view.ShowBadEdges = u.Display.BadEdges;
  view.ShowCS0 = u.Display.CS0;
  view.ShowOrientation = u.Display.Orientation;
  view.ShowAnnotations = u.Display.Annotations && u.Enabled[TCommandId::ShowAnnotations];
  view.ShowExplode = u.Display.Explode || u.Tools.Explode;
  view.SectionOn = u.SectionShown;
  view.SectionPlaneIndex = d.CurrentRenderState.SectionPlaneIndex;
  view.SectionPosition = -d.SectionPlane[3];
  view.SectionSide = d.SectionSide;
  view.SideMode = static_cast<uint8_t>(d.SectionSideMode);
  view.SectionLine = d.CurrentRenderState.SectionLine;
  view.SectionClose = d.CurrentRenderState.SectionClose;
  view.RestoreDisplay = restore_display ? 1 : 0;
  view.AniTime = g.Settings.AniTime;
  if (Mode2D()) return;
  view.FileStates.assign(static_cast<size_t>(LoadedFileCount()) + 1, {});
  ForEachFile([&view](int f, const TFileSet& file) {
    auto& states = view.FileStates[static_cast<size_t>(f)];
    states.assign(static_cast<size_t>(file.ShellCount) + 1, TShellViewState());
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& sh = file.Shells[static_cast<size_t>(s)];
      TShellViewState& st = states[static_cast<size_t>(s)];
      st.Visible = sh.Visible;
      st.RenderMode = sh.RenderMode;
      st.HasTransform = sh.HasTransform;
      st.Transparent = sh.Transparent;
      st.Transform = sh.Transform;
      st.Flags = sh.SectionFlags;
    }
  });
}

bool ViewHasShellState(const TcView& view, int file, int shell) {
  return StateOf(view, file, shell) != nullptr;
}

// ---- Apply --------------------------------------------------------------------------------------

void ApplyCustomView(const TcView& view_in, bool animate, int index) {
  // One transition at a time: a view command that arrives while one runs is refused.
  if (g.Display.TransitionRunning) return;
  TcView v = view_in;
  TUiState& u = g.UiState;
  TCamera& cam = g.Display.ViewState;

  g.Display.CurrentRenderState.DragMode = TDragMode::None;
  CancelZoomInMode();
  const bool slide_show = u.Tools.SlideShow;
  StopAutoRotation();
  u.Tools.SlideShow = slide_show;
  ResetInteractionModes();
  const bool was_explode = u.Display.Explode;

  if (index >= 0) {
    StoreUndoView();
  } else {
    RefreshViewCombo();
  }
  if (index == kMasterView3D && Mode2D()) {
    CallService(Services().Switch2D3D, true, false);
    animate = false;
  } else if (index == kMasterView2D && !Mode2D()) {
    CallService(Services().Switch2D3D, false, false);
    animate = false;
  }
  u.Tools.SlideShow = slide_show;
  if (index == kMasterView3D) v = MasterView3D();
  if (index == kMasterView2D) v = MasterView2D();
  const bool shells_animated = was_explode || v.ShowExplode;

  if (v.Kind == kViewKind2D && !Mode2D()) {
    CallService(Services().Switch2D3D, false, false);
    animate = false;
  } else if (v.Kind != kViewKind2D && Mode2D()) {
    CallService(Services().Switch2D3D, true, false);
    animate = false;
  }
  u.Tools.SlideShow = slide_show;
  if (index >= 0) {
    u.CustomViewsBox.ListsAnimations = false;
    u.CustomViewsBox.ItemIndex = index + 1;
    Ui().UiStateChanged();
  }
  if (v.Kind == kViewKind2D) {
    Apply2DView(v, index);
    return;
  }

  TViewTransition t;
  t.StartModelOffset = cam.ModelOffset;
  t.StartZoom = cam.ZoomFactor;
  t.StartEye = u.ViewChecks.PerspectiveView ? cam.EyeDistance : 0;
  t.StartRotation = cam.Rotation;
  t.StartPan = TVector3{cam.Pan.X, cam.Pan.Y, 0};
  t.StartCentre = cam.RotationCentre;
  t.StartRotAboutCentre = cam.RotateAboutCentre && u.ViewChecks.RotateScreenCenter;

  if (v.RestoreDisplay) {
    cam.ModelOffset = v.ModelOffset;
    if (index == kMasterView3D) {
      ForEachFileShell([](int, int, TShell& s) {
        s.Visible = 1;
        s.Transparent = 0;
        s.SectionFlags = 0;
        s.RenderMode = kModeOfView;
      });
      cam.Rotation = ViewMatrix3D;
      TRenderState& rs = g.Display.CurrentRenderState;
      const uint8_t explode = rs.ExplodeShown, annotations = rs.ShowAnnotations, tool = rs.ToolMode;
      rs.ExplodeShown = 0;
      rs.ShowAnnotations = 1;
      rs.ToolMode = kToolNone;
      ZoomToFit();
      FitZoomToViewport(false);
      rs.ExplodeShown = explode;
      rs.ShowAnnotations = annotations;
      rs.ToolMode = tool;
      v.Zoom = cam.HalfSize * cam.ZoomFactor;
      v.ModelOffset = cam.ModelOffset;
    }
    ApplyDisplayOptions(v, index);
  } else {
    TakeCurrentDisplay(v);
  }

  t.EndModelOffset = v.ModelOffset;
  t.EndZoom = cam.HalfSize != 0 ? v.Zoom / cam.HalfSize : cam.ZoomFactor;
  t.EndEye = v.EyeDistance;
  t.EndRotation = v.Rotation;
  t.EndPan = TVector3{v.PanX, v.PanY, 0};
  t.EndCentre = v.RotationCentre;
  t.EndRotAboutCentre = v.RotateAboutCentre != 0;

  // Matrices within 1e-6 of the identity are the identity.
  bool any_transform = false;
  if (index != kMasterView3D) {
    for (auto& file : v.FileStates) {
      for (TShellViewState& st : file) {
        if (MatrixIsIdentity(st.Transform, false)) {
          st.Transform = TMatrix4();
          st.HasTransform = 0;
        } else {
          any_transform = true;
        }
      }
    }
  }

  const bool exploded_now = g.Display.CurrentRenderState.ExplodeShown != 0;
  t.ShellsAnimated = shells_animated;
  t.StartPoses.assign(g.Scene.Files.size(), {});
  t.EndPoses.assign(g.Scene.Files.size(), {});
  ForEachFile([&](int f, TFileSet& file) {
    t.StartPoses[static_cast<size_t>(f)].assign(static_cast<size_t>(file.ShellCount) + 1, {});
    t.EndPoses[static_cast<size_t>(f)].assign(static_cast<size_t>(file.ShellCount) + 1, {});
    for (int s = 1; s <= file.ShellCount; ++s) {
      TShell& sh = file.Shells[static_cast<size_t>(s)];
      TShellPose& start = t.StartPoses[static_cast<size_t>(f)][static_cast<size_t>(s)];
      TShellPose& end = t.EndPoses[static_cast<size_t>(f)][static_cast<size_t>(s)];
      if (sh.HasTransform && exploded_now) start = PoseOfMatrix(sh.Transform);
      if (index == kMasterView3D) {
        sh.SavedTransform = sh.Transform;
        continue;
      }
      const TShellViewState* st = StateOf(v, f, s);
      if (!st) continue;  // a view from before the shell existed: the shell stays as it is
      sh.Visible = st->Visible;
      sh.Transparent = st->Transparent;
      sh.SectionFlags = st->Flags;
      sh.RenderMode = st->RenderMode;
      if (st->HasTransform) {
        sh.HasTransform = 1;
        sh.SavedTransform = st->Transform;
        if (v.ShowExplode) end = PoseOfMatrix(sh.SavedTransform);
      }
    }
  });
  if (index == kMasterView3D) {
    ForEachFileShell([](int, int, TShell& s) {
      s.Visible = 1;
      s.Transparent = 0;
      s.SectionFlags = 0;
      s.RenderMode = kModeOfView;
    });
  }

  Ui().RefreshRenderState();
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  ZoomToFit();
  if (index == kUndoView && !v.RestoreDisplay) {
    // The undo of a show or hide gives back the shells' states only: the rows the user chose
    // stay selected, so that the next command acts on them again.
    StoreListSelection();
    RefreshElementList();
    RestoreListSelection();
    ElementListView().SelectionChanged();
  } else {
    RefreshElementList();
    if (ElementRowCount() > 0) ShowShellInList(1, 0, true);
  }
  ElementListView().Repaint();

  for (int i = 0; i < 3; ++i) t.StartBackground[i] = t.EndBackground[i] = v.Background[i];
  t.StartBackground[3] = t.EndBackground[3] = v.BackgroundTop;
  t.StartBlend = t.EndBlend = v.BackgroundTop >= -200.0f;
  for (int i = 0; i < 4; ++i) t.StartLight[i] = t.EndLight[i] = v.LightPosition[i];
  t.SectionOn = v.SectionOn != 0;
  t.SectionPlaneIndex = g.Display.CurrentRenderState.SectionPlaneIndex;
  t.SectionAnimated = false;
  t.SectionEnd = -g.Display.SectionPlane[3];
  t.Duration = (index <= kRestoreCapturedView && !v.RestoreDisplay) ? 0.0f : g.Settings.AniTime;
  if (animate) animate = TransitionNeeded(t);
  if (animate && shells_animated) FreeShellSectionData(0, 0);

  RunViewTransition(animate, t);
  if (index == kMasterView3D) UpdateRotationCentre();
  g.Mesh.MotionPercent = 0;
  if (u.SectionShown) CallService(Services().UpdateSection, 0, 0);

  ForEachFile([&](int f, TFileSet& file) {
    for (int s = 1; s <= file.ShellCount; ++s) {
      TShell& sh = file.Shells[static_cast<size_t>(s)];
      sh.Transform = sh.SavedTransform;
      if (index != kMasterView3D && (any_transform || v.ShowExplode))
        if (const TShellViewState* st = StateOf(v, f, s)) sh.HasTransform = st->HasTransform;
    }
  });
  ZoomToFit();
  Ui().RedrawView();
}

// ---- Adding, deleting, clearing -----------------------------------------------------------------

void DropInvalidKeyFrames() {
  const int views = static_cast<int>(g.Scene.CustomViews.size());
  for (TAnimation& a : g.Scene.Animations) {
    for (size_t k = a.ViewIndices.size(); k-- > 0;) {
      const int v = a.ViewIndices[k];
      if (v >= 0 && v < views && g.Scene.CustomViews[static_cast<size_t>(v)].Kind != kViewKind2D)
        continue;
      a.ViewIndices.erase(a.ViewIndices.begin() + static_cast<std::ptrdiff_t>(k));
      if (k < a.Times.size()) a.Times.erase(a.Times.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
}

void DeleteCustomView(int index, bool refresh) {
  std::vector<TcView>& views = g.Scene.CustomViews;
  if (index < 0 || index >= static_cast<int>(views.size())) return;
  std::vector<TAnimation>& anims = g.Scene.Animations;
  std::vector<bool> doomed(anims.size(), false);
  if (views[static_cast<size_t>(index)].Kind != kViewKind2D)
    for (size_t a = 0; a < anims.size(); ++a) doomed[a] = AnimationUsesView(anims[a], index);
  views.erase(views.begin() + index);
  for (TAnimation& a : anims)
    for (int32_t& v : a.ViewIndices)
      if (v > index) --v;
  for (size_t a = anims.size(); a-- > 0;)
    if (doomed[a]) anims.erase(anims.begin() + static_cast<std::ptrdiff_t>(a));
  if (refresh) FillViewCombo(-1);
}

void ClearCustomViews(int which) {
  if (which != 2) g.Scene.Animations.clear();
  std::vector<TcView>& views = g.Scene.CustomViews;
  for (int i = static_cast<int>(views.size()) - 1; i >= 0; --i) {
    const bool is_2d = views[static_cast<size_t>(i)].Kind == kViewKind2D;
    if (which == 0 || (which == 1 && !is_2d) || (which == 2 && is_2d)) DeleteCustomView(i, false);
  }
  FillViewCombo(-1);
}

void StoreUndoView() {
  TcView& undo = g.Scene.List.UndoView;
  undo.FileStates.clear();
  CaptureCustomView(undo, true);
  g.UiState.CustomViewsBox.PrevViewEnabled = true;
  Ui().UiStateChanged();
}

void UndoShowHide() {
  DisableShowHideUndo();
  const TcView undo = g.Scene.List.UndoView;
  ApplyCustomView(undo, true, kUndoView);
}

// ---- The views combo
// ------------------------------------------------------------------------------

void ShowNoViewsAvailable() {
  TCustomViewsBoxState& box = g.UiState.CustomViewsBox;
  box.NoViews = true;
  box.ListsAnimations = false;
  box.ItemIndex = 0;
  DisableShowHideUndo();
}

void FillViewCombo(int index) {
  const int n = static_cast<int>(g.Scene.CustomViews.size());
  if (n == 0) {
    ShowNoViewsAvailable();
    return;
  }
  TCustomViewsBoxState& box = g.UiState.CustomViewsBox;
  box.NoViews = false;
  box.ListsAnimations = false;
  box.ItemIndex = std::min(index, n - 1) + 1;
  if (box.ItemIndex < 0) box.ItemIndex = 0;
  Ui().UiStateChanged();
}

void FillViewComboAll() {
  if (g.Scene.CustomViews.empty()) {
    ShowNoViewsAvailable();
    return;
  }
  TCustomViewsBoxState& box = g.UiState.CustomViewsBox;
  box.NoViews = false;
  box.ListsAnimations = true;
  Ui().UiStateChanged();
}

void RefreshViewCombo() {
  const TCustomViewsBoxState& box = g.UiState.CustomViewsBox;
  if (!g.Scene.CustomViews.empty() && (box.NoViews || box.ItemIndex != 0)) FillViewCombo(-1);
}

void ApplyComboView(int item) {
  const int n = static_cast<int>(g.Scene.CustomViews.size());
  if (n == 0) return;
  if (item > 0 && item <= n) {
    StopAutoRotation();
    ApplyCustomView(g.Scene.CustomViews[static_cast<size_t>(item - 1)], true, item - 1);
  } else if (item > n && item - n - 1 < static_cast<int>(g.Scene.Animations.size())) {
    CallService(Services().PlayAnimation, item - n - 1, false);
  }
}

void ApplyViewMenuItem(int position) {
  const int n = static_cast<int>(g.Scene.CustomViews.size());
  if (position < 0) return;
  if (position < n) {
    g.UiState.CustomViewsBox.ItemIndex = position + 1;
    ApplyCustomView(g.Scene.CustomViews[static_cast<size_t>(position)], true, position);
  } else if (position < n + static_cast<int>(g.Scene.Animations.size())) {
    CallService(Services().PlayAnimation, position - n, true);
  }
}

// ---- The buttons
// ----------------------------------------------------------------------------------

void ApplyMasterView() {
  ApplyCustomView(TcView(), true, Mode2D() ? kMasterView2D : kMasterView3D);
}

std::vector<int> ViewsOfCurrentMode() {
  std::vector<int> views;
  const bool mode_2d = Mode2D();
  for (size_t i = 0; i < g.Scene.CustomViews.size(); ++i)
    if ((g.Scene.CustomViews[i].Kind == kViewKind2D) == mode_2d)
      views.push_back(static_cast<int>(i));
  return views;
}

std::string OverwriteViewQuestion(const std::string& name) {
  return "Custom View exists. Overwrite Custom View " + name +
         "?\r\nYes: Overwrite.\r\nNo: Create new Custom View with same name.\r\nAbort: Back to "
         "name input.";
}

TViewNameCheck CheckViewName(const std::string& name, int& existing) {
  existing = -1;
  if (name.find_first_not_of(' ') == std::string::npos) return TViewNameCheck::Blank;
  const std::vector<TcView>& views = g.Scene.CustomViews;
  for (size_t i = 0; i < views.size(); ++i) {
    if (views[i].Name == name) {
      existing = static_cast<int>(i);
      return TViewNameCheck::Exists;
    }
  }
  return TViewNameCheck::New;
}

void SaveCustomView() {
  const bool data = Mode2D() ? g.Scene.Data2DLoaded : g.Scene.Data3DLoaded;
  if (!data) return;
  StopAutoRotation();
  CancelZoomInMode();
  const TElementDialogs& d = ElementDialogs();
  std::string name;
  int overwrite = -1;
  if (!d.AskViewName || !d.AskViewName(name, overwrite)) return;
  TcView view;
  CaptureCustomView(view, true);
  view.Name = FirstCharacters(name, kViewNameMax);
  std::vector<TcView>& views = g.Scene.CustomViews;
  int index = overwrite;
  if (index < 0 || index >= static_cast<int>(views.size())) index = AddCustomViewRecord(!Mode2D());
  views[static_cast<size_t>(index)] = std::move(view);
  // A 3D view replaced by a 2D one leaves no key frame on a 2D view.
  DropInvalidKeyFrames();
  FillViewCombo(index);
}

void DeleteSelectedCustomView() {
  StopAutoRotation();
  CancelZoomInMode();
  const int n = static_cast<int>(g.Scene.CustomViews.size());
  const int i = g.UiState.CustomViewsBox.ItemIndex;
  if (n == 0 || g.UiState.CustomViewsBox.NoViews || i <= 0 || i > n) return;
  const TcView& view = g.Scene.CustomViews[static_cast<size_t>(i - 1)];
  if (CenteredMessageDlg("Do you want to delete View: " + view.Name + " ?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  if (view.Kind != kViewKind2D) {
    const bool used = std::any_of(g.Scene.Animations.begin(), g.Scene.Animations.end(),
                                  [i](const TAnimation& a) { return AnimationUsesView(a, i - 1); });
    if (used &&
        CenteredMessageDlg("This View is part of an Animation.\r\nTo delete this View the "
                           "Animation must be deleted too.\r\n\r\nDo you still want to delete "
                           "this View?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      return;
  }
  DeleteCustomView(i - 1, true);
}

void PreviousCustomView() {
  const int n = static_cast<int>(g.Scene.CustomViews.size());
  if (n < 2) return;
  int item = g.UiState.CustomViewsBox.ItemIndex;
  // From "..." or the first view to the last; from an animation's item to the last view.
  item = item < 2 || item > n ? n : item - 1;
  ApplyCustomView(g.Scene.CustomViews[static_cast<size_t>(item - 1)], true, item - 1);
}

void NextCustomView() {
  const int n = static_cast<int>(g.Scene.CustomViews.size());
  if (n < 2) return;
  int item = g.UiState.CustomViewsBox.ItemIndex;
  item = item >= n ? 1 : item + 1;
  ApplyCustomView(g.Scene.CustomViews[static_cast<size_t>(item - 1)], true, item - 1);
}

}  // namespace vx
