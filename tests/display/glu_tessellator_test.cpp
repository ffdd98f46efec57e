/*
 * Checks how polygons, section contours and the loops of 2D hatch areas are turned into triangles.
 * Faces give indices into their own corners, section caps give points stored in the shell, and
 * hatch areas give a stream of primitives and point numbers stored in the drawing. The tests
 * mostly compare areas and index ranges rather than exact triangles, since a face can be split in
 * more than one right way. GLU has to be loaded first, which the base fixture does, but no GL
 * context is needed.
 */
#include "display/glu_tessellator.h"

#include "display/camera.h"
#include "display/gl_library.h"
#include "model/drawing2d.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace vx {
namespace {

// Base for the tests that call GLU. A fatal failure in SetUp keeps the test body from running, so
// no test goes through unbound pointers.
class Tessellator : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ASSERT_TRUE(EnsureOpenGLLoaded()) << OpenGLLoadError();
  }
};

// Signed area of triangle (a, b, c) of a face lying in the plane z = const, seen from +z.
double SignedArea(const std::vector<float>& c, int a, int b, int d) {
  // Corner i has its x and y at 3 * i and 3 * i + 1; z is ignored. For (0,0), (1,0), (0,1) the
  // result is 0.5 * (1 * 1 - 0 * 0) = 0.5, and swapping two corners makes it -0.5.
  const double ax = c[3 * a], ay = c[3 * a + 1];
  const double bx = c[3 * b], by = c[3 * b + 1];
  const double dx = c[3 * d], dy = c[3 * d + 1];
  return 0.5 * ((bx - ax) * (dy - ay) - (dx - ax) * (by - ay));
}

TEST_F(Tessellator, FacesBecomeTrianglesOfTheirCornersWithTheirTurningSense) {
  // A simple polygon of n corners splits into n - 2 triangles: 4 for the hexagon and 4 for the L
  // with its six corners. The hexagon is two trapezoids, 2 * (4 + 2) / 2 * 1.7 = 10.2. The stray
  // float makes 13 numbers, which are still 4 corners.
  struct Row {
    const char* name;
    std::vector<float> coords;
    size_t triangles;
    double area;  // signed: negative for a face given clockwise
  } rows[] = {
      {"triangle", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, 0.5},
      {"square", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, 2, 4},
      {"clockwise square", {0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0}, 2, -4},
      {"convex hexagon",
       {2, 0, 0, 1, 1.7f, 0, -1, 1.7f, 0, -2, 0, 0, -1, -1.7f, 0, 1, -1.7f, 0},
       4,
       10.2},
      // An L of three unit squares: concave at (1, 1).
      {"concave L", {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0}, 4, 3},
      // Trailing coordinates that make no whole corner are dropped.
      {"square with a stray float", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 7}, 2, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Old content that must be replaced, not appended to; 99 would also fail the range check
    // below.
    std::vector<int32_t> indices{99, 99};
    ASSERT_TRUE(TessellatePolygon(r.coords, indices));
    ASSERT_EQ(indices.size(), 3 * r.triangles);
    const int corners = static_cast<int>(r.coords.size() / 3);
    double total = 0;
    for (size_t t = 0; t < indices.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(indices[t + k], 0);
        ASSERT_LT(indices[t + k], corners);
      }
      const double a = SignedArea(r.coords, indices[t], indices[t + 1], indices[t + 2]);
      // The product is positive when both turn the same way. It also rejects triangles without
      // area.
      EXPECT_GT(a * r.area, 0) << "triangle " << t / 3 << " turns the other way";
      total += a;
    }
    // With all the signs equal, overlapping triangles would make the sum too large and gaps would
    // make it too small.
    EXPECT_NEAR(total, r.area, 1e-4);
  }
}

TEST_F(Tessellator, FaceInAnyPlaneAndTheProgramWideList) {
  // A quad in the plane x = 3, as a reader hands it over.
  const std::vector<float> coords = {3, 0, 0, 3, 1, 0, 3, 1, 1, 3, 0, 1};
  // This overload writes to g.Display.TessIndices. Seen along z the quad is just a line, so the
  // tessellation cannot simply drop the z coordinate.
  ASSERT_TRUE(TessellatePolygon(coords));
  // Two triangles make six indices, and the set shows that together they use all four corners.
  ASSERT_EQ(g.Display.TessIndices.size(), 6u);
  std::set<int32_t> used(g.Display.TessIndices.begin(), g.Display.TessIndices.end());
  EXPECT_EQ(used, (std::set<int32_t>{0, 1, 2, 3}));
}

