#include "model/dashes2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vx {
namespace {

TVector3 P(float x, float y) { return {x, y, 0}; }

// Pieces as (x0, x1) spans along the X axis.
std::vector<std::pair<float, float>> Spans(const std::vector<TVector3>& pieces) {
  std::vector<std::pair<float, float>> s;
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) s.emplace_back(pieces[i].X, pieces[i + 1].X);
  return s;
}

struct TLineCase {
  const char* Name;
  std::vector<float> Pattern;
  double Scale;
  float Length;
  std::vector<std::pair<float, float>> Want;
};

class DashLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(DashLine, CutsTheSegment) {
  const TLineCase& c = GetParam();
  TDashGenerator gen;
  gen.SetScale(c.Scale);
  for (float d : c.Pattern) gen.AddDash(d);
  std::vector<TVector3> pieces;
  gen.Line(P(0, 0), P(c.Length, 0), pieces);
  const auto got = Spans(pieces);
  ASSERT_EQ(got.size(), c.Want.size()) << c.Name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, c.Want[i].first, 1e-4) << c.Name << " piece " << i;
    EXPECT_NEAR(got[i].second, c.Want[i].second, 1e-4) << c.Name << " piece " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DashLine,
    ::testing::Values(
        TLineCase{"dash gap", {2, -1}, 1, 7, {{0, 2}, {3, 5}, {6, 7}}},
        TLineCase{"scaled", {2, -1}, 2, 7, {{0, 4}, {6, 7}}},
        TLineCase{"negative scale counts as its size", {2, -1}, -2, 7, {{0, 4}, {6, 7}}},
        TLineCase{"scale below the minimum is 1", {2, -1}, 1e-9, 7, {{0, 2}, {3, 5}, {6, 7}}},
        TLineCase{"dots", {0, -2}, 1, 5, {{0, 0}, {2, 2}, {4, 4}}},
        TLineCase{"dash dot", {3, -1, 0, -1}, 1, 10, {{0, 3}, {4, 4}, {5, 8}, {9, 9}}},
        TLineCase{"only gaps and dots: period 0 is solid", {0, 0}, 1, 5, {{0, 5}}},
        TLineCase{"a not finite length is solid", {NAN, -1}, 1, 5, {{0, 5}}},
        TLineCase{"too many pieces is solid", {1e-6f, -1e-6f}, 1, 1000, {{0, 1000}}}),
    [](const auto& row) {
      std::string n = row.param.Name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A polyline starts the pattern again at every vertex; a curve runs it on across them.
TEST(DashPoly, PolyRestartsCurveRunsOn) {
  TDashGenerator gen;
  gen.AddDash(2);
  gen.AddDash(-2);
  const TVector3 pts[3] = {P(0, 0), P(3, 0), P(6, 0)};
  std::vector<TVector3> poly, curve;
  gen.Poly(pts, 3, poly);
  gen.Curve(pts, 3, curve);
  EXPECT_EQ(Spans(poly), (std::vector<std::pair<float, float>>{{0, 2}, {3, 5}}));
  EXPECT_EQ(Spans(curve), (std::vector<std::pair<float, float>>{{0, 2}, {4, 6}}));
}

// A dash that runs over a vertex of a curve goes on along the next segment.
TEST(DashPoly, ADashBendsAroundTheVertex) {
  TDashGenerator gen;
  gen.AddDash(3);
  gen.AddDash(-10);
  const TVector3 pts[3] = {P(0, 0), P(2, 0), P(2, 5)};
  std::vector<TVector3> pieces;
  gen.Curve(pts, 3, pieces);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[1].X, 2);
  EXPECT_EQ(pieces[1].Y, 0);
  EXPECT_NEAR(pieces[3].Y, 1, 1e-6);
  EXPECT_EQ(pieces[3].X, 2);
}

}  // namespace
}  // namespace vx
