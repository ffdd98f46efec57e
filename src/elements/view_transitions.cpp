#include "elements/view_transitions.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/trackball.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace vx {

namespace {

constexpr float kStepsPerSecond = 25;
constexpr int kLeastAnimatedSteps = 6;  // 5 steps or fewer jump
constexpr float kLightDistance = 30;
constexpr float kLightTrackballRadius = 0.9f;

bool Is3D() { return !g.UiState.ViewChecks.Mode2D; }

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TTransitionClock clock_fn = SteadySeconds;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

TVector3 Lerp(const TVector3& a, const TVector3& b, float t) {
  return {Lerp(a.X, b.X, t), Lerp(a.Y, b.Y, t), Lerp(a.Z, b.Z, t)};
}

TVector3 Transformed(const TVector3& v, const TMatrix4& m) {
  TVector3 r;
  VectorTransform(v, m, r);
  return r;
}

// The light stays on the sphere of the light pad: z follows x and y.
void SetLight(float (&light)[4], float x, float y, float w) {
  light[0] = x;
  light[1] = y;
  light[2] =
      std::nearbyint(kLightDistance * TrackballProject(x / kLightDistance, y / kLightDistance,
                                                       kLightTrackballRadius));
  light[3] = w;
}

// The pan that shows a view turning about its centre the same way when it is drawn with its
// model offset: the centre folded into pan x and y.
TVector3 EffectivePan(const TVector3& pan, bool about_centre, const TVector3& centre,
                      const TVector3& model_offset, const TMatrix4& rotation) {
  if (!about_centre) return pan;
  const TVector3 v{-centre.X - model_offset.X, -centre.Y - model_offset.Y,
                   -centre.Z - model_offset.Z};
  const TVector3 turned = Transformed(v, rotation);
  return {pan.X + turned.X, pan.Y + turned.Y, pan.Z};
}

TMatrix4 PoseMatrix(const TShellPose& pose) {
  TMatrix4 m;
  QuaternionToMatrix(pose.Rotation, m);
  m.M[12] = pose.Translation.X;
  m.M[13] = pose.Translation.Y;
  m.M[14] = pose.Translation.Z;
  return m;
}

TShellPose PoseOf(const TMatrix4& m) {
  TShellPose pose;
  MatrixToQuaternion(m, pose.Rotation);
  pose.Translation = {m.M[12], m.M[13], m.M[14]};
  return pose;
}

TMatrix4 Translation(const TVector3& d) {
  TMatrix4 m;
  m.M[12] = d.X;
  m.M[13] = d.Y;
  m.M[14] = d.Z;
  return m;
}

template <class Fn>
void ForEachShell(Fn&& fn) {
  ForEachFile([&](int f, TFileSet& file) {
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s)
      fn(f, s, file.Shells[static_cast<size_t>(s)]);
  });
}

const TShellPose* PoseAt(const std::vector<std::vector<TShellPose>>& poses, int f, int s) {
  if (f < 0 || f >= static_cast<int>(poses.size())) return nullptr;
  const auto& file = poses[static_cast<size_t>(f)];
  return s >= 0 && s < static_cast<int>(file.size()) ? &file[static_cast<size_t>(s)] : nullptr;
}

// Turns about the box centre while the centre moves on a straight line from its start pose to
// its end pose.
void PlaceShellAt(TShell& shell, const TShellPose& from, const TShellPose& to, float t) {
  const TQuaternion q = QuaternionSlerp(from.Rotation, to.Rotation, 0, t);
  const TVector3 c{(shell.BoxMin.X + shell.BoxMax.X) / 2, (shell.BoxMin.Y + shell.BoxMax.Y) / 2,
                   (shell.BoxMin.Z + shell.BoxMax.Z) / 2};
  const TVector3 cs = Transformed(c, PoseMatrix(from)), ce = Transformed(c, PoseMatrix(to));
  const TVector3 ds{cs.X - c.X, cs.Y - c.Y, cs.Z - c.Z}, de{ce.X - c.X, ce.Y - c.Y, ce.Z - c.Z};
  TEulerAngles angles;
  QuaternionToEulerAngles(q, angles);
  TMatrix4 rotation;
  EulerAnglesToMatrix(angles, rotation);
  TMatrix4 a, b;
  MatrixMultiply(Translation({-c.X, -c.Y, -c.Z}), rotation, a);
  MatrixMultiply(a, Translation(c), b);
  MatrixMultiply(b, Translation(Lerp(ds, de, t)), shell.Transform);
}