TEST_F(Tessellator, BadFacesGiveNoTrianglesAndNoCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    std::vector<float> coords;
  } rows[] = {
      {"empty", {}},
      {"two corners", {0, 0, 0, 1, 0, 0}},
      {"two corners and a half", {0, 0, 0, 1, 0, 0, 1, 1}},
      {"NaN coordinate", {0, 0, 0, 1, nan, 0, 0, 1, 0}},
      {"infinite coordinate", {0, 0, 0, inf, 0, 0, 0, 1, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Filled beforehand, so a refused face must also empty the list: a caller that ignores the
    // result then draws nothing stale.
    std::vector<int32_t> indices{1, 2, 3};
    EXPECT_FALSE(TessellatePolygon(r.coords, indices));
    EXPECT_TRUE(indices.empty());
  }
  // All corners on one line: nothing to fill, but no index may leave the face.
  std::vector<int32_t> indices;
  TessellatePolygon(std::vector<float>{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, indices);
  for (int32_t v : indices) EXPECT_LT(v, 4);
}

TEST_F(Tessellator, SelfCrossingFaceStillGivesTrianglesOfItsCorners) {
  // A bow tie: edges 1-2 and 3-0 cross at (1, 1). Without a combine step the tessellator drops
  // such a face silently and the face would vanish from the model.
  const std::vector<float> coords = {0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0};
  // The crossing point (1, 1) is not one of the corners, and an index list has no way to add a
  // point. The indices must therefore stay within 0 to 3 even where the tessellator needs a new
  // vertex.
  std::vector<int32_t> indices;
  ASSERT_TRUE(TessellatePolygon(coords, indices));
  EXPECT_EQ(indices.size() % 3, 0u);
  for (int32_t v : indices) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 4);
  }
}

