#include "model/tessellate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vx {
namespace {

// Shoelace area of the polygon projected on its plane (the test polygons are tilted copies of
// planar outlines, so the 3D area is the norm of the Newell vector / 2).
double PolygonArea(const std::vector<TVector3>& p) {
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TVector3& a = p[i];
    const TVector3& b = p[(i + 1) % p.size()];
    nx += (double(a.Y) - b.Y) * (double(a.Z) + b.Z);
    ny += (double(a.Z) - b.Z) * (double(a.X) + b.X);
    nz += (double(a.X) - b.X) * (double(a.Y) + b.Y);
  }
  return std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
}

struct TTriangleStats {
  double Area = 0;          // sum of unsigned areas
  double SignedAlongN = 0;  // sum of areas signed by the polygon's winding
};

TTriangleStats Stats(const std::vector<TVector3>& p, const std::vector<TTriangleIndices>& tris) {
  // Polygon normal from Newell's rule.
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TVector3& a = p[i];
    const TVector3& b = p[(i + 1) % p.size()];
    nx += (double(a.Y) - b.Y) * (double(a.Z) + b.Z);
    ny += (double(a.Z) - b.Z) * (double(a.X) + b.X);
    nz += (double(a.X) - b.X) * (double(a.Y) + b.Y);
  }
  TTriangleStats s;
  for (const auto& t : tris) {
    const TVector3 &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    const double ux = double(b.X) - a.X, uy = double(b.Y) - a.Y, uz = double(b.Z) - a.Z;
    const double vx = double(c.X) - a.X, vy = double(c.Y) - a.Y, vz = double(c.Z) - a.Z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    s.Area += std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
    s.SignedAlongN += (cx * nx + cy * ny + cz * nz) / std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
  }
  return s;
}

std::vector<TVector3> Tilt(const std::vector<TVector3>& p) {
  // Rotate about x by 30 degrees and about y by 50 so that no coordinate plane is special.
  std::vector<TVector3> out;
  const double a = 30 * M_PI / 180, b = 50 * M_PI / 180;
  for (const TVector3& v : p) {
    const double y = v.Y * std::cos(a) - v.Z * std::sin(a),
                 z = v.Y * std::sin(a) + v.Z * std::cos(a);
    const double x = v.X * std::cos(b) + z * std::sin(b), z2 = -v.X * std::sin(b) + z * std::cos(b);
    out.push_back({float(x), float(y), float(z2)});
  }
  return out;
}

TEST(Tessellate, AreasAndCounts) {
  struct Row {
    const char* name;
    std::vector<TVector3> points;
    size_t triangles;
  } rows[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1},
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2},
      {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 2},
      // An arrow: a fan from corner 0 would leave the outline.
      {"concave arrow", {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}, 2},
      {"L shape", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 4},
      {"comb",
       {{0, 0, 0},
        {5, 0, 0},
        {5, 3, 0},
        {4, 3, 0},
        {4, 1, 0},
        {3, 1, 0},
        {3, 3, 0},
        {2, 3, 0},
        {2, 1, 0},
        {1, 1, 0},
        {1, 3, 0},
        {0, 3, 0}},
       10},
      {"vertical plane", {{0, 0, 0}, {0, 3, 0}, {0, 3, 1}, {0, 1, 1}, {0, 1, 3}, {0, 0, 3}}, 4},
      {"collinear corner adds no triangle",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
       3},
      {"repeated corner", {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 2},
  };
  for (const Row& r : rows) {
    for (bool tilted : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (tilted ? " tilted" : ""));
      const std::vector<TVector3> p = tilted ? Tilt(r.points) : r.points;
      std::vector<TTriangleIndices> tris;
      EXPECT_TRUE(TessellatePolygon(p, tris));
      EXPECT_LE(tris.size(), r.points.size() - 2);
      EXPECT_EQ(tris.size(), r.triangles);
      for (const auto& t : tris)
        for (int i : t) ASSERT_TRUE(i >= 0 && size_t(i) < p.size());
      const TTriangleStats s = Stats(p, tris);
      const double area = PolygonArea(p);
      // Equal unsigned and signed sums: no triangle outside or turned over.
      EXPECT_NEAR(s.Area, area, 1e-5 * (1 + area));
      EXPECT_NEAR(s.SignedAlongN, area, 1e-5 * (1 + area));
    }
  }
}

TEST(Tessellate, DegenerateAndHostileInput) {
  std::vector<TTriangleIndices> tris;
  const float nan = std::nanf("");
  struct Row {
    const char* name;
    std::vector<TVector3> points;
  } rows[] = {
      {"empty", {}},
      {"two corners", {{0, 0, 0}, {1, 0, 0}}},
      {"all on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"one point repeated", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {"not a number", {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    tris.push_back({9, 9, 9});
    TessellatePolygon(r.points, tris);
    EXPECT_TRUE(tris.empty());
  }
  // A self-intersecting bow tie still ends, with indices in range.
  const std::vector<TVector3> bow = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 0}};
  TessellatePolygon(bow, tris);
  EXPECT_LE(tris.size(), 3u);
  for (const auto& t : tris)
    for (int i : t) EXPECT_TRUE(i >= 0 && i < 5);
  // A large star (every other corner reflex) is triangulated exactly.
  std::vector<TVector3> star;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = i % 2 ? 1.0 : 2.0;
    star.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0});
  }
  EXPECT_TRUE(TessellatePolygon(star, tris));
  EXPECT_EQ(tris.size(), size_t(n - 2));
  EXPECT_NEAR(Stats(star, tris).Area, PolygonArea(star), 1e-4);
}

}  // namespace
}  // namespace vx
