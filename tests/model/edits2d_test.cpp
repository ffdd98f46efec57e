#include "model/edits2d.h"

#include "model/drawing2d.h"
#include "model/globals.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vx {
namespace {

TVector3 P(float x, float y) { return {x, y, 0}; }

class Edits2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
    g.Scene.Data2DLoaded = true;
    g.Scene.Drawing2D->AddLayer2D("0", 1);
    g.Scene.Drawing2D->AddLayer2D("walls", 1);
  }
  void TearDown() override {
    test::BindServiceDoubles();
    ResetProgramState();
  }
  TGeometry2D& D() { return *g.Scene.Drawing2D; }
  // Table entries 1..n with red = 0.1 k for entry k.
  static void Table(int n) {
    g.Scene.Colors2D.assign(1, TSceneMaterial());
    for (int k = 1; k <= n; ++k) {
      TSceneMaterial m;
      m.Red = 0.1f * static_cast<float>(k);
      g.Scene.Colors2D.push_back(m);
    }
  }
  // One point entity per colour number.
  void PointsOf(const std::vector<int>& colours) {
    for (int c : colours) {
      const int n = D().AddPoint2D(P(0, 0), 0, "0");
      D().SetPointColor2D(n - 1, c);
    }
  }
  std::vector<int> Colours() const {
    std::vector<int> c;
    for (const auto& p : g.Scene.Drawing2D->Points) c.push_back(p.Color);
    return c;
  }
  static std::vector<float> Reds() {
    std::vector<float> r;
    for (size_t i = 1; i < g.Scene.Colors2D.size(); ++i) r.push_back(g.Scene.Colors2D[i].Red);
    return r;
  }
};

struct TCompactCase {
  const char* Name;
  int TableSize;
  std::vector<int> Colours, WantColours;
  std::vector<float> WantReds;
};

class CompactPalette : public Edits2DTest, public ::testing::WithParamInterface<TCompactCase> {};

TEST_P(CompactPalette, DropsUnusedEntriesAndRenumbers) {
  const TCompactCase& c = GetParam();
  Table(c.TableSize);
  PointsOf(c.Colours);
  CompactPalette2D();
  EXPECT_EQ(Colours(), c.WantColours) << c.Name;
  const std::vector<float> reds = Reds();
  ASSERT_EQ(reds.size(), c.WantReds.size()) << c.Name;
  for (size_t i = 0; i < reds.size(); ++i) EXPECT_FLOAT_EQ(reds[i], c.WantReds[i]) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CompactPalette,
    ::testing::Values(TCompactCase{"all used", 3, {1, 2, 3}, {1, 2, 3}, {0.1f, 0.2f, 0.3f}},
                      TCompactCase{"first unused", 3, {2, 3}, {1, 2}, {0.2f, 0.3f}},
                      TCompactCase{"middle unused", 4, {1, 4, 1}, {1, 2, 1}, {0.1f, 0.4f}},
                      TCompactCase{"last unused", 3, {1, 2}, {1, 2}, {0.1f, 0.2f}},
                      TCompactCase{"none used", 3, {}, {}, {}},
                      // Colour 0 and a number past the table's end name no entry: kept as they are,
                      // and never read outside the table.
                      TCompactCase{"colour 0 and past the end", 3, {0, 3, 9}, {0, 1, 9}, {0.3f}}),
    [](const auto& row) {
      std::string n = row.param.Name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(Edits2DTest, RecolourReusesAnEqualEntryAndDropsTheOrphan) {
  Table(2);
  PointsOf({1, 2});
  D().SelectPoint2D(1);
  // Entry 1's colour: colour 2 is left unused and disappears.
  RecolorSelected2D(Colour2DNumber(0.1f, 0, 0));
  EXPECT_EQ(Colours(), (std::vector<int>{1, 1}));
  EXPECT_EQ(Reds().size(), 1u);
  EXPECT_EQ(D().CountSelected2D(), 0) << "the selection is cleared";
  // A new colour grows the table.
  D().SelectPoint2D(0);
  RecolorSelected2D(Colour2DNumber(0, 1, 0));
  EXPECT_EQ(Colours(), (std::vector<int>{2, 1}));
  EXPECT_EQ(g.Scene.Colors2D[2].Green, 1.0f);
}

TEST_F(Edits2DTest, RecolourLayerChangesOnlyItsEntities) {
  Table(1);
  D().AddPoint2D(P(0, 0), 0, "0");
  D().AddPoint2D(P(1, 0), 0, "walls");
  D().SetPointColor2D(0, 1);
  D().SetPointColor2D(1, 1);
  RecolorLayer2D(1, Colour2DNumber(0, 0, 1));
  EXPECT_EQ(Colours(), (std::vector<int>{1, 2}));
  // A layer without entities only compacts the table.
  const int unused = Colour2DNumber(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(unused, 3);
  RecolorLayer2D(7, unused);
  EXPECT_EQ(g.Scene.Colors2D.size(), 3u);
}

TEST_F(Edits2DTest, DeletingTheLastEntityDropsTheDrawing) {
  Table(1);
  const TVector3 square[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  D().AddPolygonArea2D(4, square, 0, 0, "0");
  D().AddPolyline2D(4, square, 0, nullptr, 0, 0, 0, "0", 0);
  D().SelectPolyline2D(0);
  g.Display.StandardViewStore[1].Valid = 1;
  EXPECT_FALSE(DeleteSelected2DEntities()) << "a drawing that still holds an area is kept";
  ASSERT_TRUE(g.Scene.Drawing2D);
  EXPECT_EQ(D().GetPolylineCount2D(), 0);
  EXPECT_EQ(D().GetAreaCount2D(), 1);
  D().SelectArea2D(0);
  EXPECT_TRUE(DeleteSelected2DEntities());
  EXPECT_FALSE(g.Scene.Drawing2D);
  EXPECT_FALSE(g.Scene.Data2DLoaded);
  EXPECT_EQ(g.Display.StandardViewStore[1].Valid, 0);
}

TEST_F(Edits2DTest, DeleteWalksEveryKindAndKeepsTheUnselected) {
  PointsOf({0, 0, 0, 0});
  D().SelectPoint2D(1);
  D().SelectPoint2D(2);
  D().Points[3].Position = P(3, 3);
  EXPECT_FALSE(DeleteSelected2DEntities());
  ASSERT_EQ(D().GetPointCount2D(), 2);
  EXPECT_EQ(D().Points[1].Position.X, 3) << "two neighbours in a row are both deleted";
}

}  // namespace
}  // namespace vx
