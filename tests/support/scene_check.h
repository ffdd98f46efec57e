// Invariant checker of the scene records, for tests: returns a list of broken invariants
// (empty when the scene is sound).
#pragma once

#include <string>
#include <vector>

namespace vx::test {

// Checks file `file_index` (0 = every file): raw lists empty, each facet's vertices in its own
// shell's list, no vertex shared between shells, vertex positions unique within a shell,
// symmetric neighbour links within the shell, counts and totals equal to the list lengths.
std::vector<std::string> CheckSceneInvariants(int file_index = 0);

}  // namespace vx::test

// gtest helper: EXPECT_SCENE_SOUND(file) prints every broken invariant.
#define EXPECT_SCENE_SOUND(file)                                      \
  do {                                                                \
    const auto vx_problems_ = ::vx::test::CheckSceneInvariants(file); \
    EXPECT_TRUE(vx_problems_.empty()) << [&] {                        \
      std::string s;                                                  \
      for (const auto& p : vx_problems_) s += p + "\n";               \
      return s;                                                       \
    }();                                                              \
  } while (0)
