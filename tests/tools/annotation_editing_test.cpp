// Editing annotations: the transform follow-ups on a two-face distance, the note memo, the
// drags of ends, labels and background items, background pictures, the reference reset and the
// wall-thickness read-out.
#include "tools/annotation_editing.h"

#include "annotation_fixture.h"
#include "display/picture_textures.h"
#include "display/projection.h"
#include "model/distances.h"
#include "model/services.h"
#include "support/temp_dir.h"
#include "tools/annotations.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace vx {
namespace {

using test::AnnotationTest;
using test::Box;
using test::TTriangle;

// Two boxes 2 apart: the top of shell 1 (z = 1) faces the bottom of shell 2 (z = 3).
class FollowUps : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    InitAnnotationServices();
    std::vector<TTriangle> t = Box({0, 0, 0}, {4, 4, 1});
    for (const TTriangle& u : Box({0, 0, 3}, {4, 4, 4})) t.push_back(u);
    file_ = test::BuildTestMesh(t);
    ASSERT_EQ(FileAt(file_).ShellCount, 2);
    for (int s = 1; s <= 2; ++s)
      nodes_[s] = g.Scene.ElementTree.AddChild(file_, s, "shell", true, nullptr);
  }
  void Distance() {
    FacePick(1, file_, 1, {0, 0, 1}, {1, 1, 1});
    FacePick(2, file_, 2, {0, 0, -1}, {3, 2, 3});
    CreateDimensionFromPicks();
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    ASSERT_EQ(Annotation(0).Text, "Distance: 2.000");
  }
  void Select(std::initializer_list<int> shells) {
    g.Scene.SelectedShells.clear();
    for (int s : shells) g.Scene.SelectedShells.push_back(nodes_[s]);
  }
  // The shells' vertices transformed as the transform commands would.
  void Transform(const std::function<TVector3(const TVector3&)>& f) {
    for (const TVTNode* node : g.Scene.SelectedShells)
      for (TVertex* v = ShellAt(file_, node->ShellIndex).Vertices; v; v = v->Next) {
        const TVector3 p = f(VertexPosition(*v));
        v->X = p.X;
        v->Y = p.Y;
        v->Z = p.Z;
      }
  }
  int file_ = 0;
  TVTNode* nodes_[3] = {};
};

