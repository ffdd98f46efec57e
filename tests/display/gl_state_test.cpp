/*
 * Checks the display's fixed GL state, the recorded capabilities and viewport limits, and the
 * off-screen frames. Most tests run in the fixture's real context, set values that differ from the
 * expected ones, call the function and read the state back from GL and from the global g.Display.
 * The last test needs no context: it swaps recording stubs into the table gl and compares the
 * order of the calls.
 */
#include "display/gl_state.h"

#include "display/standard_views.h"
#include "gl_fixture.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <string>
#include <vector>

namespace vx::test {
namespace {

using GLState = GLContextTest;

// The label goes into each message because v is one buffer reused for many queries, and the values
// alone would not tell which one failed.
void Expect4(const GLfloat* v, float a, float b, float c, float d, const char* what) {
  EXPECT_FLOAT_EQ(v[0], a) << what;
  EXPECT_FLOAT_EQ(v[1], b) << what;
  EXPECT_FLOAT_EQ(v[2], c) << what;
  EXPECT_FLOAT_EQ(v[3], d) << what;
}

TEST_F(GLState, FixedStateAsTheDisplayExpectsIt) {
  // Four different values, so that a swapped or dropped component shows. The last one, 0, makes it
  // a directional light.
  float* light = g.Display.CurrentRenderState.LightPosition;
  light[0] = 1;
  light[1] = 2;
  light[2] = 3;
  light[3] = 0;
  // The rotation and both draw flags start out as the opposite of what InitGLState(true) must
  // leave, so a call that did nothing would fail.
  g.Display.CurrentRenderState.Camera.Rotation = ViewMatrixLeft;
  // This setting is not the exponent GL receives: with 30 here, GL_SHININESS has to read back as
  // 65 below.
  SetMaterialShininess(30);
  g.Display.DrawFlags.CullFace = false;
  g.Display.DrawFlags.TwoSidedLight = true;
  // A rotated model-view left behind: the light must still be placed under the identity.
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glRotatef(90, 0, 0, 1);
  InitGLState(true);
  EXPECT_TRUE(g.Display.GLReady);
  EXPECT_TRUE(g.Display.DrawFlags.CullFace);
  EXPECT_FALSE(g.Display.DrawFlags.TwoSidedLight);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(g.Display.CurrentRenderState.Camera.Rotation[i], ViewMatrix3D[i]);
  }

  struct Cap {
    GLenum cap;
    const char* name;
  } enabled[] = {{GL_DITHER, "dither"},
                 {GL_DEPTH_TEST, "depth test"},
                 {GL_CULL_FACE, "culling"},
                 {GL_LIGHTING, "lighting"},
                 {GL_LIGHT0, "light 0"}};
  for (const Cap& c : enabled) EXPECT_TRUE(gl.glIsEnabled(c.cap)) << c.name;

  struct IntValue {
    GLenum name;
    GLint expected;
  } ints[] = {{GL_DEPTH_FUNC, GL_LEQUAL},
              {GL_FRONT_FACE, GL_CCW},
              {GL_CULL_FACE_MODE, GL_BACK},
              {GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE},
              {GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE},
              {GL_MATRIX_MODE, GL_MODELVIEW}};
  for (const IntValue& v : ints) {
    // None of the expected values is -1, so a query that fails and writes nothing is noticed.
    GLint value = -1;
    gl.glGetIntegerv(v.name, &value);
    EXPECT_EQ(value, v.expected) << std::hex << v.name;
  }
  GLfloat v[4];
  // This query fills just the first two floats of v: near and far.
  gl.glGetFloatv(GL_DEPTH_RANGE, v);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 1.0f);
  gl.glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
  Expect4(v, 0.2f, 0.2f, 0.2f, 1, "global ambient");
  // GL keeps the light position in eye coordinates: equal to the given one only under identity.
  gl.glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  // Had the 90 degree turn about z still been in force, GL would have stored (-2, 1, 3, 0).
  Expect4(v, 1, 2, 3, 0, "light position");
  gl.glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
  Expect4(v, 0.1f, 0.1f, 0.1f, 1, "light ambient");
  gl.glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  Expect4(v, 0.7f, 0.7f, 0.7f, 1, "light diffuse");
  gl.glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
  Expect4(v, 1, 1, 1, 1, "light specular");
  // GL answers material queries for one face at a time, so front and back are asked separately.
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    gl.glGetMaterialfv(face, GL_AMBIENT, v);
    Expect4(v, 1, 1, 1, 1, "material ambient");
    gl.glGetMaterialfv(face, GL_DIFFUSE, v);
    Expect4(v, 1, 1, 1, 1, "material diffuse");
    gl.glGetMaterialfv(face, GL_SPECULAR, v);
    Expect4(v, 0.3f, 0.3f, 0.3f, 1, "material specular");
    gl.glGetMaterialfv(face, GL_SHININESS, v);
    EXPECT_FLOAT_EQ(v[0], 65);
  }
  // GL keeps an error until it is asked for, so this one call covers the setup and the queries
  // above.
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLState, InitWithoutResetKeepsTheRotation) {
  // A rotation other than the default ViewMatrix3D, so that an unwanted reset would be visible.
  g.Display.CurrentRenderState.Camera.Rotation = ViewMatrixLeft;
  InitGLState(false);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(g.Display.CurrentRenderState.Camera.Rotation[i], ViewMatrixLeft[i]);
  }
}