TEST(TriangleAssembler, StripsAndFansKeepOneTurningSense) {
  // A strip of five vertices gives three triangles, the middle one written in reverse order; a fan
  // repeats its first vertex in each triangle. In the last row 7 and 8 are dropped because the
  // next Begin starts afresh.
  struct Row {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> primitives;
    std::vector<int32_t> expected;
  } rows[] = {
      {"triangles", {{GL_TRIANGLES, {0, 1, 2, 3, 4, 5}}}, {0, 1, 2, 3, 4, 5}},
      // GL's strip order is (0 1 2) (2 1 3) (2 3 4): (3 2 1) is (2 1 3) turned round.
      {"strip", {{GL_TRIANGLE_STRIP, {0, 1, 2, 3, 4}}}, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
      {"fan", {{GL_TRIANGLE_FAN, {0, 1, 2, 3, 4}}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"other primitives are ignored", {{GL_LINE_LOOP, {0, 1, 2, 3}}}, {}},
      {"a new primitive drops the unfinished triangle",
       {{GL_TRIANGLES, {7, 8}}, {GL_TRIANGLE_FAN, {5, 6, 9}}},
       {5, 6, 9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int32_t> out;
    TTriangleAssembler a;
    a.Out = &out;
    // There is no closing call: a triangle must be in the output as soon as its third vertex
    // arrives.
    for (const auto& [primitive, vertices] : r.primitives) {
      a.Begin(primitive);
      for (int32_t v : vertices) a.Vertex(v);
    }
    EXPECT_EQ(out, r.expected);
  }
}

// ---- Section caps ----------------------------------------------------------------------------

struct TContour {
  // Written to the chain as the flag after the count. Open contours are left out of the cap.
  bool closed;
  std::vector<TVector3> points;
};

// A chain as the section cut writes it: count, flag, points, ..., and a count of 0 at the end.
// `declared_extra` overstates the first count to imitate a chain that ends early.
TSectionContourNode* BuildChain(const std::vector<TContour>& contours, bool terminate = true,
                                int declared_extra = 0) {
  // link is the place where the next node's address goes: first head, then the Next field of the
  // last node. The first node thus needs no special case.
  TSectionContourNode* head = nullptr;
  TSectionContourNode** link = &head;
  auto append = [&](int32_t value, TVector3 p) {
    // The nodes come from the program's pool, so the tests do not delete them one by one.
    TSectionContourNode* n = gPools.SectionContours.Alloc();
    *n = TSectionContourNode{value, p.X, p.Y, p.Z, nullptr};
    *link = n;
    link = &n->Next;
  };
  for (size_t i = 0; i < contours.size(); ++i) {
    const TContour& c = contours[i];
    // One closed square becomes seven nodes: 4, 1, four points and the final 0. Point nodes carry
    // the value 0 as well, so a reader has to go by the count and cannot search for the 0 that
    // ends the chain.
    append(static_cast<int32_t>(c.points.size()) + (i == 0 ? declared_extra : 0), {});
    append(c.closed ? 1 : 0, {});
    for (const TVector3& p : c.points) append(0, p);
  }
  if (terminate) append(0, {});
  return head;
}

// Corners run counter-clockwise seen from +z, starting at the lower left.
std::vector<TVector3> Square(float x0, float y0, float size, float z = 0) {
  return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
}

// Half the length of the cross product is the area in any plane, so tilted caps work too. It has
// no sign, hence overlapping triangles add up instead of cancelling.
double CapArea(const TShell& s) {
  double area = 0;
  for (size_t i = 0; i + 2 < s.SectionCap.size(); i += 3) {
    TVector3 e1 = s.SectionCap[i + 1] - s.SectionCap[i];
    TVector3 e2 = s.SectionCap[i + 2] - s.SectionCap[i];
    TVector3 n;
    VectorCross(e1, e2, n);
    area += 0.5 * VectorLength(n);
  }
  return area;
}

class SectionCaps : public Tessellator {
 protected:
  void SetUp() override {
    // The base must run first: it resets the program state that the next lines fill.
    Tessellator::SetUp();
    g.Scene.FileCount = 1;
    // Files and shells are numbered from 1, so each list has one entry more than its count and
    // entry 0 goes unused.
    g.Scene.Files.resize(2);
    g.Scene.Files[1].ShellCount = 2;
    g.Scene.Files[1].Shells.resize(3);
  }
  TShell& Shell(int s) { return g.Scene.Files[1].Shells[s]; }
};

TEST_F(SectionCaps, ClosedContoursAreFilledByTheOddRule) {
  // The hole gives 16 - 4 = 12. The overlapping squares share 1 unit, which counts for neither: 4
  // + 4 - 2 * 1 = 6, with new points at (2, 1) and (1, 2). The tilted square is 2 wide and sqrt(8)
  // long, so 4 * sqrt(2).
  struct Row {
    const char* name;
    std::vector<TContour> contours;
    double area;
    bool crossing;  // the cap needs points where contours cross
  } rows[] = {
      {"one square", {{true, Square(0, 0, 2)}}, 4, false},
      {"square with a hole", {{true, Square(0, 0, 4)}, {true, Square(1, 1, 2)}}, 12, false},
      {"two overlapping squares leave the overlap open",
       {{true, Square(0, 0, 2)}, {true, Square(1, 1, 2)}},
       6,
       true},
      {"an open contour takes no part",
       {{false, Square(10, 10, 5)}, {true, Square(0, 0, 1)}},
       1,
       false},
      {"a square in a tilted plane",
       {{true, {{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 2}}}},
       4 * std::sqrt(2.0),
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // All rows reuse the same shell, so the cap of the row before is cleared first.
    TShell& s = Shell(1);
    s.SectionContours = BuildChain(r.contours);
    s.SectionCap.clear();
    s.SectionCapCount = 0;
    ASSERT_TRUE(TessellateContours(1, 1));
    ASSERT_FALSE(s.SectionCap.empty());
    EXPECT_EQ(s.SectionCap.size() % 3, 0u);
    // The count is in points, three per triangle, not in triangles.
    EXPECT_EQ(s.SectionCapCount, static_cast<int32_t>(s.SectionCap.size()));
    EXPECT_NEAR(CapArea(s), r.area, 1e-4);
    std::set<std::tuple<float, float, float>> inputs;
    for (const TContour& c : r.contours)
      for (const TVector3& p : c.points) inputs.insert({p.X, p.Y, p.Z});
    bool made_points = false;
    // An exact float comparison: the corners given must come out unchanged, so that anything else
    // counts as a made point.
    for (const TVector3& p : s.SectionCap) made_points |= !inputs.count({p.X, p.Y, p.Z});
    EXPECT_EQ(made_points, r.crossing);
    // The chain is left as it was: a second run gives the same cap.
    std::vector<TVector3> first = s.SectionCap;
    ASSERT_TRUE(TessellateContours(1, 1));
    ASSERT_EQ(s.SectionCap.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(PointsEqual(s.SectionCap[i], first[i]));
  }
}

TEST_F(SectionCaps, ChainsWithoutAFilledContourKeepTheOldCap) {
  // The contour of two points is closed but encloses nothing. The last chain announces 2 + 2 = 4
  // points and stops after two.
  struct Row {
    const char* name;
    TSectionContourNode* chain;
  } rows[] = {
      {"no chain", nullptr},
      {"first count is 0", BuildChain({})},
      {"only an open contour", BuildChain({{false, Square(0, 0, 1)}})},
      {"a closed contour of two points", BuildChain({{true, {{0, 0, 0}, {1, 1, 0}}}})},
      // Count 4 announced, two points present, no end node: read as far as it goes.
      {"chain ends early", BuildChain({{true, {{0, 0, 0}, {1, 0, 0}}}}, false, 2)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TShell& s = Shell(2);
    s.SectionContours = r.chain;
    // One point and a count of 42 do not belong together, so any write to either of them would
    // show. The call still reports success.
    s.SectionCap = {{7, 7, 7}};
    s.SectionCapCount = 42;
    ASSERT_TRUE(TessellateContours(1, 2));
    EXPECT_EQ(s.SectionCapCount, 42);
    ASSERT_EQ(s.SectionCap.size(), 1u);
  }
}

TEST_F(SectionCaps, FileAndShellChooseTheShells) {
  Shell(1).SectionContours = BuildChain({{true, Square(0, 0, 1)}});
  Shell(2).SectionContours = BuildChain({{true, Square(0, 0, 3)}});
  // File 1, shell 2: shell 1 has a chain as well but must stay untouched.
  ASSERT_TRUE(TessellateContours(1, 2));
  EXPECT_TRUE(Shell(1).SectionCap.empty());
  EXPECT_NEAR(CapArea(Shell(2)), 9, 1e-4);
  // Emptied so that the area of 9 below has to come from the next call.
  Shell(2).SectionCap.clear();
  // Zero stands for all, for the file as well as for the shell.
  ASSERT_TRUE(TessellateContours(0, 0));
  EXPECT_NEAR(CapArea(Shell(1)), 1, 1e-4);
  EXPECT_NEAR(CapArea(Shell(2)), 9, 1e-4);
  // A file that does not exist is no error.
  EXPECT_TRUE(TessellateContours(5, 0));
}

// ---- Filled areas of a 2D drawing -------------------------------------------------------------

class AreaTessellation : public Tessellator {
 protected:
  // Each loop is a header item holding its size, followed by its points. Headers count when points
  // are numbered: with two squares the points are items 1 to 4 and 6 to 9.
  static std::vector<TVector3> Loops(const std::vector<std::vector<TVector3>>& loops) {
    std::vector<TVector3> items;
    for (const auto& loop : loops) {
      items.push_back(MakeLoopHeader(static_cast<int32_t>(loop.size())));
      items.insert(items.end(), loop.begin(), loop.end());
    }
    return items;
  }
  static std::vector<TVector3> Square(float x0, float y0, float size) {
    return {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
  }
  // The area the stored stream covers, from its primitives, and the number of triangles.
  static double StreamArea(const TGeometry2D& d, int area, int& triangles) {
    // In the stream a 0 announces a primitive type and other numbers name items: 0, GL_TRIANGLES,
    // 1, 2, 3 is one triangle. Zero is free for this because item 0 is the header of the first
    // loop and so cannot be a corner.
    int count = 0, n = 0;
    const int32_t* stream = d.GetAreaLoopSizes2D(area, count);
    const TVector3* items = nullptr;
    uint8_t has_loops = 0, selected = 0;
    float width = 0;
    int colour = 0, layer = 0;
    bool visible = false;
    d.GetAreaGeometry2D(area, n, items, has_loops, width, colour, visible, selected, layer);
    std::vector<int32_t> corners;
    TTriangleAssembler assembler;
    assembler.Out = &corners;
    for (int p = 0; p < count; ++p) {
      if (stream[p] == 0 && p + 1 < count) {
        // The increment steps over the type, so the loop does not take it for a corner.
        assembler.Begin(static_cast<uint32_t>(stream[++p]));
      } else {
        assembler.Vertex(stream[p]);
      }
    }
    triangles = static_cast<int>(corners.size() / 3);
    double sum = 0;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
      const TVector3 &a = items[corners[t]], &b = items[corners[t + 1]], &c = items[corners[t + 2]];
      // Taken without sign, so triangles turning either way add to the sum.
      sum += std::fabs(0.5 * ((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)));
    }
    return sum;
  }
};

TEST_F(AreaTessellation, LoopsBecomeAStreamOfTheirPointsThatFillsTheArea) {
  // The hole takes 1 from 16, and the separate squares give 4 + 1 = 5.
  struct Row {
    const char* name;
    std::vector<std::vector<TVector3>> loops;
    double area;
  } rows[] = {
      {"one square", {Square(0, 0, 4)}, 16},
      {"a square with a hole", {Square(0, 0, 4), Square(1, 1, 1)}, 15},
      {"two squares apart", {Square(0, 0, 2), Square(5, 0, 1)}, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TGeometry2D d;
    const std::vector<TVector3> items = Loops(r.loops);
    ASSERT_EQ(d.AddHatchArea2D(static_cast<int>(items.size()), items.data(), 0, 0, ""), 0);
    EXPECT_TRUE(TessellateAreaLoops2D(d, 0));
    int triangles = 0;
    EXPECT_NEAR(StreamArea(d, 0, triangles), r.area, 1e-5);
    EXPECT_GE(triangles, 2);
  }
  // An area from an outline has no loops to fill.
  TGeometry2D d;
  const std::vector<TVector3> outline = Square(0, 0, 1);
  d.AddPolygonArea2D(4, outline.data(), 0, 0, "");
  ASSERT_EQ(d.GetAreaCount2D(), 1);
  // Refused, and the query below returns no stream for this area.
  EXPECT_FALSE(TessellateAreaLoops2D(d, 0));
  int count = -1;
  EXPECT_EQ(d.GetAreaLoopSizes2D(0, count), nullptr);
}

// Crossing loops make points the stream cannot name: it names the crossing loop points
// instead, so the stream is still one the drawing accepts.
TEST_F(AreaTessellation, CrossingLoopsStillGiveAStreamOfLoopPoints) {
  TGeometry2D d;
  // The outlines cross at (2, 1) and (1, 2), which are not items. The area is not compared here,
  // because putting loop points in their place changes the shape.
  const std::vector<TVector3> items = Loops({Square(0, 0, 2), Square(1, 1, 2)});
  ASSERT_EQ(d.AddHatchArea2D(static_cast<int>(items.size()), items.data(), 0, 0, ""), 0);
  EXPECT_TRUE(TessellateAreaLoops2D(d, 0));
  int count = 0;
  EXPECT_NE(d.GetAreaLoopSizes2D(0, count), nullptr);
  // The shortest stream with a triangle in it: marker, type and three points.
  EXPECT_GE(count, 5);
}

// The drawing asks the display's service when a hatch area is added.
TEST_F(AreaTessellation, TheDisplayServiceTessellatesNewAreas) {
  // Binds the real display services. The test does not call the tessellation itself, so the area
  // of 9 must come from adding the hatch area.
  InitDisplayServices();
  TGeometry2D d;
  const std::vector<TVector3> items = Loops({Square(0, 0, 3)});
  ASSERT_EQ(d.AddHatchArea2D(static_cast<int>(items.size()), items.data(), 0, 0, ""), 0);
  int triangles = 0;
  EXPECT_NEAR(StreamArea(d, 0, triangles), 9, 1e-5);
  // Puts the doubles back for the tests that follow in this process.
  test::BindServiceDoubles();
}

}  // namespace
}  // namespace vx