TEST_F(FollowUps, ATwoFaceDistanceFollowsTheTransformsOrIsDropped) {
  struct Row {
    const char* name;
    std::initializer_list<int> selected;
    std::function<void()> follow;            // the call the transform makes
    std::function<TVector3(TVector3)> move;  // the transform of the points
    const char* text;                        // null: removed
  };
  const TVector3 delta{0.5f, 0.2f, 1};
  const TVector3 centre{5, -1, 2}, minus_centre{-5, 1, -2}, skew{1, 2, 3};
  const TMatrix4 r10 = CreateRotationMatrixDeg({1, 0, 0}, 10);
  TVector3 unit_skew;
  VectorNormalize(skew, unit_skew);
  const TMatrix4 r37 = CreateRotationMatrixDeg(unit_skew, 37);
  auto turned = [](const TMatrix4& r, const TVector3& c) {
    return [r, c](TVector3 p) {
      TVector3 q;
      VectorTransform(p - c, r, q);
      return q + c;
    };
  };
  const Row rows[] = {
      {"move one face",
       {2},
       [&] { AnnotationsFollowMove(delta); },
       [&](TVector3 p) { return p + delta; },
       "Distance: 3.000"},
      {"move both",
       {1, 2},
       [&] { AnnotationsFollowMove(delta); },
       [&](TVector3 p) { return p + delta; },
       "Distance: 2.000"},
      {"rotate one face",
       {2},
       [&] {
         AnnotationsFollowRotate({-2, -2, -3.5f}, {1, 0, 0}, 10);
       },
       turned(r10, {2, 2, 3.5f}),
       nullptr},
      {"rotate both about a skew axis",
       {1, 2},
       [&] { AnnotationsFollowRotate(minus_centre, skew, 37); },
       turned(r37, centre),
       "Distance: 2.000"},
      {"uniform scale",
       {1, 2},
       [&] {
         AnnotationsFollowScale({0, 0, 0}, {2, 2, 2});
       },
       [](TVector3 p) { return VectorScale(p, 2); },
       "Distance: 4.000"},
      {"non-uniform scale",
       {1, 2},
       [&] {
         AnnotationsFollowScale({0, 0, 0}, {1, 2, 3});
       },
       [](TVector3 p) {
         return TVector3{p.X, 2 * p.Y, 3 * p.Z};
       },
       "Distance: 6.000"},
      {"mirror",
       {1, 2},
       [&] {
         AnnotationsFollowMirror({0, 0, 0}, 0);
       },
       [](TVector3 p) {
         return TVector3{p.X, p.Y, -p.Z};
       },
       "Distance: 2.000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    Distance();
    const size_t messages = hooks_.Messages.size();
    Select(row.selected);
    MarkAnnotationsOfSelection();
    Transform(row.move);
    row.follow();
    if (!row.text) {
      EXPECT_TRUE(g.Scene.Annotations.empty());
      ASSERT_EQ(hooks_.Messages.size(), messages + 1);
      EXPECT_EQ(hooks_.Messages.back().Text,
                "The Dimension \"Distance: 2.000\" is invalid.\r\nThis Dimension must be deleted.");
      continue;
    }
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    EXPECT_EQ(Annotation(0).Text, row.text);
    EXPECT_EQ(hooks_.Messages.size(), messages);
    // The ends still stand on the transformed faces.
    const TVector3 top = row.selected.size() == 2 || *row.selected.begin() == 1
                             ? row.move({1, 1, 1})
                             : TVector3{1, 1, 1};
    TVector3 n1 = Annotation(0).NormalA;
    EXPECT_NEAR(VectorLength(n1), 1, 1e-4f);
    EXPECT_NEAR(VectorDot(Annotation(0).P1 - top, n1), 0, 1e-3f);
  }
}

TEST_F(FollowUps, AFaceToAxisDistanceSurvivesARotation) {
  FacePick(1, file_, 1, {0, 0, 1}, {1, 1, 1});
  AxisPick(2, file_, 2, {0, 2, 3}, {4, 0, 0});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  ASSERT_EQ(Annotation(0).Text, "Distance: 2.000");
  Select({1, 2});
  MarkAnnotationsOfSelection();
  AnnotationsFollowRotate({0, 0, 0}, {1, 2, 3}, 37);
  ASSERT_EQ(g.Scene.Annotations.size(), 1u)
      << "a face and an axis are never exactly at 90 after a turn";
  EXPECT_EQ(Annotation(0).Text, "Distance: 2.000");
  EXPECT_TRUE(hooks_.Messages.empty());
}

TEST_F(FollowUps, TheActiveNoteStaysActiveWhenADimensionBeforeItGoes) {
  Distance();
  PointPick(1, file_, 1, {1, 1, 1}, {0, 0, 1});
  CreateNoteAnnotation();
  ASSERT_EQ(g.Scene.ActiveAnnotationIndex, 1);
  g.Input.AnnotationUnderMouse = 1;
  Select({2});
  MarkAnnotationsOfSelection();
  AnnotationsFollowRotate({-2, -2, -3.5f}, {1, 0, 0}, 10);
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(Annotation(0).Kind, kAnnotationNote);
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 0);
  EXPECT_EQ(g.Input.AnnotationUnderMouse, 0);
  // The memo now writes into the note that is still active.
  NoteMemoChanged({"checked"});
  EXPECT_EQ(Annotation(0).Text, "checked");
}

TEST_F(FollowUps, TheServicesCarryTheFollowUps) {
  Distance();
  Select({2});
  Services().MarkAnnotationsOfSelection();
  Services().AnnotationsFollowMove({0, 0, 1});
  EXPECT_EQ(Annotation(0).Text, "Distance: 3.000");
  g.Scene.Annotations[0]->Shell2 = 7;
  Services().ResetAnnotationShellRefs(file_, true);
  EXPECT_EQ(Annotation(0).Shell2, 0) << "beyond the file's two shells";
  EXPECT_EQ(Annotation(0).Shell1, 1);
  Services().ResetAnnotationShellRefs(file_, false);
  EXPECT_EQ(Annotation(0).Shell1, 0);
}

class NoteMemo : public AnnotationTest {};

