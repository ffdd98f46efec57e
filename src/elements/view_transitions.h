// Animated view transitions: the 3D view moves smoothly from one state to another instead of
// jumping. One engine, RunViewTransition, interpolates the camera (rotation by spherical
// interpolation of quaternions; pan, model offset and zoom linearly), the background, the light
// direction, the section position and the shells' poses, paints one frame per step, paces the
// steps against the frame rate so that the transition lasts as long as asked, stops on Esc and
// always ends in the exact target state. Transitions exist only in 3D mode; in 2D every
// operation returns at once and changes nothing.
//
// The frames are painted through the services and hooks the window binds (Services().PaintScene
// paints one frame at once; Ui().ProcessMessages lets the window catch up; Ui() reports Esc).
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"
#include "model/view_records.h"

#include <functional>
#include <vector>

namespace vx {

// The pose of a shell during a transition: the rotation of the quaternion, then the translation.
struct TShellPose {
  TQuaternion Rotation;
  TVector3 Translation;
};

struct TViewTransition {
  float Duration = 0;  // seconds; 0 jumps to the end state
  TVector3 StartModelOffset, EndModelOffset;
  TVector3 StartPan, EndPan;  // x and y are drawn
  float StartZoom = 1, EndZoom = 1;
  float StartEye = 0, EndEye = 0;  // 0: parallel projection
  TVector3 StartCentre, EndCentre;
  bool StartRotAboutCentre = false, EndRotAboutCentre = false;
  TMatrix4 StartRotation, EndRotation;
  float StartBackground[4] = {0, 0, 0, 0};  // red, green, blue, gradient top
  bool StartBlend = false;
  float EndBackground[4] = {0, 0, 0, 0};
  float StartLight[4] = {0, 0, 0, 0};
  float EndLight[4] = {0, 0, 0, 0};
  bool EndBlend = false;
  bool SectionOn = false;
  int SectionPlaneIndex = 0;  // 0 XY (normal z), 1 XZ (normal y), 2 YZ (normal x)
  bool SectionAnimated = false;
  float SectionStart = 0, SectionEnd = 0;  // section position = minus the plane's D
  bool ShellsAnimated = false;
  // The start and end poses of the shells, [file][shell] (element 0 of both unused), filled
  // for every shell when ShellsAnimated.
  std::vector<std::vector<TShellPose>> StartPoses, EndPoses;
};

// Steps of a transition of `duration` seconds: 25 a second, rounded to nearest (ties to even).
int TransitionSteps(float duration);

// True when the start and the end differ visibly enough to animate. A change between parallel
// and perspective projection never animates.
bool TransitionNeeded(const TViewTransition& t);

// Called once per step after the current render state holds the step's state; it renders and
// keeps the frame itself, and returns false to stop the transition.
using TAnimationFrameCallback = std::function<bool()>;

// The clock that paces transitions, in seconds (a steady clock; tests give their own). Null
// restores the steady clock.
using TTransitionClock = std::function<double()>;
void SetTransitionClock(TTransitionClock clock);

// One transition runs at a time: while one runs (g.Display.TransitionRunning) every operation
// below returns at once without changing anything (RunViewTransition answers false).
// Runs the transition from g.Display.TransitionRenderState (the caller fills it from the current
// render state first). Without a callback the camera ends in the end state; with one the camera
// is left unchanged. False when Esc or the callback stopped it.
bool RunViewTransition(bool animate, const TViewTransition& t,
                       const TAnimationFrameCallback& frame_callback = nullptr);

// From the current camera to `target` (fitted to the scene when zoom_fit).
void StartViewTransition(const TSavedView& target, bool zoom_fit, bool animate);
// The camera turned to `rotation` with the pan reset, fitted to the scene when zoom_fit.
void GotoStandardView(bool zoom_fit, bool animate, const TMatrix4& rotation);
// All shells from their unexploded placement to the exploded one (explode) or back; the
// placements are what they were before when it returns.
void AnimateExplosion(bool explode);
// Every shell: Transform := SavedTransform, HasTransform := SavedHasTransform.
void RestoreExplodeMatrices();

// One move of an animation, from the state of custom view `from` to that of `to`: the camera,
// background, light, section and the placements of exploded shells change step by step, while
// every shell takes `to`'s visibility, transparency, section flags and own display mode at the
// start; the render state takes `to`'s display options and the slide-show tool code (no tool
// overlays). scene_size > 0 gives every perspective view that eye distance, so that the key
// frames of one animation share one perspective. With a callback every step is a frame of its
// own (the camera is left as it was); without one the camera ends in `to`. Afterwards the
// shells keep `to`'s states, each shell's Transform is its end pose and HasTransform is set
// where either view places the shell. True for a 2D view (nothing happens); otherwise the
// result of RunViewTransition.
bool AnimateBetweenViews(bool animate, const TcView& from, const TcView& to, float duration,
                         float scene_size, const TAnimationFrameCallback& frame_callback = nullptr);

}  // namespace vx