void SetSectionPosition(TRenderState& rs, float position) { rs.SectionPlane[3] = -position; }

void RecomputeSection(TRenderState& rs, float position) {
  SetSectionPosition(rs, position);
  g.Tools.SectionSuspended = false;
  CallService(Services().UpdateSection, 0, 0);
}

// Everything the end state sets, on the working render state and, without a callback, on the
// camera.
void ApplyEndState(const TViewTransition& t, bool move_camera) {
  TRenderState& rs = g.Display.TransitionRenderState;
  for (int i = 0; i < 3; ++i) (&rs.BackgroundRed)[i] = t.EndBackground[i];
  rs.BackgroundTop = t.EndBackground[3];
  SetLight(rs.LightPosition, t.EndLight[0], t.EndLight[1], t.EndLight[3]);
  rs.BlendBackground = t.EndBlend ? 1 : 0;
  TCamera& cam = g.Display.ViewState;
  if (move_camera) {
    cam.Rotation = t.EndRotation;
    cam.ModelOffset = t.EndModelOffset;
    cam.Pan.X = t.EndPan.X;
    cam.Pan.Y = t.EndPan.Y;
    cam.ZoomFactor = t.EndZoom;
    cam.EyeDistance = t.EndEye;
    cam.RotationCentre = t.EndCentre;
    cam.RotateAboutCentre = t.EndRotAboutCentre ? 1 : 0;
  }
  rs.Camera = cam;
  rs.Camera.Rotation = t.EndRotation;
  rs.Camera.ModelOffset = t.EndModelOffset;
  rs.Camera.Pan.X = t.EndPan.X;
  rs.Camera.Pan.Y = t.EndPan.Y;
  rs.Camera.ZoomFactor = t.EndZoom;
  rs.Camera.EyeDistance = t.EndEye;
  rs.Camera.RotationCentre = t.EndCentre;
  rs.Camera.RotateAboutCentre = t.EndRotAboutCentre ? 1 : 0;
  rs.RotateAboutCentre = t.EndRotAboutCentre ? 1 : 0;
  if (t.ShellsAnimated) {
    ForEachShell([&](int f, int s, TShell& shell) {
      const TShellPose* end = PoseAt(t.EndPoses, f, s);
      shell.Transform = end ? PoseMatrix(*end) : TMatrix4();
    });
    g.Display.DrawFlags.ShellTransformsThisFrame = true;
  }
  if (t.SectionOn && t.SectionAnimated) RecomputeSection(rs, t.SectionEnd);
}

}  // namespace

int TransitionSteps(float duration) {
  return static_cast<int>(std::nearbyint(duration * kStepsPerSecond));
}

bool TransitionNeeded(const TViewTransition& t) {
  if ((t.StartEye == 0 && t.EndEye > 0) || (t.StartEye > 0 && t.EndEye == 0)) return false;
  TEulerAngles a, b;
  MatrixToEulerAngles(t.StartRotation, a);
  MatrixToEulerAngles(t.EndRotation, b);
  auto same = [](float x, float y) {
    const float d = std::fabs(x - y);
    return d < 2 || d > 358;
  };
  bool needed = !(same(a.X, b.X) && same(a.Y, b.Y) && same(a.Z, b.Z));
  if ((t.StartRotAboutCentre || t.EndRotAboutCentre) &&
      VectorLength(TVector3{t.StartCentre.X - t.EndCentre.X, t.StartCentre.Y - t.EndCentre.Y,
                            t.StartCentre.Z - t.EndCentre.Z}) > 0.1f)
    needed = true;
  if (t.EndZoom >= 1.01f * t.StartZoom || t.EndZoom <= 0.99f * t.StartZoom) needed = true;
  if (std::fabs(t.StartPan.X - t.EndPan.X) > 0.1f || std::fabs(t.StartPan.Y - t.EndPan.Y) > 0.1f)
    needed = true;
  if (std::fabs(t.StartModelOffset.X - t.EndModelOffset.X) >= 0.2f ||
      std::fabs(t.StartModelOffset.Y - t.EndModelOffset.Y) >= 0.2f ||
      std::fabs(t.StartModelOffset.Z - t.EndModelOffset.Z) >= 0.2f)
    needed = true;
  if (t.SectionAnimated && t.SectionStart != t.SectionEnd) needed = true;
  if (t.ShellsAnimated) {
    ForEachShell([&](int f, int s, TShell&) {
      const TShellPose *p = PoseAt(t.StartPoses, f, s), *q = PoseAt(t.EndPoses, f, s);
      if (!p || !q) return;
      const float dr[4] = {p->Rotation.X - q->Rotation.X, p->Rotation.Y - q->Rotation.Y,
                           p->Rotation.Z - q->Rotation.Z, p->Rotation.W - q->Rotation.W};
      const float dt[3] = {p->Translation.X - q->Translation.X, p->Translation.Y - q->Translation.Y,
                           p->Translation.Z - q->Translation.Z};
      for (float d : dr) needed = needed || std::fabs(d) >= 0.02f;
      for (float d : dt) needed = needed || std::fabs(d) >= 0.02f;
    });
  }
  return needed;
}

