// One complete frame of the 3D view (or of the 2D drawing view) into the current context, from
// g.Display.CurrentRenderState, the scene and g.Display.DrawFlags; the only place where the scene
// reaches the screen. The caller makes the context current (and, for the main view, refreshes the
// render state first) and presents the frame afterwards: the window layer swaps, not the frame.
//
// Anti-aliasing (g.Display.DrawFlags.AntiAliasFrame, a one-shot request of the picture, print and
// preview paths) draws eight passes with the camera shifted by sub-pixel jitter and averages
// them on the processor: a framebuffer object has no accumulation buffer, so every pass is read
// back and the average drawn in at the end.
#pragma once

namespace vx {

// Where a frame goes. Only main-view frames are measured and draw the selection overlays.
enum class TRenderTarget { MainView, FullScreen, Offscreen };

// Sub-pixel offsets of the eight anti-aliasing passes, in pixels.
extern const float JitterTable[8][2];
// Colour of back faces in back-face mode 2.
extern const double BackFaceColour[4];

// Paints one frame. frames_per_second: 100.0 for a 2D frame; -1.0 for a 3D frame that was not
// measured (not the main view, drawn while the view moved, or anti-aliased); otherwise the
// smoothed frame rate (g.Display.FramesPerSecond), which also drives automatic fast move.
void PaintScene(TRenderTarget target, float& frames_per_second);

// The smoothing of the frame rate: frame_seconds is the measured time of the frame (0 or less
// when unknown, then the millisecond rate `fallback_rate` stands in, and 100 when that is not
// positive). smoothed_time is twice the running frame time; it restarts when the rate jumps up
// by more than a factor of two. Returns the new frames_per_second.
float UpdateFrameRate(double frame_seconds, float fallback_rate, float& frames_per_second,
                      float& smoothed_time);

}  // namespace vx
