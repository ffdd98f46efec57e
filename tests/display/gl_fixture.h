// A real OpenGL context for the display tests: Mesa through EGL, drawing into a framebuffer
// object of a fixed size. First choice is the surfaceless platform (no X server needed); when
// that is not offered, the default EGL display with a pbuffer (under Xvfb). When neither works
// the tests skip with the reason. The context is made once per process and made current for
// each test; GL is called only between SetUp and TearDown.
#pragma once

#include "display/gl_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace vx::test {

// One pixel as read back: red, green, blue, alpha.
using TPixel = std::array<uint8_t, 4>;

class GLContextTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override;
  void TearDown() override;

  // Pixel (x, y) of the framebuffer, y counted from the bottom as in GL.
  TPixel ReadPixel(int x, int y);
  // How the context was obtained ("surfaceless", "pbuffer").
  static const std::string& ContextKind();

 private:
  GLuint framebuffer_ = 0, colour_buffer_ = 0, depth_buffer_ = 0;
  bool current_ = false;
};

}  // namespace vx::test
