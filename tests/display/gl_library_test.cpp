/*
 * Checks how the GL and GLU libraries are loaded into the shared entry-point table gl: success,
 * failure, repeated loading and unloading, then the masking of floating-point traps. Loader
 * failures reach the tests as messages recorded by scripted UI hooks and as the startup flag
 * OpenGLFailed. The table belongs to the whole process, so the fixture loads the real libraries
 * again after each of its tests.
 */
#include "display/gl_library.h"

#include "model/globals.h"
#include "model/hooks.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace vx {
namespace {

class GLLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks);
  }
  void TearDown() override {
    // The hooks object is a member of the fixture and dies with it, so the global pointer to it is
    // cleared first.
    SetUiHooks(nullptr);
    // Leave the real libraries bound for the tests that follow in this process.
    LoadOpenGLLibraries(kOpenGLLibraryName, kGLULibraryName);
  }
  TScriptedHooks hooks;
};

TEST_F(GLLibrary, MissingLibrariesAreReportedOnceAndLeaveNothingBound) {
  struct Row {
    const char* name;
    const char* gl_name;
    const char* glu_name;
  } rows[] = {
      {"no GL library", "libvx-no-such-gl.so.1", kGLULibraryName},
      {"no GLU library (GL loads, is released again)", kOpenGLLibraryName,
       "libvx-no-such-glu.so.1"},
      {"neither", "libvx-no-such-gl.so.1", "libvx-no-such-glu.so.1"},
      // Loads, but exports none of the GL entry points: as good as missing.
      {"GL library without GL entry points", "libz.so.1", kGLULibraryName},
      {"GLU library without GLU entry points", kOpenGLLibraryName, "libz.so.1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts unloaded and with the flag down; otherwise the result of the row before
    // could make this one pass.
    UnloadOpenGLLibraries();
    hooks.Messages.clear();
    g.Startup.OpenGLFailed = false;
    EXPECT_FALSE(CheckOpenGLLibraries(r.gl_name, r.glu_name));
    EXPECT_TRUE(g.Startup.OpenGLFailed);
    ASSERT_EQ(hooks.Messages.size(), 1u);
    EXPECT_EQ(hooks.Messages[0].Text, std::string("  DLL not found: ") + r.gl_name + " or " +
                                          r.glu_name +
                                          " !\r\n  Please Update your graphic card driver.");
    EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(hooks.Messages[0].Buttons, uint32_t(mbOK));
    EXPECT_FALSE(OpenGLLoaded());
    EXPECT_FALSE(GLULoaded());
    // One GL core, one query and one GLU pointer stand for the table. In the rows where GL loads
    // and GLU fails, the GL pointers have to be cleared again too.
    EXPECT_EQ(gl.glBegin, nullptr);
    EXPECT_EQ(gl.glGetString, nullptr);
    EXPECT_EQ(gl.gluNewTess, nullptr);
    EXPECT_FALSE(OpenGLLoadError().empty());
  }
}

TEST_F(GLLibrary, SystemLibrariesBindEveryRequiredEntryPoint) {
  UnloadOpenGLLibraries();
  ASSERT_TRUE(CheckOpenGLLibraries()) << OpenGLLoadError();
  EXPECT_TRUE(hooks.Messages.empty());
  EXPECT_FALSE(g.Startup.OpenGLFailed);
  EXPECT_TRUE(OpenGLLoaded());
  EXPECT_TRUE(GLULoaded());
  int missing = 0;
// The required lists apply this macro to each entry point. ADD_FAILURE does not stop the test, so
// one run names all the missing functions.
#define VX_COUNT_MISSING(ret, name, params) \
  if (!gl.name) {                           \
    ADD_FAILURE() << #name;                 \
    ++missing;                              \
  }
  VX_GL_REQUIRED(VX_COUNT_MISSING)
  VX_GLU_REQUIRED(VX_COUNT_MISSING)
#undef VX_COUNT_MISSING
  EXPECT_EQ(missing, 0);
}

TEST_F(GLLibrary, EnsureDoesNotLoadAgainAndUnloadKeepsGLU) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  auto begin = gl.glBegin;
  // Already loaded: the names are not even looked at.
  EXPECT_TRUE(EnsureOpenGLLoaded("libvx-no-such-gl.so.1", "libvx-no-such-glu.so.1"));
  EXPECT_EQ(gl.glBegin, begin);
  UnloadOpenGLLibraries();
  EXPECT_FALSE(OpenGLLoaded());
  EXPECT_EQ(gl.glBegin, nullptr);
  EXPECT_EQ(gl.glGenFramebuffers, nullptr);
  // The tessellator and the projection helpers stay usable.
  EXPECT_TRUE(GLULoaded());
  EXPECT_NE(gl.gluNewTess, nullptr);
  EXPECT_NE(gl.gluUnProject, nullptr);
}

TEST_F(GLLibrary, GLUWorksWithoutAContext) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  GLUtesselator* tess = gl.gluNewTess();
  ASSERT_NE(tess, nullptr);
  gl.gluDeleteTess(tess);
  const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const GLint viewport[4] = {0, 0, 100, 50};
  GLdouble x = 0, y = 0, z = 0;
  // With identity matrices the point stays (0.5, -0.5, 0). The viewport maps -1..1 to its size: x
  // = 100 * (0.5 + 1) / 2 = 75, y = 50 * (-0.5 + 1) / 2 = 12.5, and depth (0 + 1) / 2 = 0.5.
  ASSERT_EQ(gl.gluProject(0.5, -0.5, 0, identity, identity, viewport, &x, &y, &z), GL_TRUE);
  EXPECT_DOUBLE_EQ(x, 75);
  EXPECT_DOUBLE_EQ(y, 12.5);
  EXPECT_DOUBLE_EQ(z, 0.5);
}

TEST(FloatingPoint, AllExceptionsAreMasked) {
  // Unmask what a library might have unmasked, then mask again: a division by zero and an
  // overflow must give infinities, not a trap.
  feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  MaskFloatingPointExceptions();
  EXPECT_EQ(fegetexcept(), 0);
  // volatile keeps the compiler from folding the arithmetic, so the operations really run with the
  // masks in force.
  volatile double zero = 0.0, big = 1e308;
  volatile double quotient = 1.0 / zero;
  volatile double product = big * 10.0;
  volatile double invalid = zero / zero;
  EXPECT_TRUE(std::isinf(quotient));
  EXPECT_TRUE(std::isinf(product));
  EXPECT_TRUE(std::isnan(invalid));
  // On x86, long double is computed by the x87 unit, which has its own control word, while x86-64
  // doubles normally use SSE.
  volatile long double lzero = 0.0L;
  volatile long double lquotient = 1.0L / lzero;
  EXPECT_TRUE(std::isinf(lquotient));
#if defined(__x86_64__) || defined(__i386__)
  unsigned short cw = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  // 0x0F3F keeps bits 0-5 (exception masks), 8-9 (precision) and 10-11 (rounding) and ignores the
  // rest. 0x3F + 0x300 + 0 gives 0x033F.
  EXPECT_EQ(cw & 0x0F3F, 0x033F);  // six masks, 64-bit precision, round to nearest
#endif
}

}  // namespace
}  // namespace vx
