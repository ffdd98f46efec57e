#include "model/curves2d.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace vx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<TVector3> Controls(int n) {
  std::vector<TVector3> c;
  for (int i = 0; i < n; ++i) c.push_back({10.0f * i, (i % 2) ? 10.0f : 0.0f, 0.0f});
  return c;
}

// Hostile knot vectors and resolutions: every call must end, stay within the point limits,
// give finite points only, start and end on the end control points, and (under ASan) never
// read past the exact-size arrays given.
TEST(EvalBSpline2D, HostileInputEndsWithinLimits) {
  struct Case {
    std::string name;
    int control_count;
    std::vector<float> knots;  // copied into an exact-size heap block
    float resolution;
  };
  const std::vector<Case> cases = {
      {"no knots", 6, {}, 32},
      {"too few knots", 6, {0, 0, 0}, 32},
      {"resolution 107 (step 0 by the plain rule)", 4, {0, 0, 0, 0, 1, 1, 1, 1}, 107},
      {"resolution 1e9", 4, {0, 0, 0, 0, 1, 1, 1, 1}, 1e9f},
      {"resolution NaN", 4, {0, 0, 0, 0, 1, 1, 1, 1}, kNaN},
      {"resolution -inf", 4, {0, 0, 0, 0, 1, 1, 1, 1}, -kInf},
      {"NaN knots", 5, {0, 0, 0, kNaN, kNaN, 1, 1, 1, 1}, 32},
      {"infinite knots", 4, {-kInf, -kInf, -kInf, -kInf, 1, 1, 1, 1}, 32},
      {"wide span", 4, {0, 0, 0, 0, 1e7f, 1e7f, 1e7f, 1e7f}, 99},
      {"widest span", 4, {-3e38f, -3e38f, -3e38f, -3e38f, 3e38f, 3e38f, 3e38f, 3e38f}, 99},
      {"huge close knots",
       4,
       {1e30f, 1e30f, 1e30f, 1e30f, 1.0001e30f, 1.0001e30f, 1.0001e30f, 1.0001e30f},
       99},
      {"unsorted knots", 6, {5, 4, 3, 2, 1, 0, -1, -2, -3, -4}, 32},
      {"many wide spans", 400, std::vector<float>(404, 0.0f), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TVector3> controls = Controls(c.control_count);
    std::unique_ptr<float[]> knots;
    if (!c.knots.empty()) {
      knots = std::make_unique<float[]>(c.knots.size());
      std::copy(c.knots.begin(), c.knots.end(), knots.get());
    }
    std::vector<TVector3> pts;
    EvalBSpline2D(c.control_count, controls.data(), static_cast<int>(c.knots.size()), knots.get(),
                  c.resolution, 0.0f, pts);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_LE(pts.size(), static_cast<size_t>(kMaxSplinePoints) + 2);
    for (const TVector3& p : pts) {
      EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
      EXPECT_EQ(p.Z, 0.0f);
    }
    EXPECT_EQ(pts.front().X, controls.front().X);
    EXPECT_EQ(pts.back().X, controls.back().X);
  }
}

TEST(EvalBSpline2D, WideSpanIsCappedPerSpan) {
  std::vector<TVector3> controls = Controls(4);
  const float knots[8] = {0, 0, 0, 0, 1e7f, 1e7f, 1e7f, 1e7f};
  std::vector<TVector3> pts;
  EvalBSpline2D(4, controls.data(), 8, knots, 32, 0.0f, pts);
  EXPECT_EQ(pts.size(), static_cast<size_t>(kMaxSplinePointsPerSpan) + 2);
}

TEST(EvalBSpline2D, FewControlPoints) {
  struct Case {
    int control_count;
    size_t expected;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 2}, {3, 2}}) {
    SCOPED_TRACE(c.control_count);
    std::vector<TVector3> controls = Controls(c.control_count);
    std::vector<TVector3> pts;
    EvalBSpline2D(c.control_count, c.control_count ? controls.data() : nullptr, 0, nullptr, 32,
                  0.01f, pts);
    EXPECT_EQ(pts.size(), c.expected);
  }
}

// One clamped span is the Bezier curve of the four control points, sampled from t = 0 in steps
// of 0.15 - 0.00141414 x resolution while t < 1, between copies of the end control points.
TEST(EvalBSpline2D, OneSpanMatchesBezier) {
  const std::vector<TVector3> c = {{0, 0, 0}, {1, 3, 0}, {4, 3, 0}, {6, -1, 0}};
  const float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<TVector3> pts;
  EvalBSpline2D(4, c.data(), 8, knots, 32, 0.0f, pts);
  const double step = 0.15 - 0.00141414 * 32;
  const int samples = static_cast<int>(std::ceil(1.0 / step));
  ASSERT_EQ(pts.size(), static_cast<size_t>(samples) + 2);
  for (int i = 0; i < samples; ++i) {
    const double t = i * step, u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    EXPECT_NEAR(pts[i + 1].X, b0 * c[0].X + b1 * c[1].X + b2 * c[2].X + b3 * c[3].X, 1e-5);
    EXPECT_NEAR(pts[i + 1].Y, b0 * c[0].Y + b1 * c[1].Y + b2 * c[2].Y + b3 * c[3].Y, 1e-5);
  }
  EXPECT_EQ(pts.back().X, 6.0f);
  EXPECT_EQ(pts.back().Y, -1.0f);
}

