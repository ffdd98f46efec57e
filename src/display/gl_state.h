// The fixed OpenGL state of a rendering context (depth test, culling, light 0, material), the
// viewport, what the context offers (maximum viewport, accumulation buffer, software or
// hardware renderer) and off-screen frames in a framebuffer object. Every routine here needs a
// current context; the contexts themselves are made by the window layer.
#pragma once

#include "model/display_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// The largest viewport the implementation supports.
void GetMaxViewportSize(int& width, int& height);
// The screen (in device pixels) fits the largest viewport of the main view's context, as
// InitFrameContext recorded it (g.Display.MaxViewportWidth and MaxViewportHeight; before a
// context was set up nothing is known and every screen fits). No GL call.
bool ScreenFitsViewport(int screen_width, int screen_height);
// The start-up check of the screen: when ScreenFitsViewport is false, shows the error message,
// sets g.Startup.OpenGLFailed and returns false.
bool CheckScreenFitsViewport(int screen_width, int screen_height);
void SetGLViewport(const TViewport& v);
void GetGLViewport(TViewport& v);
// g.Display.Viewport in device pixels: every value times g.Display.DevicePixelRatio, rounded.
// GL draws, reads and clears there; everything that counts in mouse pixels keeps the logical
// viewport.
TViewport DeviceViewport();

// The fixed state, in this order: dithering, depth test (less or equal, range 0..1); front faces
// counter-clockwise, back faces culled and clip plane 0 off (recorded in g.Display.DrawFlags);
// lighting with one-sided light, no local viewer and global ambient 0.2; light 0; the material.
void SetupFixedGLState();
// Model-view identity; lighting and light 0 on; light 0 at the render state's LightPosition
// (given under the identity, so the light keeps its place relative to the viewer) with ambient
// 0.1, diffuse 0.7 and specular 1.0.
void SetupLight0();
// Front and back: ambient and diffuse 1.0, specular g.Display.MaterialSpecular, shininess 65.
void SetupMaterial();
// SetupFixedGLState, then g.Display.GLReady := true; reset_rotation puts the isometric view into
// the render state's camera.
void InitGLState(bool reset_rotation);
// The set-up of the main view's context once the window has made it current: its capabilities
// (RecordContextCapabilities) and largest viewport are recorded, the material's specular colour
// comes from the Shiness setting, and InitGLState(false) sets the fixed state.
void InitFrameContext();
// g.Display.MaterialSpecular from the shininess setting (0..100, clamped).
void SetMaterialShininess(int shininess);

// What the current context offers: g.Display.HardwareAccelerationUsed (the renderer is not one of
// Mesa's software rasterisers) and g.Display.AccumBufferAvailable (at least 16 accumulation bits).
void RecordContextCapabilities();
// True for the names of Mesa's software renderers (llvmpipe, softpipe, swrast).
bool IsSoftwareRenderer(const std::string& renderer);

// An off-screen frame: a framebuffer object with colour (RGBA 8) and depth (24 bit) buffers.
struct TOffscreenFrame {
  uint32_t Framebuffer = 0, ColourBuffer = 0, DepthBuffer = 0;
  int Width = 0, Height = 0;
};
// The largest off-screen frame: the smaller of the maximum viewport and the maximum renderbuffer
// size, minus 10, at most 10000. 0 when framebuffer objects are not available.
int MaxOffscreenSize();
// Creates the frame and binds it for drawing and reading. False, with nothing left behind, when
// framebuffer objects are not available, the size is not within 1..MaxOffscreenSize() or the
// frame is incomplete.
bool CreateOffscreenFrame(int width, int height, TOffscreenFrame& frame);
// Reads the bound frame as RGB rows from the top down (3 x Width x Height bytes).
void ReadOffscreenFrame(const TOffscreenFrame& frame, std::vector<uint8_t>& rgb);
// Unbinds (back to the window's framebuffer 0) and deletes the frame.
void DeleteOffscreenFrame(TOffscreenFrame& frame);

}  // namespace vx