void SetTransitionClock(TTransitionClock clock) {
  clock_fn = clock ? std::move(clock) : TTransitionClock(SteadySeconds);
}

bool RunViewTransition(bool animate, const TViewTransition& t,
                       const TAnimationFrameCallback& frame_callback) {
  // The frames let the window work: a view command that comes in meanwhile cannot start a
  // second transition inside this one.
  if (g.Display.TransitionRunning) return false;
  g.Display.TransitionRunning = true;
  TUiHooks& ui = Ui();
  bool result = true;
  ui.EscPressedSinceLastQuery();  // a press from before the transition does not count
  TGLDrawState& flags = g.Display.DrawFlags;
  if (!Is3D()) {
    flags.ShellTransformsThisFrame = false;
    flags.AnimationRunning = false;
    g.Display.TransitionRunning = false;
    return result;
  }
  flags.AnimationRunning = true;
  int steps = TransitionSteps(t.Duration);
  const float eye = std::max(t.StartEye, t.EndEye);
  TRenderState& rs = g.Display.TransitionRenderState;
  TCamera& cam = g.Display.ViewState;
  const bool play =
      frame_callback || (animate && steps >= kLeastAnimatedSteps && !NothingVisible());
  if (play) {
    TQuaternion qs, qe;
    MatrixToQuaternion(t.StartRotation, qs);
    MatrixToQuaternion(t.EndRotation, qe);
    const TVector3 pan_s = EffectivePan(t.StartPan, t.StartRotAboutCentre, t.StartCentre,
                                        t.StartModelOffset, t.StartRotation);
    const TVector3 pan_e =
        EffectivePan(t.EndPan, t.EndRotAboutCentre, t.EndCentre, t.EndModelOffset, t.EndRotation);
    cam.RotateAboutCentre = 0;
    rs.RotateAboutCentre = 0;
    if (steps < 1) steps = 1;
    const double start = clock_fn();
    const int last = frame_callback ? steps : steps - 1;
    int frames = 0;
    double acc = 0;
    for (int step = 1; step <= last;) {
      const float f = static_cast<float>(step) / static_cast<float>(steps);
      // Background: the gradient flag may only change at the end.
      if (t.StartBlend == t.EndBlend) {
        for (int i = 0; i < 3; ++i)
          (&rs.BackgroundRed)[i] = Lerp(t.StartBackground[i], t.EndBackground[i], f);
        if (t.StartBlend) rs.BackgroundTop = Lerp(t.StartBackground[3], t.EndBackground[3], f);
        rs.BlendBackground = t.StartBlend ? 1 : 0;
      } else {
        for (int i = 0; i < 3; ++i) (&rs.BackgroundRed)[i] = t.StartBackground[i];
        rs.BackgroundTop = t.StartBackground[3];
        rs.BlendBackground = t.EndBlend ? 1 : 0;
      }
      SetLight(rs.LightPosition, Lerp(t.StartLight[0], t.EndLight[0], f),
               Lerp(t.StartLight[1], t.EndLight[1], f), Lerp(t.StartLight[3], t.EndLight[3], f));
      TQuaternion q = QuaternionSlerp(qs, qe, 0, f);
      QuaternionToMatrix(q, rs.Camera.Rotation);
      rs.Camera.ModelOffset = Lerp(t.StartModelOffset, t.EndModelOffset, f);
      rs.Camera.Pan.X = Lerp(pan_s.X, pan_e.X, f);
      rs.Camera.Pan.Y = Lerp(pan_s.Y, pan_e.Y, f);
      rs.Camera.ZoomFactor = Lerp(t.StartZoom, t.EndZoom, f);
      rs.Camera.EyeDistance = eye;
      rs.Camera.RotateAboutCentre = 0;
      rs.Perspective = t.EndEye > 0;
      if (t.ShellsAnimated) {
        ForEachShell([&](int fi, int si, TShell& shell) {
          const TShellPose *p = PoseAt(t.StartPoses, fi, si), *e = PoseAt(t.EndPoses, fi, si);
          if (p && e) PlaceShellAt(shell, *p, *e, f);
        });
      }
      flags.ShellTransformsThisFrame = t.ShellsAnimated;
      if (t.SectionOn) {
        if (t.SectionAnimated) {
          RecomputeSection(rs, Lerp(t.SectionStart, t.SectionEnd, f));
        } else {
          SetSectionPosition(rs, t.SectionEnd);
        }
      }
      // Esc ends a preview or a film before its next frame as it ends any transition.
      if (ui.EscPressedSinceLastQuery()) {
        ui.StatusReady();
        StopAutoRotation();
        ui.SetMouseCursor(0);
        CallService(Services().RefreshViewCombo);
        flags.AnimationRunning = false;
        result = false;
        break;
      }
      g.Display.CurrentRenderState = rs;
      if (frame_callback) {
        if (!frame_callback()) {
          flags.AnimationRunning = false;
          result = false;
          break;
        }
      } else {
        g.Display.CurrentRenderState.RefreshOnPaint = 0;
        CallService(Services().PaintScene);
        g.Display.CurrentRenderState.RefreshOnPaint = 0;
        ui.ProcessMessages();
      }
      // Pacing: a slow machine skips steps so that the transition keeps its duration.
      ++frames;
      const double elapsed = clock_fn() - start;
      const double fps = elapsed > 0 ? frames / elapsed : 1.0;
      ++step;
      const double expected = std::nearbyint(t.Duration * fps);
      const double surplus = frame_callback ? 0.0 : std::max(0.0, steps - expected + frames - step);
      const double remaining = std::max(0.5, steps - step - surplus);
      acc += surplus / remaining;
      if (surplus > 0 && acc >= 1 && step < steps - 1) {
        const double jump = std::nearbyint(acc);
        step += static_cast<int>(jump);
        acc -= jump;
      }
    }
  }
  ApplyEndState(t, !frame_callback);
  g.Display.CurrentRenderState = rs;
  g.Display.CurrentRenderState.RefreshOnPaint = 0;
  ui.RedrawView();
  g.Display.CurrentRenderState.RefreshOnPaint = 0;
  if (!frame_callback) ui.ProcessMessages();
  flags.ShellTransformsThisFrame = false;
  flags.AnimationRunning = false;
  g.Display.TransitionRunning = false;
  return result;
}