TEST(EvalBSpline2D, SubstitutesAreTheRulesOwnValues) {
  const std::vector<TVector3> c = Controls(6);
  std::vector<TVector3> fallback, clamped, r99, r500;
  EvalBSpline2D(6, c.data(), 0, nullptr, 32, 0.01f, fallback);
  const float uniform[10] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  EvalBSpline2D(6, c.data(), 10, uniform, 32, 0.01f, clamped);
  ASSERT_EQ(fallback.size(), clamped.size());
  for (size_t i = 0; i < fallback.size(); ++i) {
    EXPECT_EQ(fallback[i].X, clamped[i].X);
    EXPECT_EQ(fallback[i].Y, clamped[i].Y);
  }
  EvalBSpline2D(6, c.data(), 10, uniform, 99, 0.0f, r99);
  EvalBSpline2D(6, c.data(), 10, uniform, 500, 0.0f, r500);
  ASSERT_EQ(r99.size(), r500.size());
  for (size_t i = 0; i < r99.size(); ++i) EXPECT_EQ(r99[i].X, r500[i].X);
}

TEST(EvalBSpline2D, ToleranceDropsNearPoints) {
  const std::vector<TVector3> same(4, TVector3{2, 3, 0});
  const float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<TVector3> with_tol, without_tol;
  EvalBSpline2D(4, same.data(), 8, knots, 32, 0.01f, with_tol);
  EvalBSpline2D(4, same.data(), 8, knots, 32, 0.0f, without_tol);
  EXPECT_EQ(with_tol.size(), 2u);  // the two end copies only
  EXPECT_EQ(without_tol.size(), 12u);
}

TEST(ArcToPoints, CountsAndEnds) {
  const double pi = std::numbers::pi;
  struct Case {
    std::string name;
    TVector3 p3, p4;
    int resolution;
    size_t expected_count;
    double first_angle, last_angle;
  };
  // Unit circle about the origin: P1 (-1, 1), P2 (1, -1).
  const std::vector<Case> cases = {
      {"start equal to end is a full circle", {1, 0, 0}, {1, 0, 0}, 32, 64, 0, 2 * pi},
      {"quarter", {1, 0, 0}, {0, 1, 0}, 32, 16, 0, pi / 2},
      {"few degrees still 4", {1, 0, 0}, {0.999f, 0.04f, 0}, 32, 4, 0, std::atan2(0.04, 0.999)},
      {"6.5 rounds to even", {1, 0, 0}, {0, 1, 0}, 13, 6, 0, pi / 2},
      {"5.5 rounds to even", {1, 0, 0}, {0, 1, 0}, 11, 6, 0, pi / 2},
      {"end before start wraps", {0, 1, 0}, {1, 0, 0}, 32, 48, pi / 2, 2 * pi},
      {"-0 left of centre is at pi", {-1, -0.0f, 0}, {0, -1, 0}, 32, 16, pi, 1.5 * pi},
      {"huge resolution is capped", {1, 0, 0}, {1, 0, 0}, INT_MAX, kMaxArcPoints, 0, 2 * pi},
      {"negative resolution", {1, 0, 0}, {0, 1, 0}, -50, 4, 0, pi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TVector3> pts;
    ArcToPoints({-1, 1, 0}, {1, -1, 0}, c.p3, c.p4, c.resolution, pts);
    ASSERT_EQ(pts.size(), c.expected_count);
    EXPECT_NEAR(pts.front().X, std::cos(c.first_angle), 1e-6);
    EXPECT_NEAR(pts.front().Y, std::sin(c.first_angle), 1e-6);
    EXPECT_NEAR(pts.back().X, std::cos(c.last_angle), 1e-6);
    EXPECT_NEAR(pts.back().Y, std::sin(c.last_angle), 1e-6);
  }
}

TEST(ArcToPoints, EllipseRadiiAndBadInput) {
  std::vector<TVector3> pts;
  // Ellipse centred (10, 20), radius 4 in X, 2 in Y; a quarter from its right to its top.
  ArcToPoints({6, 22, 0}, {14, 18, 0}, {20, 20, 0}, {10, 30, 0}, 32, pts);
  ASSERT_EQ(pts.size(), 16u);
  EXPECT_NEAR(pts.front().X, 14, 1e-5);
  EXPECT_NEAR(pts.front().Y, 20, 1e-5);
  EXPECT_NEAR(pts.back().X, 10, 1e-5);
  EXPECT_NEAR(pts.back().Y, 22, 1e-5);

  for (const TVector3& bad : {TVector3{kNaN, 0, 0}, TVector3{0, kInf, 0}}) {
    std::vector<TVector3> none;
    ArcToPoints(bad, {1, -1, 0}, {1, 0, 0}, {0, 1, 0}, 32, none);
    ArcToPoints({-1, 1, 0}, {1, -1, 0}, bad, {0, 1, 0}, 32, none);
    EXPECT_TRUE(none.empty());
  }
}

}  // namespace
}  // namespace vx
