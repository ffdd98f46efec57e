#include "gl_fixture.h"

#include <cstring>

namespace vx::test {
namespace {

using GLFixture = GLContextTest;

// A red clear with a green triangle over the left half: the context, the framebuffer, the
// bound entry points and the read-back all have to work for these pixels to come out.
TEST_F(GLFixture, DrawsAndReadsBack) {
  const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  RecordProperty("context", ContextKind());
  gl.glClearColor(1, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glColor4ub(0, 255, 0, 255);
  gl.glBegin(GL_TRIANGLES);
  gl.glVertex3f(-1, -1, 0);
  gl.glVertex3f(0, -1, 0);
  gl.glVertex3f(-1, 1, 0);
  gl.glEnd();
  gl.glFinish();
  struct Row {
    int x, y;
    TPixel expected;
  } rows[] = {
      {2, 2, {0, 255, 0, 255}},                     // inside the triangle
      {kWidth - 3, kHeight - 3, {255, 0, 0, 255}},  // cleared only
      {kWidth / 2 + 2, 2, {255, 0, 0, 255}},        // right of the triangle's edge x = 0
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    EXPECT_EQ(ReadPixel(r.x, r.y), r.expected);
  }
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFixture, ContextIsCompatibilityProfile) {
  // Immediate mode and the fixed matrix stack need the compatibility profile.
  GLint depth = 0;
  gl.glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_GE(depth, 16);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace vx::test