void StartViewTransition(const TSavedView& target_view, bool zoom_fit, bool animate) {
  if (!Is3D() || g.Display.TransitionRunning) return;
  TCamera& cam = g.Display.ViewState;
  const TUiState& ui = g.UiState;
  TViewTransition t;
  t.StartRotation = cam.Rotation;
  t.StartPan = cam.Pan;
  t.StartModelOffset = cam.ModelOffset;
  t.StartCentre = cam.RotationCentre;
  t.StartZoom = cam.ZoomFactor;
  t.StartRotAboutCentre = cam.RotateAboutCentre && ui.ViewChecks.RotateScreenCenter;
  t.StartEye = ui.ViewChecks.PerspectiveView ? cam.EyeDistance : 0;
  t.SectionOn = ui.SectionShown;
  t.SectionPlaneIndex = g.Display.CurrentRenderState.SectionPlaneIndex;
  t.SectionEnd = -g.Display.SectionPlane[3];
  TSavedView target = target_view;
  if (zoom_fit) {
    cam.Rotation = target.Rotation;
    const float z0 = cam.ZoomFactor * cam.HalfSize;
    ZoomToFit();
    FitZoomToViewport(ui.ViewChecks.Mode2D);
    if (cam.HalfSize != 0) t.StartZoom = z0 / cam.HalfSize;
    CaptureViewState(target);
  }
  t.EndRotation = target.Rotation;
  t.EndPan = TVector3{target.PanX, target.PanY, 0};
  t.EndModelOffset = target.ModelOffset;
  t.EndCentre = target.RotationCentre;
  t.EndRotAboutCentre = target.RotateAboutCentre && ui.ViewChecks.RotateScreenCenter;
  t.EndZoom = cam.HalfSize != 0 ? target.Zoom / cam.HalfSize : cam.ZoomFactor;
  t.EndEye = ui.ViewChecks.PerspectiveView ? target.EyeDistance : 0;
  const TDisplayState& d = g.Display;
  const float background[4] = {d.BackgroundRed, d.BackgroundGreen, d.BackgroundBlue,
                               d.BackgroundTop};
  for (int i = 0; i < 4; ++i) {
    t.StartBackground[i] = t.EndBackground[i] = background[i];
    t.StartLight[i] = t.EndLight[i] = d.LightPositionCurrent[i];
  }
  t.StartBlend = t.EndBlend = d.BackgroundBlend;
  t.Duration = static_cast<float>(g.Settings.AniTime);
  if (!TransitionNeeded(t)) t.Duration = 0;
  Ui().RefreshRenderState();
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  g.Display.TransitionRenderState.DragMode = TDragMode::None;
  RunViewTransition(animate, t);
}

