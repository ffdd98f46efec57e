// Invariant checkers of the scene records, for the tests and the fuzz targets: each returns a
// list of broken invariants (empty when the scene is sound). None of them needs gtest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// Checks file `file_index` (0 = every file): raw lists empty, each facet's vertices in its own
// shell's list, no vertex shared between shells, vertex positions finite and unique within a
// shell, symmetric neighbour links within the shell, counts and totals equal to the list
// lengths. For every file also: each annotation attached to a file and shell that exist.
std::vector<std::string> CheckSceneInvariants(int file_index = 0);

// Problems beyond the scene checker: pool nodes that no list holds (leaks) or lists that hold
// freed nodes, and edge records naming vertices outside their shell.
std::vector<std::string> CheckNodesAccounted();

// What a failed or cancelled load must leave as it found: the files, materials, palette position,
// annotations, views, animations, the 2D drawing, the loaded-data flags and the live pool nodes.
struct TSceneSnapshot {
  int32_t FileCount = 0;
  size_t FileRecords = 0;
  int32_t MaterialCount = 0;
  int32_t RandomColorIndex = 0;
  size_t Annotations = 0, Views3D = 0, Views2D = 0, Animations = 0;
  bool Drawing2D = false, Data3DLoaded = false, Data2DLoaded = false;
  size_t Facets = 0, Vertices = 0, MeshEdges = 0, BadEdges = 0;
};
TSceneSnapshot TakeSceneSnapshot();
// The differences between the scene now and `before`, one line each. With `drawing_kept` the
// load kept a 2D drawing and nothing else: the drawing, its flag and 2D views may differ.
std::vector<std::string> CheckSceneUnchanged(const TSceneSnapshot& before,
                                             bool drawing_kept = false);

// The mesh of file `file_index` as lines that do not depend on the order of its lists: per
// shell its assembly path as the element tree shows it, its name, counts and material-free totals,
// then (sorted) each facet by its corner positions from its smallest one on (orientation kept) and,
// per edge, the facet linked across it (or "-"), and each bad edge by its end positions in its
// direction, each feature and crease edge by its end positions (a drawn line, of no direction). Two
// loads of one mesh give equal lines exactly when every count, link and edge list agrees.
std::vector<std::string> MeshTopology(int file_index);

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
