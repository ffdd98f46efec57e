// The first point at each position, on one thread and on several, against a plain
// first-occurrence map.
#include "model/position_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace vx {
namespace {

// Each point's first equal point in order: -0 equals +0, a NaN coordinate equals nothing.
std::vector<uint32_t> FirstOccurrence(const std::vector<TPointKey>& points) {
  std::map<std::tuple<float, float, float>, uint32_t> first;
  std::vector<uint32_t> out;
  for (size_t i = 0; i < points.size(); ++i) {
    const TPointKey& p = points[i];
    if (std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) {
      out.push_back(kNoNumber);
      continue;
    }
    // +0.0f + 0 turns -0 into +0, so both land on one key.
    const auto key = std::make_tuple(p.X + 0.0f, p.Y + 0.0f, p.Z + 0.0f);
    out.push_back(first.emplace(key, static_cast<uint32_t>(i)).first->second);
  }
  return out;
}

TEST(PositionClasses, FirstPointAtEachPositionIsThePlainFirstOccurrence) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 random(5);
  auto distinct = [&](size_t n) {
    std::vector<TPointKey> points;
    for (size_t i = 0; i < n; ++i)
      points.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100 % 100),
                        static_cast<float>(i / 10000)});
    std::shuffle(points.begin(), points.end(), random);
    return points;
  };
  const size_t n = 30000;
  struct TCase {
    std::string Label;
    std::vector<TPointKey> Points;
  };
  std::vector<TCase> cases;
  cases.push_back({"stored once each", distinct(n)});
  cases.push_back({"once each, some not numbers", distinct(n)});
  for (size_t i = 0; i < n; i += 997) cases.back().Points[i].Y = nan;
  cases.push_back({"one point twice, far apart", distinct(n)});
  cases.back().Points[n - 3] = cases.back().Points[17];
  cases.push_back({"many points twice", distinct(n)});
  for (size_t i = 0; i < n; i += 7) cases.back().Points[i] = cases.back().Points[(i * 31) % n];
  cases.push_back({"zero and minus zero", distinct(n)});
  cases.back().Points[100] = {0.0f, 0.0f, 0.0f};
  cases.back().Points[200] = {-0.0f, 0.0f, -0.0f};
  cases.push_back({"few points", {{1, 2, 3}, {1, 2, 3}, {nan, 0, 0}, {nan, 0, 0}, {4, 5, 6}}});
  for (const int workers : {1, 4}) {
    SetParallelWorkers(workers);
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Label + ", " + std::to_string(workers) + " workers");
      const std::vector<TPointKey>& points = c.Points;
      const TNumbers got =
          FirstAtEachPosition(points.size(), [&points](size_t i) { return points[i]; });
      EXPECT_TRUE(std::vector<uint32_t>(got.begin(), got.end()) == FirstOccurrence(points));
    }
  }
  SetParallelWorkers(0);
}

}  // namespace
}  // namespace vx
