// Which annotation lies under the mouse: labels (strict borders, the later one wins), background
// pictures and texts (borders included), end points within their tolerance, and note arrows.
#include "display/annotation_hits.h"

#include "display/picture_textures.h"
#include "display/projection.h"
#include "display/screen_labels.h"
#include "model/globals.h"
#include "pick_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vx::test {
namespace {

class AnnotationHits : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUpTopView();
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
  }
  void TearDown() override {
    for (auto& a : g.Scene.Annotations)
      if (a) a->Texture = nullptr;
    ResetProgramState();
  }
  static TAnnotation& Add(uint8_t kind, const TVector3& p1, const TVector3& p2 = {}) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kind;
    a->File1 = a->File2 = a->Shell1 = a->Shell2 = -1;
    a->P1 = p1;
    a->P2 = p2;
    a->Dir1 = {1, 0, 0};
    a->Text = "Label";
    g.Scene.Annotations.push_back(std::move(a));
    return *g.Scene.Annotations.back();
  }
};

TEST_F(AnnotationHits, TheLaterOfTwoOverlappingLabelsWins) {
  Add(kAnnotationPoint, {0, 0, 0});
  Add(kAnnotationPoint, {0.2f, 0, 0});
  const TMouse m = MouseAt(0.5f, 0);
  EXPECT_EQ(HitTestAnnotationLabel(m.X, m.Y), 1);
  EXPECT_EQ(g.Scene.Annotations[0]->Visible, 1);
}

TEST_F(AnnotationHits, ALabelsBorderIsNotHit) {
  Add(kAnnotationPoint, {0, 0, 0});
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 w;
  ASSERT_TRUE(ProjectToWindow(m, 0, 0, 0, w));
  int width = 0, height = 0;
  TextLabelSize("Label", 14, width, height);
  const int left = static_cast<int>(std::lround(w.X));
  const int top = m.Viewport.Height - static_cast<int>(std::lround(w.Y)) - height / 2;
  EXPECT_EQ(HitTestAnnotationLabel(left, top + 3), -1);
  EXPECT_EQ(HitTestAnnotationLabel(left + 1, top + 3), 0);
  EXPECT_EQ(HitTestAnnotationLabel(left + width - 1, top + 3), 0);
  EXPECT_EQ(HitTestAnnotationLabel(left + width, top + 3), -1);
  EXPECT_EQ(HitTestAnnotationLabel(left + 3, top), -1);
  // A hidden annotation is not hit: another tool is open.
  g.Display.CurrentRenderState.ToolMode = kToolPainter;
  EXPECT_EQ(HitTestAnnotationLabel(left + 1, top + 3), -1);
}

TEST_F(AnnotationHits, BackgroundItemsIncludeTheirBorders) {
  EXPECT_EQ(HitTestPictureNote(50, 50), -1) << "no background item at all";
  TTextureTiles tiles;
  TAnnotation& pic = Add(kAnnotationPicture, {10, 20, 0}, {100, 50, 0});
  pic.LeaderLength = 100;
  EXPECT_EQ(HitTestPictureNote(50, 40), -1) << "a picture without a texture is not hit";
  pic.Texture = &tiles;
  EXPECT_EQ(HitTestPictureNote(10, 20), 0);
  EXPECT_EQ(HitTestPictureNote(110, 70), 0);
  EXPECT_EQ(HitTestPictureNote(9, 20), -1);
  EXPECT_EQ(HitTestPictureNote(111, 70), -1);
  EXPECT_EQ(HitTestPictureNote(50, 71), -1);
  pic.LeaderLength = 50;  // half size: 50 x 25 from the corner
  EXPECT_EQ(HitTestPictureNote(60, 45), 0);
  EXPECT_EQ(HitTestPictureNote(61, 45), -1);
  // A background text's label lies one label height below its position.
  TAnnotation& text = Add(kAnnotationBackgroundText, {100, 100, 0});
  text.TextSize = 14;
  int w = 0, h = 0;
  TextLabelSize("Label", 14, w, h);
  EXPECT_EQ(HitTestPictureNote(100, 100 + h), 1);
  EXPECT_EQ(HitTestPictureNote(100 + w, 100 + 2 * h), 1);
  EXPECT_EQ(HitTestPictureNote(100, 100 + h - 1), -1);
}

TEST_F(AnnotationHits, EndPointsWithinTheirToleranceAndNotesByTheirArrow) {
  TAnnotation& d = Add(kAnnotationDistance, {0, 0, 0}, {5, 0, 0});
  d.Flags = 1 | 2 | 4;
  int which = 0;
  bool movable = false;
  TMouse m = MouseAt(0.5f, 0.3f);  // 0.58 units = 5.8 pixels from the first end
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), 0);
  EXPECT_EQ(which, 1);
  EXPECT_TRUE(movable);
  m = MouseAt(4.6f, 0);
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), 0);
  EXPECT_EQ(which, 2);
  m = MouseAt(2.5f, 2);
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), -1);
  // An end fixed to a point pick is never offered.
  d.Flags |= 8;
  m = MouseAt(4.6f, 0);
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), -1);
  // Near the left edge the tolerance is measured to the right.
  d.Flags = 1;
  d.P1 = {-9.6f, 0, 0};
  m = MouseAt(-9.6f, 0.5f);
  ASSERT_LT(m.X, 12);
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), 0);
}

TEST_F(AnnotationHits, ANoteIsHitOnItsArrowCone) {
  SetUpTopView(400, 400, 0.01f);
  TAnnotation& n = Add(kAnnotationNote, {0, 0, 0});
  n.Dir1 = {1, 0, 0};
  int which = 0;
  bool movable = false;
  // The cone is 0.035 of the half height long (0.07 here) and lies along its direction.
  TMouse m = MouseAt(0.035f, 0, 0.01f);
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), 0);
  EXPECT_EQ(which, 1);
  EXPECT_TRUE(movable);
  m = MouseAt(-0.035f, 0, 0.01f);
  EXPECT_EQ(HitTestAnnotationLeader(m.X, m.Y, which, movable), -1);
}

}  // namespace
}  // namespace vx::test
