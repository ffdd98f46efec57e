// The wall thickness of every facet: a 2 mm box reads 2 on its large faces, an open sheet has no
// wall anywhere, the exact mode finds a wall beside the centre ray (and keeps to the minimum
// distance), "Shells separate" keeps a facet to its own shell; and the indexed calculation on
// all cores gives, facet for facet, what the direct walk over every facet gives, for a table of
// shapes in both modes and on one thread or many.
#include "tools/wall_thickness.h"

#include "model/background_work.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/parallel.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

class WallThickness : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override {
    SetParallelWorkers(0);
    ResetProgramState();
  }
};

struct TMeasured {
  const TFacet* Facet;
  int Shell;
  float Value;
};

std::vector<TMeasured> Measure(int file, const TWallCalcParams& p) {
  std::vector<float> values;
  EXPECT_TRUE(ComputeWallThickness(file, p, values));
  std::vector<TMeasured> out;
  size_t i = 0;
  for (int s = 1; s <= FileAt(file).ShellCount; ++s)
    for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next)
      out.push_back({f, s, i < values.size() ? values[i++] : -1});
  EXPECT_EQ(i, values.size());
  return out;
}

TWallCalcParams Params(bool exact, bool separate = true, float angle = 25, float min_d = 0.5f) {
  TWallCalcParams p;
  p.Exact = exact;
  p.ShellsSeparate = separate;
  p.WallAngle = angle;
  p.MinDistance = min_d;
  return p;
}

TEST_F(WallThickness, ABoxTwoMillimetresHighReadsTwoOnItsLargeFaces) {
  const int file = BuildTestMesh(test::Box({0, 0, 0}, {30, 20, 2}));
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact);
    int large = 0;
    for (const TMeasured& m : Measure(file, Params(exact))) {
      if (std::fabs(m.Facet->Normal.Z) < 0.99f) continue;
      ++large;
      EXPECT_FLOAT_EQ(m.Value, 2.0f);
    }
    EXPECT_EQ(large, 4);
  }
}

TEST_F(WallThickness, AnOpenSheetHasNoWallAnywhere) {
  std::vector<TTriangle> sheet;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const float x = static_cast<float>(i), y = static_cast<float>(j);
      sheet.push_back({TVector3{x, y, 0}, TVector3{x + 1, y, 0}, TVector3{x + 1, y + 1, 0}});
      sheet.push_back({TVector3{x, y, 0}, TVector3{x + 1, y + 1, 0}, TVector3{x, y + 1, 0}});
    }
  const int file = BuildTestMesh(sheet);
  for (const bool exact : {false, true})
    for (const TMeasured& m : Measure(file, Params(exact))) EXPECT_EQ(m.Value, kNoWallThickness);
}

TEST_F(WallThickness, TheExactModeFindsTheWallBesideTheCentreRay) {
  // A wide top facet; below one of its corners, off the ray from its centroid, a small facet
  // facing it one unit down.
  const int file = BuildTestMesh({
      {TVector3{0, 0, 0}, TVector3{10, 0, 0}, TVector3{0, 10, 0}},
      {TVector3{7.5f, 0.5f, -1}, TVector3{8, 1.5f, -1}, TVector3{8.5f, 0.5f, -1}},
  });
  const TFacet* top = nullptr;
  for (int s = 1; s <= FileAt(file).ShellCount; ++s)
    for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next)
      if (f->Normal.Z > 0.99f) top = f;
  ASSERT_NE(top, nullptr);
  const struct {
    bool Exact;
    float MinDistance;
    float Want;
  } rows[] = {{false, 0.5f, kNoWallThickness},  // the ray misses the small facet
              {true, 0.5f, 1.0f},               // its corners lie one unit behind the top
              {true, 1.0f, kNoWallThickness}};  // not farther than the minimum distance
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Exact << " " << r.MinDistance);
    for (const TMeasured& m : Measure(file, Params(r.Exact, false, 25, r.MinDistance)))
      if (m.Facet == top) {
        EXPECT_FLOAT_EQ(m.Value, r.Want);
      }
  }
}

TEST_F(WallThickness, SeparateShellsMeasureOnlyAgainstTheirOwnShell) {
  // A 4 mm box with a 1 mm box inside it, 1 mm above its floor.
  std::vector<TTriangle> both = test::Box({0, 0, 0}, {10, 10, 4});
  for (const TTriangle& t : test::Box({2, 2, 1}, {8, 8, 2})) both.push_back(t);
  const int file = BuildTestMesh(both);
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  for (const bool separate : {true, false}) {
    SCOPED_TRACE(separate);
    for (const TMeasured& m : Measure(file, Params(false, separate))) {
      const bool outer_floor = m.Facet->Normal.Z < -0.99f && m.Facet->Vertex[0]->Z == 0;
      if (outer_floor) {
        EXPECT_FLOAT_EQ(m.Value, separate ? 4.0f : 1.0f);
      }
    }
  }
}

