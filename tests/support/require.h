// What a test needs of the machine: an OpenGL context, a display, the packaged sample models.
// Where one is missing the test is skipped with the reason, and fails instead when the
// environment variable VX_NO_SKIP is set (CI sets it, so a broken driver cannot pass as a skip).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx::test {

inline bool SkipsAreFailures() {
  const char* v = std::getenv("VX_NO_SKIP");
  return v && *v && *v != '0';
}

}  // namespace vx::test

// Ends the test for a missing resource: skipped, or failed under VX_NO_SKIP. `why` may stream.
#define VX_MISSING(why)                              \
  do {                                               \
    if (::vx::test::SkipsAreFailures()) {            \
      GTEST_FAIL() << why << " (VX_NO_SKIP is set)"; \
    } else {                                         \
      GTEST_SKIP() << why;                           \
    }                                                \
  } while (0)