TEST_F(GLState, SoftwareRendererAndNoAccumulationBufferInAFramebuffer) {
  RecordContextCapabilities();
  const std::string renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
  // The expected value comes from the renderer the context reports, so the test holds on a
  // graphics card and on a software renderer alike.
  EXPECT_EQ(g.Display.HardwareAccelerationUsed, !IsSoftwareRenderer(renderer)) << renderer;
  // A framebuffer object has no accumulation attachment, whatever the driver offers for windows.
  EXPECT_FALSE(g.Display.AccumBufferAvailable);
  // The AMD string contains LLVM just as the llvmpipe one does, so LLVM by itself must not count
  // as a sign of software rendering.
  struct Row {
    const char* renderer;
    bool software;
  } rows[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
              {"softpipe", true},
              {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
              {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
              {"Software Rasterizer", true}};
  for (const Row& r : rows) EXPECT_EQ(IsSoftwareRenderer(r.renderer), r.software) << r.renderer;
}

TEST_F(GLState, ScreenLargerThanTheViewportIsReported) {
  TScriptedHooks hooks;
  SetUiHooks(&hooks);
  // Before a context is set up nothing is known: every screen fits.
  EXPECT_TRUE(ScreenFitsViewport(100000, 100000));
  // From here on the limits are known, and the same check that accepted 100000 by 100000 can
  // refuse a size.
  InitFrameContext();
  int max_w = 0, max_h = 0;
  GetMaxViewportSize(max_w, max_h);
  ASSERT_GT(max_w, 0);
  ASSERT_GT(max_h, 0);
  EXPECT_EQ(g.Display.MaxViewportWidth, max_w);
  EXPECT_EQ(g.Display.MaxViewportHeight, max_h);
  // The limits are inclusive: exactly max_w by max_h fits, while one pixel more in either
  // direction is refused even if the other side is tiny.
  struct Row {
    int w, h;
    bool fits;
  } rows[] = {
      {max_w, max_h, true}, {1920, 1080, true}, {max_w + 1, 10, false}, {10, max_h + 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
    hooks.Messages.clear();
    g.Startup.OpenGLFailed = false;
    EXPECT_EQ(CheckScreenFitsViewport(r.w, r.h), r.fits);
    EXPECT_EQ(g.Startup.OpenGLFailed, !r.fits);
    // Fatal on a mismatch, because Messages[0] is read next. A screen that fits must stay silent.
    ASSERT_EQ(hooks.Messages.size(), r.fits ? 0u : 1u);
    if (!r.fits) {
      EXPECT_EQ(hooks.Messages[0].Text,
                "Initialize OpenGL failed. Your Screen resolution seams to be too high.\r\n\r\n"
                "- Try do disable Hardware Acceleration.\r\n"
                "  ( Start The Viewer with unchecked Hardware Acceleration.)\r\n\r\n"
                "- Try to use a lower Display Resolution to run Vexlora.");
      EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Error);
    }
  }
  SetUiHooks(nullptr);
}

TEST_F(GLState, OffscreenFrameReadsBackTopRowFirst) {
  TOffscreenFrame frame;
  ASSERT_TRUE(CreateOffscreenFrame(50, 40, frame));
  // The new frame is smaller than the fixture's 64 by 48, so the viewport has to be set to its
  // size for -1..1 to span it exactly.
  gl.glViewport(0, 0, 50, 40);
  // With lighting on, the pixel colours would come from light and material instead of glColor4ub.
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glClearColor(0, 0, 1, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The upper half yellow.
  gl.glColor4ub(255, 255, 0, 255);
  // Two triangles fill y from 0 to 1, which is rows 20 to 39 counted from the bottom as GL does,
  // and rows 0 to 19 counted from the top.
  gl.glBegin(GL_TRIANGLES);
  gl.glVertex3f(-1, 0, 0);
  gl.glVertex3f(1, 0, 0);
  gl.glVertex3f(1, 1, 0);
  gl.glVertex3f(-1, 0, 0);
  gl.glVertex3f(1, 1, 0);
  gl.glVertex3f(-1, 1, 0);
  gl.glEnd();
  std::vector<uint8_t> rgb;
  ReadOffscreenFrame(frame, rgb);
  // Rows must be packed without padding. One row is 50 * 3 = 150 bytes, which GL's default pack
  // alignment of 4 would stretch to 152.
  ASSERT_EQ(rgb.size(), 50u * 40u * 3u);
  auto pixel = [&](int x, int y) {
    // Three bytes per pixel, rows from the top: (49, 39) starts at (39 * 50 + 49) * 3 = 5997, the
    // last pixel of the 6000 bytes.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * 50 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 0}));    // top left: yellow
  EXPECT_EQ(pixel(49, 39), (std::vector<int>{0, 0, 255}));    // bottom right: blue
  EXPECT_EQ(pixel(25, 19), (std::vector<int>{255, 255, 0}));  // just above the middle
  EXPECT_EQ(pixel(25, 21), (std::vector<int>{0, 0, 255}));    // just below
  DeleteOffscreenFrame(frame);
  // Deleting resets the handle and leaves framebuffer 0 bound. Code that goes on drawing into
  // another framebuffer has to bind it again.
  EXPECT_EQ(frame.Framebuffer, 0u);
  GLint bound = -1;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLState, OffscreenFramesOutsideTheLimitsAreRefused) {
  const int max_size = MaxOffscreenSize();
  ASSERT_GT(max_size, 100);
  EXPECT_LE(max_size, 10000);
  // Zero, negative, one above the limit, and a height so large that the byte count 10 * 2^30 * 3
  // does not fit in 32 bits.
  struct Row {
    int w, h;
  } rows[] = {{0, 10}, {10, 0}, {-5, 10}, {max_size + 1, 10}, {10, 1 << 30}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
    TOffscreenFrame frame;
    EXPECT_FALSE(CreateOffscreenFrame(r.w, r.h, frame));
    EXPECT_EQ(frame.Framebuffer, 0u);
  }
  // The refusals must not leave a GL error pending, which a later check would blame on other code.
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

// Every GL call goes through the table: a recording table sees InitGLState's calls in order
// without any context.
std::vector<std::string>* calls = nullptr;

TEST(GLTable, RecordingStubSeesTheFixedStateInOrder) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  // The whole table is copied, since the stubs replace pointers that the rest of the process uses.
  const TGLEntryPoints saved = gl;
  std::vector<std::string> log;
  calls = &log;
  // The table holds plain function pointers, and a lambda converts to one only if it captures
  // nothing. That is why the log is reached through the namespace-level pointer calls.
  gl.glEnable = [](GLenum cap) { calls->push_back("enable " + std::to_string(cap)); };
  gl.glDepthFunc = [](GLenum) { calls->push_back("depth func"); };
  gl.glDepthRange = [](GLclampd, GLclampd) { calls->push_back("depth range"); };
  gl.glFrontFace = [](GLenum) { calls->push_back("front face"); };
  gl.glCullFace = [](GLenum) { calls->push_back("cull face"); };
  gl.glLightModeli = [](GLenum, GLint) { calls->push_back("light model"); };
  gl.glLightModelfv = [](GLenum, const GLfloat*) { calls->push_back("light model"); };
  gl.glMatrixMode = [](GLenum) { calls->push_back("matrix mode"); };
  gl.glLoadIdentity = [] { calls->push_back("identity"); };
  gl.glLightfv = [](GLenum, GLenum, const GLfloat*) { calls->push_back("light"); };
  gl.glMaterialfv = [](GLenum, GLenum, const GLfloat*) { calls->push_back("material"); };
  gl.glMaterialf = [](GLenum, GLenum, GLfloat) { calls->push_back("material"); };
  ResetProgramState();
  InitGLState(false);
  // Restored before the comparison, so a failed expectation cannot leave stubs behind. calls is
  // cleared because log is local to this test.
  gl = saved;
  calls = nullptr;
  auto on = [](GLenum cap) { return "enable " + std::to_string(cap); };
  // The order matters at one point above all: matrix mode and identity come before the lights,
  // because GL transforms a light position by the model-view in force at that moment. Calls logged
  // under the same text, such as the three light model ones, can swap places unnoticed.
  const std::vector<std::string> expected = {
      on(GL_DITHER), on(GL_DEPTH_TEST), "depth func",    "depth range",   "front face",
      "cull face",   on(GL_CULL_FACE),  on(GL_LIGHTING), "light model",   "light model",
      "light model", "matrix mode",     "identity",      on(GL_LIGHTING), on(GL_LIGHT0),
      "light",       "light",           "light",         "light",         "material",
      "material",    "material",        "material"};
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace vx::test
