// Small meshes for tests, built straight into a file record's raw lists the way the facet
// intake does (welded corners, unit normal), without the intake's rounding and checks.
#pragma once

#include "model/globals.h"
#include "model/vector_types.h"

#include <array>
#include <vector>

namespace vx::test {

using TTriangle = std::array<TVector3, 3>;

// Appends an empty file record and returns its index (it becomes g.Load.LoadFileIndex).
int NewTestFile(const char* name = "test");

// Welds the corners into the file's raw vertex list and appends a facet to its raw list.
TFacet* AddRawTriangle(int file, const TTriangle& t, int material = 1);

// New file holding `triangles`, built with BuildMesh. Returns the file index.
int BuildTestMesh(const std::vector<TTriangle>& triangles, const char* name = "test");

// The eight triangles of an octahedron with outward normals (closed, 6 vertices, 12 edges).
std::vector<TTriangle> Octahedron(const TVector3& centre = {0, 0, 0}, float radius = 1);
// A closed axis-aligned box of 12 triangles.
std::vector<TTriangle> Box(const TVector3& lo, const TVector3& hi);

// A closed tetrahedron as ASCII STL text.
inline constexpr char kTetraStl[] =
    "solid t\n"
    "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
    "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
    "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "endsolid t\n";

}  // namespace vx::test