void GotoStandardView(bool zoom_fit, bool animate, const TMatrix4& rotation) {
  if (!Is3D() || g.Display.TransitionRunning) return;
  CancelZoomInMode();
  ResetInteractionModes();
  StopAutoRotation();
  StorePreviousView();
  CallService(Services().RefreshViewCombo);
  TSavedView target;
  const TMatrix4 kept = g.Display.ViewState.Rotation;
  const TVector3 kept_pan = g.Display.ViewState.Pan;
  g.Display.ViewState.Rotation = rotation;
  g.Display.ViewState.Pan.X = g.Display.ViewState.Pan.Y = 0;
  CaptureViewState(target);
  g.Display.ViewState.Rotation = kept;
  g.Display.ViewState.Pan = kept_pan;
  StartViewTransition(target, zoom_fit, animate);
}

void AnimateExplosion(bool explode) {
  if (!Is3D() || g.Display.TransitionRunning) return;
  bool any_transform = false;
  ForEachShell([&](int, int, TShell& s) { any_transform = any_transform || s.HasTransform; });
  CancelZoomInMode();
  ResetInteractionModes();
  StopAutoRotation();
  StorePreviousView();
  CallService(Services().RefreshViewCombo);
  const TCamera& cam = g.Display.ViewState;
  TViewTransition t;
  t.StartModelOffset = t.EndModelOffset = cam.ModelOffset;
  t.StartZoom = t.EndZoom = cam.ZoomFactor;
  t.StartRotation = t.EndRotation = cam.Rotation;
  t.StartEye = t.EndEye = cam.EyeDistance;
  t.StartPan = t.EndPan = cam.Pan;
  t.StartCentre = t.EndCentre = cam.RotationCentre;
  t.StartRotAboutCentre = t.EndRotAboutCentre =
      cam.RotateAboutCentre && g.UiState.ViewChecks.RotateScreenCenter;
  t.SectionOn = g.UiState.SectionShown;
  t.SectionPlaneIndex = g.Display.CurrentRenderState.SectionPlaneIndex;
  t.SectionEnd = -g.Display.SectionPlane[3];
  t.ShellsAnimated = true;
  t.StartPoses.assign(g.Scene.Files.size(), {});
  t.EndPoses.assign(g.Scene.Files.size(), {});
  ForEachShell([&](int f, int s, TShell& shell) {
    shell.SavedTransform = shell.Transform;
    shell.SavedHasTransform = shell.HasTransform;
    const TShellPose placed = shell.HasTransform ? PoseOf(shell.Transform) : TShellPose{};
    auto& starts = t.StartPoses[static_cast<size_t>(f)];
    auto& ends = t.EndPoses[static_cast<size_t>(f)];
    if (static_cast<int>(starts.size()) <= s) starts.resize(static_cast<size_t>(s) + 1);
    if (static_cast<int>(ends.size()) <= s) ends.resize(static_cast<size_t>(s) + 1);
    starts[static_cast<size_t>(s)] = explode ? TShellPose{} : placed;
    ends[static_cast<size_t>(s)] = explode ? placed : TShellPose{};
  });
  const TDisplayState& d = g.Display;
  const float background[4] = {d.BackgroundRed, d.BackgroundGreen, d.BackgroundBlue,
                               d.BackgroundTop};
  for (int i = 0; i < 4; ++i) {
    t.StartBackground[i] = t.EndBackground[i] = background[i];
    t.StartLight[i] = t.EndLight[i] = d.LightPositionCurrent[i];
  }
  t.StartBlend = t.EndBlend = d.BackgroundBlend;
  t.Duration = any_transform ? static_cast<float>(g.Settings.AniTime) : 0;
  Ui().RefreshRenderState();
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  FreeShellSectionData(0, 0);
  RunViewTransition(true, t);
  g.Tools.SectionSuspended = false;
  if (g.UiState.SectionShown) CallService(Services().UpdateSection, 0, 0);
  RestoreExplodeMatrices();
}

