// Small scenes for the 3D-PDF content tests, built straight into the scene records: shells of
// given triangles with their normals and materials, and the element tree over them.
#pragma once

#include "model/globals.h"

#include <array>
#include <string>
#include <vector>

namespace vx::test {

struct TFixtureFacet {
  std::array<TVector3, 3> Corners;
  int Material = 1;
  // Empty: a flat facet with Normal; three entries: corner normals.
  TVector3 Normal{0, 0, 1};
  std::vector<TVector3> CornerNormals;
};

struct TFixtureShell {
  std::string Name;
  std::string Path;  // assembly path ("Asm+:+")
  std::vector<TFixtureFacet> Facets;
  bool Selected = false;
  bool Visible = true;
  bool Transparent = false;
};

// Resets the program state, adds the materials (red, green, blue each), one file named
// `file_name` holding the shells (vertices welded per shell by exact position, listed in order
// of first use) and the element tree of it. Returns the file index.
int BuildFixtureScene(const std::string& file_name, const std::vector<TFixtureShell>& shells,
                      const std::vector<std::array<float, 3>>& materials);
// Adds one more file to the scene built above (materials and tree kept).
int AddFixtureFile(const std::string& file_name, const std::vector<TFixtureShell>& shells);

// A flat facet of the corners, normal (0, 0, 1) unless given.
TFixtureFacet Flat(TVector3 a, TVector3 b, TVector3 c, int material = 1,
                   TVector3 normal = {0, 0, 1});

}  // namespace vx::test
