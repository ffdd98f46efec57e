#include "model/drawing2d.h"
#include "model/curves2d.h"
#include "model/globals.h"
#include "model/services.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {
namespace {

TVector3 P(float x, float y) { return {x, y, 0}; }

// A loop list: per loop a header and its points.
std::vector<TVector3> Loops(const std::vector<std::vector<TVector3>>& loops) {
  std::vector<TVector3> items;
  for (const auto& loop : loops) {
    items.push_back(MakeLoopHeader(static_cast<int32_t>(loop.size())));
    items.insert(items.end(), loop.begin(), loop.end());
  }
  return items;
}

class Drawing2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
    g.Scene.Data2DLoaded = true;
  }
  void TearDown() override {
    test::BindServiceDoubles();
    ResetProgramState();
  }
  TGeometry2D& D() { return *g.Scene.Drawing2D; }
};

TEST_F(Drawing2DTest, AddersStoreWhatTheyAreGiven) {
  D().AddLayer2D("Walls", 1);
  D().AddLayer2D("Doors", 0);
  const TVector3 line[2] = {{0, 0, 5}, {3, 4, 7}};
  const float one_dash[1] = {2};
  const float two_dashes[2] = {2, 1};

  D().AddPolyline2D(2, line, 1, one_dash, 0.5f, 0x0000FF, 7, "Doors", kPolylineClosed);
  D().AddPolyline2D(2, line, 2, two_dashes, 0.5f, 0x00FF00, 7, "doors", 0);
  D().AddPolyline2D(-5, line, -1, two_dashes, 0, 0x0000FF, 0, "Nowhere", 0);

  int count, dash_count, width_color, group, flags, layer;
  const TVector3* pts;
  const float* dashes;
  float width;
  bool visible;
  uint8_t selected;
  ASSERT_TRUE(D().GetPolyline2D(0, count, pts, dash_count, dashes, width, width_color, group, flags,
                                visible, selected, layer));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pts[1].Z, 0.0f);  // Z is always 0
  EXPECT_EQ(dash_count, 0);   // a single dash is no pattern
  EXPECT_EQ(dashes, nullptr);
  EXPECT_EQ(layer, 1);
  EXPECT_FALSE(visible);
  EXPECT_EQ(flags, kPolylineClosed);
  // Red 255 in bits 0-7.
  ASSERT_GE(width_color, 1);
  EXPECT_EQ(g.Load.ImportColors[width_color - 1].Red, 1.0f);
  EXPECT_EQ(g.Load.ImportColors[width_color - 1].Blue, 0.0f);

  ASSERT_TRUE(D().GetPolyline2D(1, count, pts, dash_count, dashes, width, width_color, group, flags,
                                visible, selected, layer));
  EXPECT_EQ(layer, 0);  // layer names compare case-sensitively
  EXPECT_EQ(dash_count, 2);
  EXPECT_EQ(g.Load.ImportColors[width_color - 1].Green, 1.0f);
  ASSERT_TRUE(D().GetPolyline2D(2, count, pts, dash_count, dashes, width, width_color, group, flags,
                                visible, selected, layer));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dash_count, 0);
  EXPECT_EQ(D().GetPolylineColor2D(0), D().GetPolylineColor2D(2));  // same RGB, same number

  // Five control points and seven knots (12-byte items): nine knots, the last three the 7th.
  const TVector3 controls[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
  TVector3 knots[7];
  for (int i = 0; i < 7; ++i) knots[i] = {static_cast<float>(i), 99, 99};
  D().AddSpline2D(5, controls, 7, knots, 0, nullptr, 0, 0, "Walls");
  D().AddSpline2D(5, controls, 0, nullptr, 0, nullptr, 0, 0, "Walls");
  int cpc, knot_count;
  const TVector3* cps;
  const float* k;
  ASSERT_TRUE(D().GetSpline2D(0, cpc, cps, knot_count, k, dash_count, dashes, width, width_color,
                              visible, selected, layer));
  ASSERT_EQ(knot_count, 9);
  EXPECT_EQ(k[5], 5.0f);
  EXPECT_EQ(k[6], 6.0f);
  EXPECT_EQ(k[7], 6.0f);
  EXPECT_EQ(k[8], 6.0f);
  ASSERT_TRUE(D().GetSpline2D(1, cpc, cps, knot_count, k, dash_count, dashes, width, width_color,
                              visible, selected, layer));
  EXPECT_EQ(knot_count, 0);
  EXPECT_EQ(k, nullptr);

  // Text of height 0 is refused and leaves the strings alone.
  EXPECT_EQ(D().AddText2D("A", P(0, 0), 0, 0, "", 0.0f, 1, 0, 0, 0), -1);
  EXPECT_EQ(D().AddText2D("B", P(0, 0), 0, 0, "", 2.0f, 1, 0, 0, 0), 1);
  EXPECT_EQ(D().TextStrings.size(), 1u);

  // A layer name is cut to 99 bytes, and an entity naming the long layer still finds it.
  const std::string long_name(120, 'x');
  D().AddLayer2D(long_name, 1);
  std::string name;
  uint8_t vis;
  ASSERT_TRUE(D().GetLayer2D(2, name, vis));
  EXPECT_EQ(name.size(), 99u);
  D().AddPoint2D(P(1, 1), 0, long_name);
  EXPECT_EQ(D().GetPointLayer2D(0), 2);
}