// Shapes for the comparison with the direct walk.
std::vector<TTriangle> Tube(int around, int along, float outer, float inner, float length) {
  std::vector<TTriangle> out;
  auto ring = [&](float r, int i, int j) {
    const double a = 6.283185307179586 * (i % around) / around;
    return TVector3{static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)),
                    length * static_cast<float>(j) / static_cast<float>(along)};
  };
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < along; ++j) {
      out.push_back({ring(outer, i, j), ring(outer, i + 1, j), ring(outer, i + 1, j + 1)});
      out.push_back({ring(outer, i, j), ring(outer, i + 1, j + 1), ring(outer, i, j + 1)});
      out.push_back({ring(inner, i, j), ring(inner, i + 1, j + 1), ring(inner, i + 1, j)});
      out.push_back({ring(inner, i, j), ring(inner, i, j + 1), ring(inner, i + 1, j + 1)});
    }
    out.push_back({ring(inner, i, 0), ring(outer, i + 1, 0), ring(outer, i, 0)});
    out.push_back({ring(inner, i, 0), ring(inner, i + 1, 0), ring(outer, i + 1, 0)});
    out.push_back({ring(inner, i, along), ring(outer, i, along), ring(outer, i + 1, along)});
    out.push_back({ring(inner, i, along), ring(outer, i + 1, along), ring(inner, i + 1, along)});
  }
  return out;
}

// A sphere whose points are pushed in and out by a fixed pattern (an uneven closed shell).
std::vector<TTriangle> BumpySphere(int n, float radius) {
  std::vector<TTriangle> out;
  auto p = [&](int i, int j) {
    const double th = 3.141592653589793 * i / n, ph = 6.283185307179586 * (j % (2 * n)) / (2 * n);
    const double r = radius * (1 + 0.15 * std::sin(3 * th) * std::cos(5 * ph));
    return TVector3{static_cast<float>(r * std::sin(th) * std::cos(ph)),
                    static_cast<float>(r * std::sin(th) * std::sin(ph)),
                    static_cast<float>(r * std::cos(th))};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 2 * n; ++j) {
      if (i > 0) out.push_back({p(i, j), p(i + 1, j), p(i, j + 1)});
      if (i + 1 < n) out.push_back({p(i, j + 1), p(i + 1, j), p(i + 1, j + 1)});
    }
  return out;
}

struct TShapeCase {
  const char* Name;
  std::vector<TTriangle> (*Make)();
};

const TShapeCase kShapes[] = {
    {"box",
     [] {
       return test::Box({-1.3f, 0.7f, -5}, {11.9f, 2.9f, 0.1f});
     }},
    {"octahedron",
     [] {
       return test::Octahedron({0.5f, -0.25f, 3}, 7);
     }},
    {"tube", [] { return Tube(24, 8, 20, 18, 30); }},
    {"bumpy sphere", [] { return BumpySphere(16, 9); }},
    {"nested boxes",
     [] {
       std::vector<TTriangle> t = test::Box({0, 0, 0}, {10, 10, 4});
       for (const TTriangle& x : test::Box({2, 2, 1}, {8, 8, 2})) t.push_back(x);
       for (const TTriangle& x : test::Octahedron({5, 5, 3}, 0.8f)) t.push_back(x);
       return t;
     }},
};

class WallThicknessMatchesTheDirectWalk : public WallThickness,
                                          public ::testing::WithParamInterface<size_t> {};

TEST_P(WallThicknessMatchesTheDirectWalk, ForEveryFacetInBothModes) {
  const TShapeCase& shape = kShapes[GetParam()];
  const int file = BuildTestMesh(shape.Make());
  const struct {
    bool Exact, Separate;
    float Angle, MinDistance;
    int Workers;
  } rows[] = {{false, true, 25, 0.5f, 0}, {false, false, 25, 0.5f, 1}, {true, true, 25, 0.5f, 0},
              {true, false, 0, 0.0f, 0},  {true, true, 60, 0.1f, 1},   {true, false, 89, 2, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << shape.Name << " exact=" << r.Exact << " separate=" << r.Separate
                 << " angle=" << r.Angle << " min=" << r.MinDistance << " workers=" << r.Workers);
    SetParallelWorkers(r.Workers);
    const TWallCalcParams p = Params(r.Exact, r.Separate, r.Angle, r.MinDistance);
    int walls = 0, differ = 0;
    for (const TMeasured& m : Measure(file, p)) {
      const float want = WallThicknessDirect(file, m.Shell, *m.Facet, p);
      if (m.Value != want && ++differ <= 5) ADD_FAILURE() << m.Value << " != " << want;
      walls += want < kNoWallThickness;
    }
    EXPECT_GT(walls, 0) << "the shape has walls to measure";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WallThicknessMatchesTheDirectWalk,
                         ::testing::Range<size_t>(0, std::size(kShapes)),
                         [](const ::testing::TestParamInfo<size_t>& shape) {
                           std::string name = kShapes[shape.param].Name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST_F(WallThickness, ACancelRequestStopsTheRun) {
  const int file = BuildTestMesh(Tube(40, 12, 20, 18, 30));
  TWorkProgress progress(1);
  progress.Cancel();
  std::vector<float> values;
  EXPECT_FALSE(ComputeWallThickness(file, Params(true), values, &progress));
}

}  // namespace
}  // namespace vx