TEST_F(NoteMemo, LinesRoundTripThroughTheMemo) {
  for (const std::string text : {"a@@@@b", "a@@", "one line", "@@@x"}) {
    SCOPED_TRACE(text);
    g.Scene.Annotations.clear();
    AddBackgroundText(text, 14);
    ShowNoteMemo(0);
    const std::vector<std::string> lines = g.UiState.Measure.NoteMemo;
    SetNoteTextFromMemo(0, lines);
    EXPECT_EQ(Annotation(0).Text, text);
  }
  ShowNoteMemo(0);
  EXPECT_EQ(g.UiState.Measure.NoteMemo, (std::vector<std::string>{"", "@x"}));
  g.Scene.Annotations.clear();
  AddBackgroundText("a@@@@b", 14);
  ShowNoteMemo(0);
  EXPECT_EQ(g.UiState.Measure.NoteMemo, (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(NoteMemo, OnlyNotesFollowTheMemo) {
  AddBackgroundText("background", 20);
  NoteMemoChanged({"typed"});
  EXPECT_EQ(Annotation(0).Text, "background") << "a background text changes through its dialog";
  ChangeAnnotationText(0, "changed@@twice", 30);
  EXPECT_EQ(Annotation(0).Text, "changed@@twice");
  EXPECT_EQ(Annotation(0).TextSize, 30);
}

class Drags : public AnnotationTest {
 protected:
  // Mouse pixel of model point p (the pick ray's window x is the mouse's x - 1).
  static void Mouse(const TVector3& p, int& x, int& y) {
    TPickMatrices m;
    GetPickMatrices(m);
    TVector3 w;
    ASSERT_TRUE(ProjectToWindow(m, p.X, p.Y, p.Z, w));
    x = static_cast<int>(std::lround(w.X)) + 1;
    y = m.Viewport.Height - static_cast<int>(std::lround(w.Y));
  }
};

TEST_F(Drags, ABackgroundPictureKeepsFivePixelsInTheView) {
  AddBackgroundText("x", 14);
  TAnnotation& a = *g.Scene.Annotations[0];
  a.Kind = kAnnotationPicture;
  a.P2 = {100, 50, 0};
  struct {
    const char* name;
    int dx, dy;
    float x, y;
  } rows[] = {{"left", -1000, 0, -95, 40},
              {"right", 1000, 0, 395, 40},
              {"down", 0, 1000, 40, 295},
              {"up", 0, -1000, 40, -45}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    a.P1 = {40, 40, 0};
    g.Pick.Nav.MouseDragging = false;
    AnnotationDragMove(200, 150, 0);
    AnnotationDragMove(200 + r.dx, 150 + r.dy, 0);
    EXPECT_FLOAT_EQ(a.P1.X, r.x);
    EXPECT_FLOAT_EQ(a.P1.Y, r.y);
  }
}

TEST_F(Drags, DraggingAnEndOfADistanceMovesItSidewaysAndKeepsItsLength) {
  const int f = test::BuildTestMesh(Box({0, 0, 0}, {4, 4, 2}));
  g.Display.ViewState.Rotation = TMatrix4();
  FitCamera();
  FacePick(1, f, 1, {1, 0, 0}, {4, 1, 1});
  FacePick(2, f, 1, {-1, 0, 0}, {0, 2, 1});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  const TAnnotation& a = Annotation(0);
  const TVector3 span = a.P1 - a.P2;
  const std::string text = a.Text;
  int x = 0, y = 0;
  Mouse(a.P1, x, y);
  AnnotationDragStart(x, y, 0, 1);
  AnnotationDragStart(x + 15, y - 20, 0, 1);
  EXPECT_GT(PointDistance(a.P1, {4, 2, 1}), 0.1f) << "the dimension moved";
  const TVector3 now = a.P1 - a.P2;
  EXPECT_NEAR(now.X, span.X, 1e-4f);
  EXPECT_NEAR(now.Y, span.Y, 1e-4f);
  EXPECT_NEAR(now.Z, span.Z, 1e-4f);
  EXPECT_EQ(a.Text, text);
}

TEST_F(Drags, ANoteDraggedByItsAnchorMovesOntoThePartUnderTheMouse) {
  std::vector<TTriangle> t = Box({0, 0, 0}, {2, 2, 2});
  for (const TTriangle& u : Box({4, 0, 0}, {6, 2, 2})) t.push_back(u);
  const int f = test::BuildTestMesh(t);
  g.Display.ViewState.Rotation = TMatrix4();
  FitCamera();
  PointPick(1, f, 1, {1, 1, 2}, {0, 0, 1});
  CreateNoteAnnotation();
  int x = 0, y = 0;
  Mouse({1, 1, 2}, x, y);
  AnnotationDragStart(x, y, 0, 1);
  Mouse({5, 1.5f, 2}, x, y);
  AnnotationDragStart(x, y, 0, 1);
  const TAnnotation& a = Annotation(0);
  EXPECT_EQ(a.Shell1, 2);
  EXPECT_NEAR(a.P1.X, 5, 0.1f);
  EXPECT_NEAR(a.P1.Z, 2, 1e-4f);
  EXPECT_NEAR(a.Dir1.Z, 1, 1e-4f);
}

TEST_F(Drags, AFreeLabelFollowsTheMouseOnTheScreen) {
  g.Display.ViewState.Rotation = TMatrix4();
  PointPick(1, 1, 1, {0, 0, 0}, {1, 0, 0});
  CreatePointAnnotation();
  const TAnnotation& a = Annotation(0);
  const float l = a.LeaderLength;
  AnnotationDragMove(100, 100, 0);
  AnnotationDragMove(100, 80, 0);  // 20 pixels up the screen
  const float s = 2.0f / 400 * AnnotationViewScale();
  EXPECT_NEAR(a.LeaderLength, std::hypot(l, 20 * s), 1e-3f);
  EXPECT_GT(a.Dir1.Y, 0) << "the label turned up";
}

class FakeDecoder : public TPictureDecoder {
 public:
  bool ReadSize(std::span<const uint8_t> bytes, bool, int& width, int& height,
                std::string& error) const override {
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'X') {
      error = "not a picture";
      return false;
    }
    width = bytes[2];
    height = bytes[3];
    return true;
  }
  bool Decode(std::span<const uint8_t>, bool, int, TPicture&, std::string& error) const override {
    error = "not here";
    return false;
  }
};

class Pictures : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    SetPictureDecoder(&decoder_);
  }
  void TearDown() override {
    SetPictureDecoder(nullptr);
    for (const std::string& p : written_) std::remove(p.c_str());
    AnnotationTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = test::ProcessTempPath(name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path;
  }
  FakeDecoder decoder_;
  std::vector<std::string> written_;
};

TEST_F(Pictures, OnlyBmpAndJpegFilesAreTaken) {
  EXPECT_FALSE(AddPictureAnnotation(Write("vx_pic.png", "PX\x10\x20")));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Only BMP or JPG Pictures are supported.");
  ASSERT_TRUE(AddPictureAnnotation(Write("vx_pic.bmp", "PX\x10\x20")));
  ASSERT_TRUE(AddPictureAnnotation(Write("vx_pic2.JPEG", "PX\x30\x08")));
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);
  const TAnnotation& bmp = Annotation(0);
  EXPECT_EQ(bmp.Kind, kAnnotationPicture);
  EXPECT_EQ(bmp.Flags, 0);
  EXPECT_FLOAT_EQ(bmp.P1.X, 40);
  EXPECT_FLOAT_EQ(bmp.P2.X, 16);
  EXPECT_FLOAT_EQ(bmp.P2.Y, 32);
  EXPECT_FLOAT_EQ(bmp.LeaderLength, 100);
  EXPECT_EQ(bmp.Picture.size(), 4u);
  EXPECT_EQ(bmp.File1, -1);
  EXPECT_EQ(Annotation(1).Flags, 1);
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 1);
}