TEST_F(Drawing2DTest, Layers) {
  EXPECT_TRUE(D().IsLayerVisible2D(0));  // no layers: shown
  EXPECT_EQ(D().AddLayer2D("A", 0), 1);
  EXPECT_FALSE(D().IsLayerVisible2D(0));
  EXPECT_TRUE(D().IsLayerVisible2D(1));
  EXPECT_TRUE(D().IsLayerVisible2D(-1));
  std::string name;
  uint8_t vis;
  EXPECT_FALSE(D().GetLayer2D(1, name, vis));
  EXPECT_FALSE(D().GetLayer2D(-1, name, vis));
  EXPECT_TRUE(D().SetLayerVisible2D(0, 1));
  EXPECT_FALSE(D().SetLayerVisible2D(1, 1));
  EXPECT_FALSE(D().DeleteLayer2D(1));
  EXPECT_TRUE(D().DeleteLayer2D(-1));
  EXPECT_EQ(D().GetLayerCount2D(), 0);
}

TEST_F(Drawing2DTest, HatchLoopsAreCleanedAndChecked) {
  struct Case {
    std::string name;
    std::vector<TVector3> items;
    int expected_result;
    std::vector<int> expected_headers;  // kept point count per loop
  };
  const auto square = std::vector<TVector3>{P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  std::vector<TVector3> huge_header = Loops({square});
  huge_header[0] = MakeLoopHeader(1000000000);
  std::vector<TVector3> negative_header = Loops({square});
  negative_header[0] = MakeLoopHeader(-4);
  std::vector<TVector3> second_overruns = Loops({square, square});
  second_overruns[5] = MakeLoopHeader(5);

  const std::vector<Case> cases = {
      {"closing repeat dropped", Loops({{P(0, 0), P(1, 0), P(1, 1), P(0, 0.0005f)}}), 0, {3}},
      {"coincident neighbours once",
       Loops({{P(0, 0), P(0, 0), P(1, 0), P(1, 1), P(0, 1)}}),
       0,
       {4}},
      {"two loops", Loops({square, {P(0.2f, 0.2f), P(0.8f, 0.2f), P(0.5f, 0.8f)}}), 0, {4, 3}},
      {"two-point loop refused", Loops({{P(0, 0), P(1, 0)}}), -1, {}},
      {"header past the items", huge_header, -1, {}},
      {"negative header", negative_header, -1, {}},
      {"second loop overruns", second_overruns, 0, {4}},
      {"loop cleaned below 3 points is kept",
       Loops({square, {P(3, 3), P(3, 3), P(4, 3)}}),
       0,
       {4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D().ClearGeometry2D();
    // Exact-size heap copy, so ASan sees any read past the items.
    auto items = std::make_unique<TVector3[]>(c.items.size());
    std::copy(c.items.begin(), c.items.end(), items.get());
    const int result = D().AddHatchArea2D(static_cast<int>(c.items.size()), items.get(), 0, 0, "");
    EXPECT_EQ(result, c.expected_result);
    if (result < 0) {
      EXPECT_EQ(D().GetAreaCount2D(), 0);
      continue;
    }
    int n;
    const TVector3* stored;
    uint8_t has_loops, selected;
    float width;
    int color, layer;
    bool visible;
    ASSERT_TRUE(D().GetAreaGeometry2D(result, n, stored, has_loops, width, color, visible, selected,
                                      layer));
    EXPECT_EQ(has_loops, 1);
    std::vector<int> headers;
    int expected_items = 0;
    for (int h : c.expected_headers) expected_items += h + 1;
    ASSERT_EQ(n, expected_items);
    for (int i = 0; i < n; i += LoopHeaderCount(stored[i]) + 1) {
      headers.push_back(LoopHeaderCount(stored[i]));
    }
    EXPECT_EQ(headers, c.expected_headers);
  }
}

// Fake of the display's tessellator: one fan over the first loop's points.
void FanTessellator(TGeometry2D& d, int area) {
  int n;
  const TVector3* items;
  uint8_t has_loops, selected;
  float width;
  int color, layer;
  bool visible;
  if (!d.GetAreaGeometry2D(area, n, items, has_loops, width, color, visible, selected, layer)) {
    return;
  }
  std::vector<int32_t> stream = {0, kPrimTriangleFan};
  for (int i = 1; i <= LoopHeaderCount(items[0]); ++i) stream.push_back(i);
  if (stream.size() >= 5)
    d.SetAreaLoopSizes2D(area, stream.data(), static_cast<int>(stream.size()));
}

TEST_F(Drawing2DTest, AreaStreamIsStoredOnlyWhenItRefersToLoopPoints) {
  Services().TessellateArea2D = FanTessellator;
  // Items: header 0, points 1-4, header 5, points 6-8.
  const auto items = Loops({{P(0, 0), P(4, 0), P(4, 4), P(0, 4)}, {P(1, 1), P(2, 1), P(2, 2)}});
  ASSERT_EQ(D().AddHatchArea2D(static_cast<int>(items.size()), items.data(), 0, 0, ""), 0);
  int count;
  const int32_t* stream = D().GetAreaLoopSizes2D(0, count);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(stream[1], kPrimTriangleFan);

  struct Case {
    std::string name;
    std::vector<int32_t> values;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"triangles", {0, kPrimTriangles, 1, 2, 3, 0, kPrimTriangles, 1, 3, 4}, true},
      {"no leading 0", {kPrimTriangles, 1, 2, 3}, false},
      {"refers to a header", {0, kPrimTriangles, 5, 1, 2}, false},
      {"past the loop list", {0, kPrimTriangles, 1, 2, 9}, false},
      {"negative entry", {0, kPrimTriangles, 1, 2, -1}, false},
      {"type missing", {0, kPrimTriangles, 1, 2, 3, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(D().SetAreaLoopSizes2D(0, c.values.data(), static_cast<int>(c.values.size())),
              c.accepted);
  }
  EXPECT_FALSE(D().SetAreaLoopSizes2D(1, cases[0].values.data(), 5));
  EXPECT_FALSE(D().SetAreaLoopSizes2D(-1, cases[0].values.data(), 5));
  EXPECT_EQ(D().GetAreaLoopSizes2D(0, count)[9], 4);  // the accepted one is in force
  EXPECT_EQ(D().GetAreaLoopSizes2D(-1, count), nullptr);
  EXPECT_EQ(count, 0);
}

// ---- A drawing with two entities of every kind -------------------------------------------

// Entity 0 of each kind is in group 5, entity 1 in group 6.
void BuildSample(TGeometry2D& d) {
  const float dashes[2] = {2, 1};
  for (int e = 0; e < 2; ++e) {
    const float o = 100.0f * e;
    const int group = 5 + e;
    const TVector3 line[3] = {P(o + 1, 2), P(o + 3, 5), P(o + 4, -1)};
    d.AddPolyline2D(3, line, 2, dashes, 0.25f, 0xFF, group, "", 0);
    const TVector3 controls[5] = {P(o, 0), P(o + 10, 20), P(o + 20, 0), P(o + 30, 20),
                                  P(o + 40, 0)};
    d.AddSpline2D(5, controls, 0, nullptr, 2, dashes, 0.25f, 0xFF, "");
    d.AddArc2D(P(o - 2, 2), P(o + 2, -2), P(o + 2, 0), P(o, 2), 2, dashes, 0, 0xFF, group, "");
    d.AddSolid2D(P(o, 0), P(o + 1, 0), P(o, 1), P(o + 1, 1), 0xFF, group, "");
    const auto loops = Loops(
        {{P(o, 0), P(o + 5, 0), P(o + 5, 5), P(o, 5)}, {P(o + 1, 1), P(o + 2, 1), P(o + 2, 2)}});
    d.AddHatchArea2D(static_cast<int>(loops.size()), loops.data(), 0, 0xFF, "");
    const TVector3 outline[3] = {P(o + 7, 7), P(o + 9, 7), P(o + 8, 9)};
    d.AddPolygonArea2D(3, outline, 0, 0xFF, "");
    d.AddPoint2D(P(o + 6, -6), 0xFF, "");
    d.AddText2D("Hi", P(o + 3, 3), 0xFF, group, "", 2.5f, 0.8f, 30, 1, 2);
  }
  d.EvaluateSplines2D(32);
}

// Every coordinate of an entity (X, Y pairs), and its sizes (dash lengths, text height).
struct TProbe {
  std::vector<TVector3> Coords;
  std::vector<float> Sizes;
  std::vector<int32_t> Headers;
};

struct TKind {
  std::string Name;
  int Entities;  // entities of this kind in the sample (areas: two per copy)
  std::function<void(TGeometry2D&, int)> Select;
  std::function<bool(const TGeometry2D&, int)> IsSelected;
  std::function<bool(TGeometry2D&, int)> Delete;
  std::function<TProbe(const TGeometry2D&, int)> Probe;
};

std::vector<TKind> Kinds() {
  std::vector<TKind> k;
  k.push_back({"polyline", 2, [](TGeometry2D& d, int i) { d.SelectPolyline2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsPolylineSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeletePolyline2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 p.Coords = d.PolylinePoints[i];
                 p.Sizes = d.PolylineDashes[i];
                 return p;
               }});
  k.push_back({"spline", 2, [](TGeometry2D& d, int i) { d.SelectSpline2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsSplineSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeleteSpline2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 p.Coords = d.SplineControlPoints[i];
                 p.Coords.insert(p.Coords.end(), d.SplinePoints[i].begin(),
                                 d.SplinePoints[i].end());
                 p.Coords.push_back(d.Splines[i].BoxMin);
                 p.Coords.push_back(d.Splines[i].BoxMax);
                 p.Sizes = d.SplineDashes[i];
                 p.Sizes.push_back(static_cast<float>(d.Splines[i].EvaluatedPointCount));
                 return p;
               }});
  k.push_back({"arc", 2, [](TGeometry2D& d, int i) { d.SelectArc2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsArcSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeleteArc2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 const TArc2D& a = d.Arcs[i];
                 p.Coords = {a.P1, a.P2, a.P3, a.P4};
                 p.Sizes = d.ArcDashes[i];
                 return p;
               }});
  k.push_back({"solid", 2, [](TGeometry2D& d, int i) { d.SelectSolid2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsSolidSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeleteSolid2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 p.Coords.assign(d.Solids[i].Corners, d.Solids[i].Corners + 4);
                 return p;
               }});
  k.push_back({"area", 4, [](TGeometry2D& d, int i) { d.SelectArea2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsAreaSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeleteArea2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 const std::vector<TVector3>& loops = d.AreaLoops[i];
                 for (size_t j = 0; j < loops.size(); j += LoopHeaderCount(loops[j]) + 1) {
                   p.Headers.push_back(LoopHeaderCount(loops[j]));
                   for (int q = 1; q <= LoopHeaderCount(loops[j]); ++q) {
                     p.Coords.push_back(loops[j + q]);
                   }
                 }
                 p.Coords.insert(p.Coords.end(), d.AreaOutlines[i].begin(),
                                 d.AreaOutlines[i].end());
                 p.Coords.push_back(d.Areas[i].BoxMin);
                 p.Coords.push_back(d.Areas[i].BoxMax);
                 for (int32_t v : d.AreaTessellations[i]) p.Headers.push_back(v);
                 return p;
               }});
  k.push_back({"point", 2, [](TGeometry2D& d, int i) { d.SelectPoint2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsPointSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeletePoint2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 p.Coords = {d.Points[i].Position};
                 return p;
               }});
  k.push_back({"text", 2, [](TGeometry2D& d, int i) { d.SelectText2D(i); },
               [](const TGeometry2D& d, int i) { return d.IsTextSelected2D(i); },
               [](TGeometry2D& d, int i) { return d.DeleteText2D(i); },
               [](const TGeometry2D& d, int i) {
                 TProbe p;
                 p.Coords = {d.Texts[i].InsertionPoint};
                 p.Sizes = {d.Texts[i].Height, d.Texts[i].WidthFactor, d.Texts[i].Rotation};
                 p.Headers = {static_cast<int32_t>(d.TextStrings[i].size())};
                 return p;
               }});
  return k;
}

void ExpectSameProbe(const TProbe& a, const TProbe& b) {
  ASSERT_EQ(a.Coords.size(), b.Coords.size());
  for (size_t i = 0; i < a.Coords.size(); ++i) {
    EXPECT_EQ(a.Coords[i].X, b.Coords[i].X) << "coord " << i;
    EXPECT_EQ(a.Coords[i].Y, b.Coords[i].Y) << "coord " << i;
  }
  EXPECT_EQ(a.Sizes, b.Sizes);
  EXPECT_EQ(a.Headers, b.Headers);
}

// Selecting, moving and scaling entity 0 of one kind changes exactly that entity, in every
// coordinate it has, and keeps its counts, loop headers and tessellation stream.
TEST_F(Drawing2DTest, SelectedOperationsTouchExactlyTheSelectedEntity) {
  Services().TessellateArea2D = FanTessellator;
  const std::vector<TKind> kinds = Kinds();
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    D().ClearGeometry2D();
    g.Scene.Data2DLoaded = true;
    BuildSample(D());
    std::vector<std::vector<TProbe>> before(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
      for (int i = 0; i < kinds[k].Entities; ++i) before[k].push_back(kinds[k].Probe(D(), i));
    }
    kind.Select(D(), 0);
    EXPECT_EQ(D().CountSelected2D(), 1);
    EXPECT_TRUE(kind.IsSelected(D(), 0));
    EXPECT_FALSE(kind.IsSelected(D(), 1));

    D().MoveGeometry2D(true, 10.0f, -20.0f);
    for (size_t k = 0; k < kinds.size(); ++k) {
      for (int i = 0; i < kinds[k].Entities; ++i) {
        SCOPED_TRACE(kinds[k].Name + " " + std::to_string(i) + " after move");
        TProbe expected = before[k][i];
        if (&kinds[k] == &kind && i == 0) {
          for (TVector3& p : expected.Coords) p = {p.X + 10.0f, p.Y - 20.0f, p.Z};
        }
        ExpectSameProbe(kinds[k].Probe(D(), i), expected);
      }
    }

    D().MoveGeometry2D(true, -10.0f, 20.0f);
    D().ScaleGeometry2D(true, 2.0f);
    for (size_t k = 0; k < kinds.size(); ++k) {
      for (int i = 0; i < kinds[k].Entities; ++i) {
        SCOPED_TRACE(kinds[k].Name + " " + std::to_string(i) + " after scale");
        const TProbe got = kinds[k].Probe(D(), i);
        TProbe expected = before[k][i];
        if (&kinds[k] == &kind && i == 0) {
          for (TVector3& p : expected.Coords) p = {p.X * 2, p.Y * 2, p.Z};
          const size_t dashes = expected.Sizes.size() - (kind.Name == "spline" ? 1 : 0);
          for (size_t s = 0; s < dashes; ++s) expected.Sizes[s] *= 2;
          if (kind.Name == "text")
            expected.Sizes = {before[k][i].Sizes[0] * 2, before[k][i].Sizes[1],
                              before[k][i].Sizes[2]};
          ASSERT_EQ(got.Coords.size(), expected.Coords.size());
          for (size_t c = 0; c < got.Coords.size(); ++c) {
            EXPECT_NEAR(got.Coords[c].X, expected.Coords[c].X, 1e-4) << "coord " << c;
            EXPECT_NEAR(got.Coords[c].Y, expected.Coords[c].Y, 1e-4) << "coord " << c;
          }
          EXPECT_EQ(got.Sizes, expected.Sizes);
          EXPECT_EQ(got.Headers, expected.Headers);
        } else {
          // Unselected entities move back exactly; unselected splines re-evaluate identically.
          ExpectSameProbe(got, expected);
        }
      }
    }
    D().UnselectAll2D();
    EXPECT_EQ(D().CountSelected2D(), 0);
  }
}

// Deleting entity 0 of a kind leaves entity 1 in slot 0 with all of its own arrays.
TEST_F(Drawing2DTest, DeleteKeepsParallelListsAligned) {
  const std::vector<TKind> kinds = Kinds();
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    D().ClearGeometry2D();
    BuildSample(D());
    const TProbe second = kind.Probe(D(), 1);
    EXPECT_FALSE(kind.Delete(D(), kind.Entities));
    EXPECT_FALSE(kind.Delete(D(), -1));
    EXPECT_TRUE(kind.Delete(D(), 0));
    ExpectSameProbe(kind.Probe(D(), 0), second);
  }
  D().ClearGeometry2D();
  BuildSample(D());
  D().SetText2DString(1, "Second");
  D().DeleteText2D(0);
  std::string text;
  TVector3 at;
  int color, group, layer;
  float height, factor, rotation;
  uint8_t ha, va, selected;
  bool visible;
  ASSERT_TRUE(D().GetText2D(0, text, at, color, group, height, factor, rotation, ha, va, visible,
                            selected, layer));
  EXPECT_EQ(text, "Second");
  EXPECT_EQ(group, 6);
  EXPECT_FALSE(D().GetText2D(1, text, at, color, group, height, factor, rotation, ha, va, visible,
                             selected, layer));
}

TEST_F(Drawing2DTest, BadIndicesAreRefusedByEveryKind) {
  BuildSample(D());
  for (int bad : {-1, -1000, 4, 1 << 30}) {
    SCOPED_TRACE(bad);
    D().SetPolylineColor2D(bad, 9);
    D().SetSplineColor2D(bad, 9);
    D().SetArcColor2D(bad, 9);
    D().SetSolidColor2D(bad, 9);
    D().SetAreaColor2D(bad, 9);
    D().SetPointColor2D(bad, 9);
    D().SetTextColor2D(bad, 9);
    D().SetText2DString(bad, "x");
    EXPECT_EQ(D().GetPolylineColor2D(bad) + D().GetSplineColor2D(bad) + D().GetArcColor2D(bad) +
                  D().GetSolidColor2D(bad) + D().GetAreaColor2D(bad) + D().GetPointColor2D(bad) +
                  D().GetTextColor2D(bad),
              0);
    EXPECT_EQ(D().GetPolylineLayer2D(bad) + D().GetTextLayer2D(bad) + D().GetAreaLayer2D(bad), 0);
    EXPECT_EQ(D().SelectPolyline2D(bad) + D().SelectArc2D(bad) + D().SelectSolid2D(bad) +
                  D().SelectText2D(bad),
              0);
    D().SelectSpline2D(bad);
    D().SelectArea2D(bad);
    D().SelectPoint2D(bad);
    EXPECT_FALSE(D().IsPolylineSelected2D(bad) || D().IsSplineSelected2D(bad) ||
                 D().IsArcSelected2D(bad) || D().IsSolidSelected2D(bad) ||
                 D().IsAreaSelected2D(bad) || D().IsPointSelected2D(bad) ||
                 D().IsTextSelected2D(bad));
    TVector3 a, b, c, e;
    int n, dc, color, group, layer;
    const float* dashes;
    float width;
    bool visible;
    uint8_t selected;
    EXPECT_FALSE(
        D().GetArc2D(bad, a, b, c, e, dc, dashes, width, color, group, visible, selected, layer));
    const TVector3* items;
    uint8_t has_loops;
    EXPECT_FALSE(
        D().GetAreaGeometry2D(bad, n, items, has_loops, width, color, visible, selected, layer));
    EXPECT_FALSE(D().GetPoint2D(bad, a, color, visible, selected, layer));
  }
  EXPECT_EQ(D().CountSelected2D(), 0);
}

TEST_F(Drawing2DTest, SelectGroupAndUnselectAll) {
  BuildSample(D());
  D().SelectGroup2D(5);
  EXPECT_EQ(D().CountSelected2D(), 4);  // polyline, arc, solid and text of group 5
  EXPECT_TRUE(D().IsPolylineSelected2D(0));
  EXPECT_FALSE(D().IsPolylineSelected2D(1));
  EXPECT_EQ(D().SelectArc2D(1), 6);

  // Bits other than bit 0 are kept.
  D().Polylines[0].Selected |= 0x80;
  g.Scene.Data2DLoaded = false;
  D().UnselectAll2D();
  EXPECT_EQ(D().CountSelected2D(), 5);
  g.Scene.Data2DLoaded = true;
  D().UnselectAll2D();
  EXPECT_EQ(D().CountSelected2D(), 0);
  EXPECT_EQ(D().Polylines[0].Selected, 0x80);
}

TEST_F(Drawing2DTest, Bounds) {
  const float inf = 1e20f;
  struct Case {
    std::string name;
    std::function<void(TGeometry2D&)> build;
    TVector3 min, max;
  };
  const TVector3 vertical[2] = {P(3, 1), P(3, 4)};
  const TVector3 spline_controls[4] = {P(0, 0), P(1, 1), P(2, 1), P(3, 0)};
  g.Display.GlyphMetrics['A'].CellIncX = 0.5f;
  const std::vector<Case> cases = {
      {"empty", [](TGeometry2D&) {}, {inf, inf, inf}, {-inf, -inf, -inf}},
      {"one point",
       [](TGeometry2D& d) { d.AddPoint2D(P(2, 3), 0, ""); },
       {1.95f, 2.95f, 0},
       {2.05f, 3.05f, 0}},
      {"point beside a polyline is not measured",
       [&](TGeometry2D& d) {
         d.AddPoint2D(P(50, 50), 0, "");
         d.AddPolyline2D(2, vertical, 0, nullptr, 0, 0, 0, "", 0);
       },
       {3, 1, 0},
       {3, 4, 0}},
      {"unevaluated spline does not widen",
       [&](TGeometry2D& d) {
         d.AddSpline2D(4, spline_controls, 0, nullptr, 0, nullptr, 0, 0, "");
         d.AddPolyline2D(2, vertical, 0, nullptr, 0, 0, 0, "", 0);
       },
       {3, 1, 0},
       {3, 4, 0}},
      {"full circle is its rectangle",
       [](TGeometry2D& d) {
         d.AddArc2D(P(-2, 3), P(2, -3), P(2, 0), P(2, 0), 0, nullptr, 0, 0, 0, "");
       },
       {-2, -3, 0},
       {2, 3, 0}},
      // 10 to 160 degrees on the unit circle: the top (90) lies between sampled points at the
      // coarsest resolution, and the end point is the leftmost.
      {"arc top between samples",
       [](TGeometry2D& d) {
         const double a0 = 10 * std::numbers::pi / 180, a1 = 160 * std::numbers::pi / 180;
         d.AddArc2D(P(-1, 1), P(1, -1), P(std::cos(a0), std::sin(a0)),
                    P(std::cos(a1), std::sin(a1)), 0, nullptr, 0, 0, 0, "");
       },
       {static_cast<float>(std::cos(160 * std::numbers::pi / 180)),
        static_cast<float>(std::sin(10 * std::numbers::pi / 180)), 0},
       {static_cast<float>(std::cos(10 * std::numbers::pi / 180)), 1, 0}},
      {"arc across angle 0",
       [](TGeometry2D& d) {
         d.AddArc2D(P(-1, 1), P(1, -1), P(0.9f, -0.4f), P(0.9f, 0.4f), 0, nullptr, 0, 0, 0, "");
       },
       {0, 0, 0},
       {1, 0, 0}},  // X range only checked below
      {"text",
       [](TGeometry2D& d) { d.AddText2D("AA", P(0, 0), 0, 0, "", 1, 1, 0, 0, 0); },
       {0, -1.6f, 0},
       {1.6f, 0, 0}},
      {"text at 90 degrees",
       [](TGeometry2D& d) { d.AddText2D("AA", P(0, 0), 0, 0, "", 1, 1, 90, 0, 0); },
       {0, 0, 0},
       {1.6f, 1.6f, 0}},
      {"text with width factor 0 is as wide as drawn",
       [](TGeometry2D& d) { d.AddText2D("AA", P(0, 0), 0, 0, "", 1, 0, 0, 0, 0); },
       {0, -1.6f, 0},
       {1.6f, 0, 0}},
  };
  g.Settings.Setting2D_Resolution = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D().ClearGeometry2D();
    c.build(D());
    TVector3 min, max;
    D().GetBounds2D(min, max);
    if (c.name == "arc across angle 0") {
      EXPECT_NEAR(max.X, 1.0f, 1e-6);
      continue;
    }
    EXPECT_NEAR(min.X, c.min.X, 1e-5);
    EXPECT_NEAR(min.Y, c.min.Y, 1e-5);
    EXPECT_NEAR(max.X, c.max.X, 1e-5);
    EXPECT_NEAR(max.Y, c.max.Y, 1e-5);
  }
}

// Whatever resolution the view or a printout draws an arc at, its points lie inside the
// drawing's box, so fitting the view to the box never cuts an arc.
TEST_F(Drawing2DTest, BoundsHoldEveryDrawnArcPoint) {
  struct Arc {
    TVector3 p1, p2, p3, p4;
  };
  const std::vector<Arc> arcs = {
      {P(-1, 1), P(1, -1), P(0.98f, 0.17f), P(-0.94f, 0.34f)},
      {P(10, 25), P(30, 5), P(12, 20), P(29, 14)},
      {P(-5, 1), P(5, -1), P(-4, -0.6f), P(4, -0.6f)},
      {P(0, 0), P(7, -3), P(7, -1.5f), P(7, -1.5f)},
      {P(-1, 1), P(1, -1), P(-0.5f, -0.86f), P(-0.6f, -0.8f)},
  };
  for (int setting : {8, 13, 32, 99}) {
    g.Settings.Setting2D_Resolution = setting;
    for (size_t a = 0; a < arcs.size(); ++a) {
      D().ClearGeometry2D();
      const Arc& arc = arcs[a];
      D().AddArc2D(arc.p1, arc.p2, arc.p3, arc.p4, 0, nullptr, 0, 0, 0, "");
      TVector3 min, max;
      D().GetBounds2D(min, max);
      for (int drawn : {8, 9, 32, 72, 99, 1000}) {
        SCOPED_TRACE("setting " + std::to_string(setting) + " arc " + std::to_string(a) +
                     " drawn at " + std::to_string(drawn));
        std::vector<TVector3> pts;
        ArcToPoints(arc.p1, arc.p2, arc.p3, arc.p4, drawn, pts);
        for (const TVector3& p : pts) {
          EXPECT_GE(p.X, min.X);
          EXPECT_LE(p.X, max.X);
          EXPECT_GE(p.Y, min.Y);
          EXPECT_LE(p.Y, max.Y);
        }
      }
    }
  }
}

// A mirroring scale keeps stored boxes the right way round, so the drawing's box still holds
// the area.
TEST_F(Drawing2DTest, NegativeScaleKeepsAreaBoxes) {
  const auto loops = Loops({{P(1, 2), P(5, 2), P(5, 6)}});
  ASSERT_EQ(D().AddHatchArea2D(static_cast<int>(loops.size()), loops.data(), 0, 0, ""), 0);
  D().ScaleGeometry2D(false, -2.0f);
  EXPECT_EQ(D().Areas[0].BoxMin.X, -10.0f);
  EXPECT_EQ(D().Areas[0].BoxMax.X, -2.0f);
  TVector3 min, max;
  D().GetBounds2D(min, max);
  EXPECT_EQ(min.Y, -12.0f);
  EXPECT_EQ(max.Y, -4.0f);
}

TEST_F(Drawing2DTest, EvaluateSplinesSetsCountsAndBoxes) {
  const TVector3 controls[4] = {P(0, 0), P(1, 2), P(3, 2), P(4, 0)};
  const TVector3 wide_knots[8] = {{0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
                                  {1e8f, 0, 0}, {1e8f, 0, 0}, {1e8f, 0, 0}, {1e8f, 0, 0}};
  D().AddSpline2D(4, controls, 8, wide_knots, 0, nullptr, 0, 0, "");
  D().AddSpline2D(4, controls, 0, nullptr, 0, nullptr, 0, 0, "");
  D().EvaluateSplines2D(1000);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    int n, dc, color;
    const TVector3* pts;
    const float* dashes;
    float width;
    bool visible;
    uint8_t selected;
    ASSERT_TRUE(D().GetSplineGeometry2D(i, n, pts, dc, dashes, width, color, visible, selected));
    EXPECT_GT(n, 2);
    EXPECT_LE(n, kMaxSplinePointsPerSpan + 2);
    EXPECT_EQ(D().Splines[i].BoxMin.X, 0.0f);
    EXPECT_EQ(D().Splines[i].BoxMax.X, 4.0f);
    EXPECT_EQ(D().Splines[i].BoxMin.Y, 0.0f);
    EXPECT_GT(D().Splines[i].BoxMax.Y, 1.0f);
  }
}

TEST_F(Drawing2DTest, ClearAndColours) {
  BuildSample(D());
  EXPECT_EQ(g.Load.ImportColors.size(), 1u);
  MoveImportColorsToColors2D();
  ASSERT_EQ(g.Scene.Colors2D.size(), 2u);
  EXPECT_EQ(g.Scene.Colors2D[D().GetTextColor2D(0)].Red, 1.0f);
  EXPECT_EQ(g.Scene.Colors2D[1].UseCount, 0);  // pen width not set
  EXPECT_TRUE(g.Load.ImportColors.empty());

  EXPECT_TRUE(D().ClearGeometry2D());
  EXPECT_FALSE(g.Scene.Data2DLoaded);
  EXPECT_EQ(D().GetPolylineCount2D() + D().GetSplineCount2D() + D().GetArcCount2D() +
                D().GetSolidCount2D() + D().GetAreaCount2D() + D().GetPointCount2D() +
                D().GetTextCount2D(),
            0);
  EXPECT_TRUE(D().TextStrings.empty() && D().AreaLoops.empty() && D().SplineKnots.empty());
  g.Scene.Data2DLoaded = true;
  FreeDrawing2D();
  EXPECT_EQ(g.Scene.Drawing2D, nullptr);
  EXPECT_FALSE(g.Scene.Data2DLoaded);
}

}  // namespace
}  // namespace vx