namespace {

const TShellViewState* ViewStateOf(const TcView& v, int f, int s) {
  if (f < 0 || f >= static_cast<int>(v.FileStates.size())) return nullptr;
  const auto& states = v.FileStates[static_cast<size_t>(f)];
  return s >= 1 && s < static_cast<int>(states.size()) ? &states[static_cast<size_t>(s)] : nullptr;
}

// The eye distance of a view in an animation: the common one for a perspective view.
float AnimationEye(const TcView& v, float scene_size) {
  return scene_size > 0 && v.EyeDistance > 0 ? scene_size : v.EyeDistance;
}

}  // namespace

bool AnimateBetweenViews(bool animate, const TcView& from_view, const TcView& to_view,
                         float duration, float scene_size,
                         const TAnimationFrameCallback& frame_callback) {
  if (g.Display.TransitionRunning) return false;
  TGLDrawState& flags = g.Display.DrawFlags;
  flags.AnimationRunning = true;
  if (from_view.Kind == kViewKind2D || to_view.Kind == kViewKind2D) {
    flags.AnimationRunning = false;
    return true;
  }
  // Copies: the views' list may change while the frames let the window work.
  const TcView from = from_view, to = to_view;
  const bool explode_involved = from.ShowExplode || to.ShowExplode;
  auto zoom = [](const TcView& v) {
    const TCamera& cam = g.Display.ViewState;
    return cam.HalfSize != 0 ? v.Zoom / cam.HalfSize : cam.ZoomFactor;
  };
  TViewTransition t;
  t.StartModelOffset = from.ModelOffset;
  t.StartZoom = zoom(from);
  t.StartRotation = from.Rotation;
  t.StartPan = TVector3{from.PanX, from.PanY, 0};
  t.StartCentre = from.RotationCentre;
  t.StartRotAboutCentre = from.RotateAboutCentre != 0;
  t.StartEye = AnimationEye(from, scene_size);
  t.EndModelOffset = to.ModelOffset;
  t.EndZoom = zoom(to);
  t.EndRotation = to.Rotation;
  t.EndPan = TVector3{to.PanX, to.PanY, 0};
  t.EndCentre = to.RotationCentre;
  t.EndRotAboutCentre = to.RotateAboutCentre != 0;
  t.EndEye = AnimationEye(to, scene_size);

  Ui().RefreshRenderState();
  TRenderState& rs = g.Display.TransitionRenderState;
  rs = g.Display.CurrentRenderState;
  rs.Is3D = 1;
  rs.Perspective = to.EyeDistance > 0 ? 1 : 0;
  rs.RenderMode = to.RenderMode;
  if (to.BackfaceMode >= 1 && to.BackfaceMode <= 3)
    rs.BackfaceMode = static_cast<TBackFaceChoice>(to.BackfaceMode);
  rs.RotateAboutCentre = to.RotateAboutCentre;
  rs.ShowBadEdges = to.ShowBadEdges;
  rs.ShowCS0 = to.ShowCS0;
  rs.ShowOrientation = to.ShowOrientation;
  rs.ShowAnnotations = to.ShowAnnotations;
  rs.Transparency = to.Transparency;
  rs.Smooth = to.Smooth;
  rs.ExplodeShown = to.ShowExplode;
  rs.HighlightBlink = 0;
  rs.ToolMode = kToolSlideShow;
  rs.MirrorPlane = 0;
  rs.DragMode = TDragMode::None;
  rs.AngleAnalysisView = 0;
  rs.ShowPickMarkers = 0;

  t.ShellsAnimated = true;
  t.StartPoses.assign(g.Scene.Files.size(), {});
  t.EndPoses.assign(g.Scene.Files.size(), {});
  ForEachShell([&](int f, int s, TShell& shell) {
    auto& starts = t.StartPoses[static_cast<size_t>(f)];
    auto& ends = t.EndPoses[static_cast<size_t>(f)];
    if (static_cast<int>(starts.size()) <= s) starts.resize(static_cast<size_t>(s) + 1);
    if (static_cast<int>(ends.size()) <= s) ends.resize(static_cast<size_t>(s) + 1);
    const TShellViewState* a = ViewStateOf(from, f, s);
    const TShellViewState* b = ViewStateOf(to, f, s);
    if (a && a->HasTransform) {
      shell.HasTransform = 1;
      shell.Transform = a->Transform;
      if (from.ShowExplode) starts[static_cast<size_t>(s)] = PoseOf(a->Transform);
    }
    if (b) {
      shell.Visible = b->Visible;
      shell.Transparent = b->Transparent;
      shell.SectionFlags = b->Flags;
      shell.RenderMode = b->RenderMode;
      if (b->HasTransform) {
        shell.HasTransform = 1;
        shell.Transform = b->Transform;
        if (to.ShowExplode) ends[static_cast<size_t>(s)] = PoseOf(b->Transform);
      }
    }
  });

  for (int i = 0; i < 3; ++i) {
    t.StartBackground[i] = from.Background[i];
    t.EndBackground[i] = to.Background[i];
  }
  t.StartBackground[3] = from.BackgroundTop;
  t.EndBackground[3] = to.BackgroundTop;
  t.StartBlend = from.BackgroundTop >= -200.0f;
  t.EndBlend = to.BackgroundTop >= -200.0f;
  for (int i = 0; i < 4; ++i) {
    t.StartLight[i] = from.LightPosition[i];
    t.EndLight[i] = to.LightPosition[i];
  }
  const int plane = std::min<int>(to.SectionPlaneIndex, 2);
  t.SectionOn = to.SectionOn != 0;
  t.SectionPlaneIndex = plane;
  t.SectionEnd = to.SectionPosition;
  rs.SectionPlane[0] = plane == 2 ? 1.0f : 0.0f;
  rs.SectionPlane[1] = plane == 1 ? 1.0f : 0.0f;
  rs.SectionPlane[2] = plane == 0 ? 1.0f : 0.0f;
  rs.SectionSide = to.SectionSide;
  rs.SectionOn = to.SectionOn;
  if (to.SectionOn) {
    if (to.SideMode >= 1 && to.SideMode <= 4)
      rs.SideMode = static_cast<TSectionSideMode>(to.SideMode);
    rs.SectionLine = to.SectionLine;
    rs.SectionClose = to.SectionClose;
    rs.SectionPlaneIndex = static_cast<uint8_t>(plane);
    rs.SectionPlane[3] = -to.SectionPosition;
  }
  t.SectionAnimated = from.SectionOn && to.SectionOn &&
                      from.SectionPlaneIndex == to.SectionPlaneIndex &&
                      from.SectionPosition != to.SectionPosition;
  if (t.SectionAnimated) t.SectionStart = from.SectionPosition;
  t.Duration = duration;
  // Moving shells are cut again at every step.
  if (animate && explode_involved && t.SectionOn && !t.SectionAnimated) {
    t.SectionStart = t.SectionEnd;
    t.SectionAnimated = true;
  }
  if (animate && explode_involved) {
    FreeShellSectionData(0, 0);
  } else if (t.SectionOn && !t.SectionAnimated) {
    FreeShellSectionData(0, 0);
    g.Mesh.MotionPercent = 0;
    RecomputeSection(rs, t.SectionEnd);
  }
  const bool result = RunViewTransition(animate, t, frame_callback);
  flags.AnimationRunning = false;
  return result;
}

void RestoreExplodeMatrices() {
  ForEachShell([](int, int, TShell& s) {
    s.Transform = s.SavedTransform;
    s.HasTransform = s.SavedHasTransform;
  });
}

}  // namespace vx
