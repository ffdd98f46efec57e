/*
 * Makes an off-screen context current and gives it a framebuffer before a test, then releases both
 * afterwards if the context was obtained.
 */
#include "gl_fixture.h"
#include "support/require.h"

#include "display/offscreen_context.h"
#include "model/globals.h"

namespace vx::test {

const std::string& GLContextTest::ContextKind() { return OffscreenContextKind(); }

void GLContextTest::SetUp() {
  ResetProgramState();
  ASSERT_TRUE(EnsureOpenGLLoaded()) << OpenGLLoadError();
  std::string failure;
  if (!MakeOffscreenContextCurrent(failure)) VX_MISSING("no OpenGL context: " << failure);
  // Set before the remaining assertions, since TearDown runs even when one of them ends SetUp
  // early.
  current_ = true;
  ASSERT_NE(gl.glGenFramebuffers, nullptr);
  ASSERT_TRUE(CreateOffscreenFrame(kWidth, kHeight, frame_)) << "framebuffer incomplete";
  gl.glViewport(0, 0, kWidth, kHeight);
  g.Display.Viewport = {0, 0, kWidth, kHeight};
}

void GLContextTest::TearDown() {
  if (!current_) return;
  DeleteOffscreenFrame(frame_);
  // Catches errors left by the test body too; it needs the context still current.
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
  ReleaseOffscreenContext();
  current_ = false;
}

// y counts up from the bottom row, so kHeight - 1 is the top.
TPixel GLContextTest::ReadPixel(int x, int y) {
  TPixel p{};
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  return p;
}

}  // namespace vx::test
