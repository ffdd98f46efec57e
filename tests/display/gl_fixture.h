// A real OpenGL context for the display tests: the process's off-screen context
// (display/offscreen_context.h), drawing into a framebuffer object of a fixed size. When no
// context can be made the tests skip with the reason. The context is made once per process and
// made current for each test; GL is called only between SetUp and TearDown.
#pragma once

#include "display/gl_library.h"
#include "display/gl_state.h"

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
  TOffscreenFrame frame_;
  bool current_ = false;
};

}  // namespace vx::test
