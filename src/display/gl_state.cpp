/*
 * Brings an OpenGL context into the program's fixed state, records its limits in g.Display, and
 * renders to and reads from off-screen framebuffers. InitFrameContext runs the sequence for the
 * main view: query the limits, derive the specular colour, then send state, light and material to
 * GL. Later screen checks use the recorded limits instead of asking GL. Off-screen work goes from
 * CreateOffscreenFrame through drawing and ReadOffscreenFrame to DeleteOffscreenFrame, with the
 * frame left bound in between.
 */
#include "display/gl_state.h"

#include "display/gl_library.h"
#include "display/standard_views.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx {

void GetMaxViewportSize(int& width, int& height) {
  // A query that fails leaves these zeros in place, and ScreenFitsViewport takes zero as an
  // unknown limit.
  GLint dims[2] = {0, 0};
  gl.glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  width = dims[0];
  height = dims[1];
}

bool ScreenFitsViewport(int screen_width, int screen_height) {
  const TDisplayState& d = g.Display;
  if (d.MaxViewportWidth <= 0 || d.MaxViewportHeight <= 0) return true;
  return screen_width <= d.MaxViewportWidth && screen_height <= d.MaxViewportHeight;
}

bool CheckScreenFitsViewport(int screen_width, int screen_height) {
  if (ScreenFitsViewport(screen_width, screen_height)) return true;
  CenteredMessageDlg(
      "Initialize OpenGL failed. Your Screen resolution seams to be too high.\r\n\r\n"
      "- Try do disable Hardware Acceleration.\r\n"
      "  ( Start The Viewer with unchecked Hardware Acceleration.)\r\n\r\n"
      "- Try to use a lower Display Resolution to run Vexlora.",
      TMsgDlgType::Error, mbOK);
  g.Startup.OpenGLFailed = true;
  return false;
}

// The values go to GL unscaled, so a logical viewport has to pass through DeviceViewport first on
// a scaled display.
void SetGLViewport(const TViewport& v) { gl.glViewport(v.X, v.Y, v.Width, v.Height); }

TViewport DeviceViewport() {
  const TViewport& v = g.Display.Viewport;
  // A ratio of zero or less counts as 1. With a ratio of 1.5 a width of 801 gives 1201.5, which
  // lround takes away from zero to 1202.
  const double r = g.Display.DevicePixelRatio > 0 ? g.Display.DevicePixelRatio : 1.0;
  auto scaled = [r](int32_t n) { return static_cast<int32_t>(std::lround(n * r)); };
  return {scaled(v.X), scaled(v.Y), scaled(v.Width), scaled(v.Height)};
}

void GetGLViewport(TViewport& v) {
  GLint values[4] = {0, 0, 0, 0};
  gl.glGetIntegerv(GL_VIEWPORT, values);
  v = {values[0], values[1], values[2], values[3]};
}

void SetupLight0() {
  static const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  static const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
  static const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Leaves the matrix mode at model-view with the identity loaded, so a caller's earlier
  // model-view matrix is lost and the camera has to be applied afterwards.
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_LIGHT0);
  gl.glLightfv(GL_LIGHT0, GL_POSITION, g.Display.CurrentRenderState.LightPosition);
  gl.glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  gl.glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
}

void SetupMaterial() {
  static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
  gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, g.Display.MaterialSpecular);
  // The exponent is constant; the user's shininess setting acts through the specular colour in
  // MaterialSpecular instead.
  gl.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 65.0f);
}

void SetupFixedGLState() {
  static const GLfloat global_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  gl.glEnable(GL_DITHER);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LEQUAL);
  gl.glDepthRange(0.0, 1.0);
  gl.glFrontFace(GL_CCW);
  gl.glCullFace(GL_BACK);
  gl.glEnable(GL_CULL_FACE);
  // DrawFlags mirrors the GL switches. A change to one of these switches here needs the same
  // change to its flag, or code that trusts the flag works from the wrong state.
  g.Display.DrawFlags.CullFace = true;
  gl.glDisable(GL_CLIP_PLANE0);
  g.Display.DrawFlags.ClipPlane0 = false;
  gl.glEnable(GL_LIGHTING);
  gl.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  g.Display.DrawFlags.TwoSidedLight = false;
  gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global_ambient);
  // A context that has drawn frames tracks the colour in its materials; the frame turns the
  // tracking on again itself.
  gl.glDisable(GL_COLOR_MATERIAL);
  // The material has to follow the disabling of colour tracking above: while tracking is on, GL
  // overrides the tracked material colours with the current colour and SetupMaterial's values
  // would not hold.
  SetupLight0();
  SetupMaterial();
}

void InitGLState(bool reset_rotation) {
  SetupFixedGLState();
  g.Display.GLReady = true;
  if (reset_rotation) g.Display.CurrentRenderState.Camera.Rotation = ViewMatrix3D;
}

void InitFrameContext() {
  RecordContextCapabilities();
  GetMaxViewportSize(g.Display.MaxViewportWidth, g.Display.MaxViewportHeight);
  // Must come before InitGLState, whose SetupMaterial call sends MaterialSpecular to GL.
  SetMaterialShininess(g.Settings.Shiness);
  InitGLState(false);
}