TEST_F(Pictures, AFileThatIsNoPictureIsRefusedWithAMessage) {
  EXPECT_FALSE(AddPictureAnnotation(Write("vx_broken.jpg", "GARBAGE")));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_NE(hooks_.Messages[0].Text.find("cannot be read"), std::string::npos);
  EXPECT_NE(hooks_.Messages[0].Text.find("not a picture"), std::string::npos);
  EXPECT_FALSE(AddPictureAnnotation(test::ProcessTempPath("vx_missing.bmp").string()));
  EXPECT_TRUE(g.Scene.Annotations.empty());
}

TEST_F(Drags, TheWallThicknessAtAPoint) {
  const int f = test::BuildTestMesh(Box({0, 0, 0}, {20, 20, 2}));
  g.Display.ViewState.Rotation = TMatrix4();
  FitCamera();
  int x = 0, y = 0;
  Mouse({5, 12, 2}, x, y);
  g.Pick.Modes.PickModeWallPoint = true;
  MeasureThicknessAtPoint(x, y);
  const TPickSlot* s = g.Pick.PickRecord;
  ASSERT_TRUE(s[1].RefPointSet && s[2].RefPointSet);
  EXPECT_NEAR(s[1].RefPoint.Z, 2, 1e-4f);
  EXPECT_NEAR(s[2].RefPoint.Z, 0, 1e-4f);
  EXPECT_EQ(s[1].File, f);
  EXPECT_FALSE(g.Pick.Modes.PickModeWallPoint);
  EXPECT_EQ(g.UiState.Wall.PickedText, "Thickness:   2.000");
}

}  // namespace
}  // namespace vx
