// The annotations as the frame shows them: a label is hit where its pixels are drawn, and the
// labels of an off-screen frame follow the frame's height.
#include "display/annotation_drawing.h"
#include "display/annotation_hits.h"
#include "display/screen_labels.h"
#include "drawing_fixture.h"
#include "model/globals.h"

#include <memory>

namespace vx::test {
namespace {

class AnnotationDrawing : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    PrepareScene();
    BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
    FinishMeshes();
    FitCamera();
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
  }
  static TAnnotation& Add(uint8_t kind, const TVector3& p1, const std::string& text) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kind;
    a->File1 = a->File2 = 1;
    a->Shell1 = a->Shell2 = 0;
    a->P1 = p1;
    a->Dir1 = {0, 1, 0};
    a->LeaderLength = 0.3f;
    a->Text = text;
    a->TextSize = 10;
    g.Scene.Annotations.push_back(std::move(a));
    return *g.Scene.Annotations.back();
  }
  bool IsLabelBack(int x, int y) {
    const TPixel p = ReadPixel(x, y);
    return p[0] == kLabelBackColour.R && p[1] == kLabelBackColour.G && p[2] == kLabelBackColour.B;
  }
};

TEST_F(AnnotationDrawing, ALabelIsHitWhereItIsDrawn) {
  Add(kAnnotationPoint, {-0.5f, 0, 1}, "P");
  Paint(true);
  int drawn = 0, hit = 0, stray = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The hit test counts y from the top.
      const bool on = HitTestAnnotationLabel(x, kHeight - 1 - y) == 0;
      if (IsLabelBack(x, y)) {
        ++drawn;
        hit += on;
      } else if (on) {
        ++stray;
      }
    }
  }
  ASSERT_GT(drawn, 20);
  EXPECT_GE(hit, drawn * 8 / 10) << "the label's inside is hit";
  // Only its frame and text pixels are hit without showing the background colour.
  int w = 0, h = 0;
  TextLabelSize("P", 10, w, h);
  EXPECT_LE(stray, 2 * (w + h) + w * h / 2);
}

TEST_F(AnnotationDrawing, OffScreenLabelsFollowTheFrameHeight) {
  Add(kAnnotationPoint, {-0.5f, 0, 1}, "Label");
  g.Display.LabelFontScale = 1.0f / kHeight;  // base size at the fixture's height
  Paint(false);
  int base = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) base += IsLabelBack(x, y);
  g.Display.LabelFontScale = 0.5f / kHeight;  // half of it
  Paint(false);
  int half = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) half += IsLabelBack(x, y);
  ASSERT_GT(base, 0);
  EXPECT_LT(half, base / 2);
  EXPECT_EQ(LabelFontSize(14, false), 7);
  EXPECT_EQ(LabelFontSize(14, true), 14);
}

TEST_F(AnnotationDrawing, ABoxDoesNotTurnTheNextAnnotationRed) {
  TAnnotation& box = Add(kAnnotationBox, {0, 0, 1}, "B");
  box.LeaderLength = 50;  // the labels far outside the frame
  TAnnotation& edge = Add(kAnnotationEdgeLength, {-0.6f, -0.8f, 1}, "E");
  edge.P2 = {0.6f, 0.8f, 1};
  edge.LeaderLength = 50;
  Paint(true);
  int x = 0, y = 0;
  ASSERT_TRUE(ProjectPixel({-0.3f, -0.4f, 1}, x, y));
  bool yellow = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const TPixel p = ReadPixel(x + dx, y + dy);
      yellow = yellow || (p[0] > 200 && p[1] > 200 && p[2] < 80);
    }
  EXPECT_TRUE(yellow) << Describe(ReadPixel(x, y));
}

}  // namespace
}  // namespace vx::test