void SetMaterialShininess(int shininess) {
  // A setting of 40 gives a grey specular of 0.4, and 150 is clamped to 1.0. This changes the
  // stored colour alone; GL sees it at the next SetupMaterial.
  const float s = static_cast<float>(std::clamp(shininess, 0, 100)) / 100.0f;
  g.Display.MaterialSpecular[0] = g.Display.MaterialSpecular[1] = g.Display.MaterialSpecular[2] = s;
  g.Display.MaterialSpecular[3] = 1.0f;
}

bool IsSoftwareRenderer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

void RecordContextCapabilities() {
  const GLubyte* renderer = gl.glGetString(GL_RENDERER);
  // A null renderer string counts as no hardware acceleration.
  g.Display.HardwareAccelerationUsed =
      renderer && !IsSoftwareRenderer(reinterpret_cast<const char*>(renderer));
  GLint bits[4] = {0, 0, 0, 0};
  gl.glGetIntegerv(GL_ACCUM_RED_BITS, &bits[0]);
  gl.glGetIntegerv(GL_ACCUM_GREEN_BITS, &bits[1]);
  gl.glGetIntegerv(GL_ACCUM_BLUE_BITS, &bits[2]);
  gl.glGetIntegerv(GL_ACCUM_ALPHA_BITS, &bits[3]);
  // The sum over the four channels decides, not each channel: 4 bits in each give 16 and pass. A
  // failed query adds 0.
  g.Display.AccumBufferAvailable = bits[0] + bits[1] + bits[2] + bits[3] >= 16;
}

namespace {

// Tests the loaded function pointers before anything calls them. A pointer can resolve although
// the context lacks the feature, so MaxOffscreenSize asks ContextHasFramebuffers as well.
bool FramebuffersAvailable() {
  return gl.glGenFramebuffers && gl.glDeleteFramebuffers && gl.glBindFramebuffer &&
         gl.glCheckFramebufferStatus && gl.glFramebufferRenderbuffer && gl.glGenRenderbuffers &&
         gl.glDeleteRenderbuffers && gl.glBindRenderbuffer && gl.glRenderbufferStorage;
}

// Framebuffer objects are core from GL 3.0 and an extension before.
bool ContextHasFramebuffers() {
  const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
  // The first character is enough: "4.6" passes here, while "2.1" goes on to the extension list.
  if (version && version[0] >= '3' && version[0] <= '9') return true;
  const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object");
}

}  // namespace

int MaxOffscreenSize() {
  if (!FramebuffersAvailable() || !ContextHasFramebuffers()) return 0;
  int max_width = 0, max_height = 0;
  GetMaxViewportSize(max_width, max_height);
  GLint max_renderbuffer = 0;
  gl.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer);
  // Limits of 4096 give 4086; limits of 16384 give 16374, which the clamp cuts to 10000. The lower
  // bound keeps failed queries, which would give -10, at 0.
  const int size = std::min({max_width, max_height, static_cast<int>(max_renderbuffer)}) - 10;
  return std::clamp(size, 0, 10000);
}

void DeleteOffscreenFrame(TOffscreenFrame& frame) {
  if (FramebuffersAvailable()) {
    // Binding 0 first puts later drawing back on the window before the objects go.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (frame.ColourBuffer) gl.glDeleteRenderbuffers(1, &frame.ColourBuffer);
    if (frame.DepthBuffer) gl.glDeleteRenderbuffers(1, &frame.DepthBuffer);
    if (frame.Framebuffer) gl.glDeleteFramebuffers(1, &frame.Framebuffer);
  }
  // Clearing the names makes a second call delete nothing.
  frame = TOffscreenFrame();
}

bool CreateOffscreenFrame(int width, int height, TOffscreenFrame& frame) {
  // Names still held in the frame are overwritten, not deleted, so a live frame has to go through
  // DeleteOffscreenFrame first.
  frame = TOffscreenFrame();
  const int max_size = MaxOffscreenSize();
  // Without framebuffer support max_size is 0, so this test also turns away every size.
  if (width < 1 || height < 1 || width > max_size || height > max_size) return false;
  gl.glGenFramebuffers(1, &frame.Framebuffer);
  gl.glGenRenderbuffers(1, &frame.ColourBuffer);
  gl.glGenRenderbuffers(1, &frame.DepthBuffer);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, frame.Framebuffer);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, frame.ColourBuffer);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               frame.ColourBuffer);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, frame.DepthBuffer);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               frame.DepthBuffer);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DeleteOffscreenFrame(frame);
    // Drains the errors the failed attempt raised, so that a later glGetError does not report them
    // as its own.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    return false;
  }
  frame.Width = width;
  frame.Height = height;
  // The draw and read buffer choice belongs to the bound framebuffer object, so the window's own
  // choice is untouched.
  gl.glDrawBuffer(GL_COLOR_ATTACHMENT0);
  gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
  return true;
}

void ReadOffscreenFrame(const TOffscreenFrame& frame, std::vector<uint8_t>& rgb) {
  const size_t row = static_cast<size_t>(frame.Width) * 3;
  std::vector<uint8_t> bottom_up(row * frame.Height);
  // Rows are packed without padding. At the default alignment of 4 a row of 5 pixels would take 16
  // bytes instead of 15 and overrun the buffer.
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.glReadPixels(0, 0, frame.Width, frame.Height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
  rgb.resize(bottom_up.size());
  for (int y = 0; y < frame.Height; ++y) {
    // GL delivers the bottom row first. With a height of 3, output row 0 comes from row 2 and
    // output row 2 from row 0.
    std::memcpy(rgb.data() + row * y, bottom_up.data() + row * (frame.Height - 1 - y), row);
  }
}

}  // namespace vx
