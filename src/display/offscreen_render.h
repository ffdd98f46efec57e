// Off-screen frames: pictures, the background dialog's preview and the thumbnails of custom
// views are drawn by the same frame painter as the 3D view, into a framebuffer object of their
// own size, and read back as an image. The main view's viewport and aspect ratio are the same
// afterwards as before.
//
// The frame needs a current OpenGL context. The window binds its view's context (so the glyph
// lists of the view serve the frame as well); unbound, the process's window-less context of
// offscreen_context.h is used.
#pragma once

#include "model/display_records.h"
#include "model/view_records.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// An off-screen picture: RGB bytes, rows from the top down, 3 x Width x Height bytes. A picture
// whose rendering failed is white.
struct TOffscreenImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  bool Rendered = false;  // false: the frame could not be drawn, the picture is white
};

// Makes a context current for one off-screen frame (false: none can be had) and releases it
// afterwards (the window's view context becomes current again at its next paint).
struct TOffscreenContextBinding {
  std::function<bool()> Acquire;
  std::function<void()> Release;
};
// Binds the context (an empty binding restores the window-less context).
void SetOffscreenContextBinding(TOffscreenContextBinding binding);
// The binding in force (a test that binds its own puts it back afterwards).
const TOffscreenContextBinding& OffscreenContextBinding();

// One frame of the current render state (g.Display.CurrentRenderState) of width x height pixels
// into `image`. scale: line widths and label sizes (g.Display.OffscreenScale for the frame).
// A frame below 50 x 50 pixels leaves out the picture notes. While g.Display.OffscreenDrawing is
// set only the files 1..g.Load.FileCountBeforeLoad are drawn. An anti-aliased frame on a flat
// pure white background has its (254, 254, 254) pixels made white. False, after the message
// "Required Pixelformat not supported. ...", when no context or frame of that size can be had;
// the image is then left white. g.Display.MaxOffscreenSize is refreshed from the context.
bool RenderSceneToDIB(int width, int height, float scale, TOffscreenImage& image);

// A picture of the current view: reference_size (0 or below: 800) sizes the label texts;
// hide_cs0 and hide_orientation leave the origin axes and the orientation triad out; show_busy
// brackets the work in StatusBusy and StatusReady. White when rendering failed.
TOffscreenImage RenderToBitmap(int width, int height, int reference_size, bool anti_alias,
                               bool hide_cs0, bool hide_orientation, bool show_busy);

// A picture of a custom view: the view's camera, options and per-shell states are loaded into
// the render state and the shells for the frame, then everything it changed (the render state,
// the camera and every shell's visibility, display mode, transparency, section flags and
// placement) is put back as it was.
TOffscreenImage RenderCViewThumbnail(const TcView& view, int width, int height, int reference_size,
                                     bool anti_alias, bool hide_cs0, bool hide_orientation);

// What showing another view changes, kept while it lives and put back when it ends: the render
// state, the camera, the section's motion value and every shell's visibility, display mode,
// transparency, section flags and placement.
class TDisplayKeep {
 public:
  TDisplayKeep();
  ~TDisplayKeep();
  TDisplayKeep(const TDisplayKeep&) = delete;
  TDisplayKeep& operator=(const TDisplayKeep&) = delete;

 private:
  struct TShellPose {
    uint8_t Visible, Transparent, HasTransform;
    int32_t RenderMode, SectionFlags;
    TMatrix4 Transform;
  };
  TRenderState state_;
  TCamera camera_;
  float motion_ = 0;
  std::vector<std::vector<TShellPose>> poses_;
};

// Puts a view's camera, display options and per-shell states into the render state and the
// shells without touching any control. The camera itself (g.Display.ViewState) takes the
// extent of the shells the view shows.
void LoadViewIntoRenderState(const TcView& view);

}  // namespace vx
