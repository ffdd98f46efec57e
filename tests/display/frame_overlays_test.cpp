// What the frame shows of the tools' picks and of the background notes, read back from the
// framebuffer: the picked facets of slot 1 in green and of slot 2 in yellow, point marks (a red
// dot with a dot of the slot's colour on top), circles, the mark of a coordinate plane, the
// wall-thickness line, no marks while the placement tool drags, the hover marks; background
// pictures at their window position and size, their selection frame, and background texts; the
// rubber band, which a second drawing takes away again.
#include "display/pick_marks.h"

#include "display/picture_notes.h"
#include "display/rubber_band.h"
#include "display/screen_labels.h"
#include "drawing_fixture.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vx::test {
namespace {

constexpr TRgb kRedMark{1, 0, 0}, kGreenMark{0, 1, 0}, kYellowMark{1, 1, 0};
constexpr TRgb kHover{0.5f, 1, 1};

class PickMarks : public DrawingTest {
 protected:
  // A box -1..1 in blue, seen from +z, with the measuring tool open.
  void SetUp() override {
    DrawingTest::SetUp();
    PrepareScene();
    BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
    for (TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next) f->Material = 3;
    FinishMeshes();
    FitCamera();
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
  }
  static std::vector<TFacet*> FrontFace() {
    std::vector<TFacet*> front;
    for (TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next)
      if (f->Normal.Z > 0.99f) front.push_back(f);
    return front;
  }
  static TPickSlot& Slot(int i) { return g.Pick.PickRecord[i]; }
  static void ClearSlots() { Slot(1) = Slot(2) = TPickSlot(); }
  // The pixel `dx` columns right of where model point p lands.
  TPixel PixelBeside(const TVector3& p, int dx) {
    int x = 0, y = 0;
    EXPECT_TRUE(ProjectPixel(p, x, y));
    return ReadPixel(x + dx, y);
  }
  // True when the pixel of p is not one of the marks' colours (the box or the background).
  bool Unmarked(const TVector3& p) {
    const TPixel px = PixelAt(p);
    for (const TRgb& c : {kRedMark, kGreenMark, kYellowMark, kHover})
      if (PixelIs(px, c, 3)) return false;
    return true;
  }
};

TEST_F(PickMarks, PickedFacetsAreFilledInTheirSlotsColour) {
  const TVector3 on_face{0.5f, 0.5f, 1};
  const struct {
    const char* Name;
    bool InSlot1, InSlot2;
  } rows[] = {{"slot 1: green", true, false},
              {"slot 2: yellow", false, true},
              {"both: yellow drawn over green", true, true},
              {"none: the box", false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ClearSlots();
    if (row.InSlot1) Slot(1).Facets = FrontFace();
    if (row.InSlot2) Slot(2).Facets = FrontFace();
    Paint();
    const TPixel px = PixelAt(on_face);
    if (row.InSlot2) {
      EXPECT_TRUE(PixelIs(px, kYellowMark, 3)) << Describe(px);
    } else if (row.InSlot1) {
      EXPECT_TRUE(PixelIs(px, kGreenMark, 3)) << Describe(px);
    } else {
      EXPECT_TRUE(Unmarked(on_face)) << Describe(px);
    }
  }
}

TEST_F(PickMarks, PointsVerticesAndCirclesGetTheirMarks) {
  // Reference points: a dot of the slot's colour inside a red ring.
  ClearSlots();
  Slot(1).RefPoint = {-0.5f, 0.5f, 1};
  Slot(1).RefPointSet = true;
  Slot(2).RefPoint = {0.5f, -0.5f, 1};
  Slot(2).RefPointSet = true;
  Paint();
  EXPECT_TRUE(PixelIs(PixelAt(Slot(1).RefPoint), kGreenMark, 3))
      << Describe(PixelAt(Slot(1).RefPoint));
  EXPECT_TRUE(PixelIs(PixelBeside(Slot(1).RefPoint, 2), kRedMark, 3));
  EXPECT_TRUE(PixelIs(PixelAt(Slot(2).RefPoint), kYellowMark, 3));
  EXPECT_TRUE(PixelIs(PixelBeside(Slot(2).RefPoint, 2), kRedMark, 3));
  EXPECT_TRUE(Unmarked({0, 0, 1}));

  // A picked vertex: the same mark at the vertex.
  ClearSlots();
  TVertex* corner = nullptr;
  for (TFacet* f : FrontFace())
    for (TVertex* v : f->Vertex)
      if (v->X > 0 && v->Y > 0) corner = v;
  ASSERT_NE(corner, nullptr);
  Slot(1).Vertices = {corner};
  Paint();
  const TVector3 inside{corner->X - 0.05f, corner->Y - 0.05f, corner->Z};
  EXPECT_TRUE(PixelIs(PixelAt(inside), kGreenMark, 3)) << Describe(PixelAt(inside));

  // A circle: the red ring of 100 points and a mark at its centre; its points in red alone.
  ClearSlots();
  TPickSlot& s = Slot(1);
  s.CircleValid = true;
  s.CircleCentre = {0, 0, 1};
  s.CircleAxisU = {1, 0, 0};
  s.CircleAxisV = {0, 1, 0};
  s.CircleRadius = 0.6f;
  s.CirclePoints[0] = {-0.9f, -0.9f, 1};
  s.CirclePointSet[0] = true;
  Paint();
  EXPECT_TRUE(PixelIs(PixelAt(s.CircleCentre), kGreenMark, 3));
  EXPECT_TRUE(NearbyPixelIs({0.6f, 0, 1}, kRedMark, 3, 1));
  EXPECT_TRUE(NearbyPixelIs({0, -0.6f, 1}, kRedMark, 3, 1));
  EXPECT_TRUE(Unmarked({0.3f, 0.3f, 1})) << "the ring is not filled";
  EXPECT_TRUE(PixelIs(PixelAt(s.CirclePoints[0]), kRedMark, 3))
      << Describe(PixelAt(s.CirclePoints[0]));
}

TEST_F(PickMarks, APlaneInASlotIsMarkedByTheSceneBoxInThatPlane) {
  ClearSlots();
  Slot(2).RefPlaneXY = true;
  Paint();
  // Seen from +z the mark of z = 0 is the box's outline and one diagonal, drawn over the box.
  EXPECT_TRUE(NearbyPixelIs({0.5f, 0.5f, 0}, kYellowMark, 3, 1));
  EXPECT_TRUE(NearbyPixelIs({-0.5f, -0.5f, 0}, kYellowMark, 3, 1));
  EXPECT_TRUE(Unmarked({0.5f, -0.5f, 1})) << "off the diagonal";
}

TEST_F(PickMarks, TheWallThicknessLineAndNoMarksWhileThePlacementToolDrags) {
  ClearSlots();
  Slot(1).RefPoint = {-0.8f, 0, 1};
  Slot(2).RefPoint = {0.8f, 0, 1};
  Slot(1).RefPointSet = Slot(2).RefPointSet = true;
  TRenderState& r = g.Display.CurrentRenderState;
  const struct {
    const char* Name;
    uint8_t Tool;
    TDragMode Drag;
    bool Line, Points;
  } rows[] = {
      {"wall thickness: a red line joins the points", kToolWallThickness, TDragMode::None, true,
       true},
      {"measuring: no line", kToolAnnotation, TDragMode::None, false, true},
      {"placement: the marks", kToolPlacement, TDragMode::None, false, true},
      {"placement while dragging: no marks", kToolPlacement, TDragMode::Move, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    r.ToolMode = row.Tool;
    r.DragMode = row.Drag;
    g.Display.DrawFlags.Dragging = row.Drag != TDragMode::None;
    Paint();
    if (row.Line) {
      EXPECT_TRUE(NearbyPixelIs({0, 0, 1}, kRedMark, 3, 1)) << Describe(PixelAt({0, 0, 1}));
    } else {
      EXPECT_TRUE(Unmarked({0, 0, 1})) << Describe(PixelAt({0, 0, 1}));
    }
    EXPECT_EQ(PixelIs(PixelAt(Slot(1).RefPoint), kGreenMark, 3), row.Points)
        << Describe(PixelAt(Slot(1).RefPoint));
  }
  r.DragMode = TDragMode::None;
  g.Display.DrawFlags.Dragging = false;
}

TEST_F(PickMarks, TheHoverMarkFollowsWhatLiesUnderTheMouse) {
  ClearSlots();
  THoverPick& h = g.Pick.Hover;
  const struct {
    const char* Name;
    int32_t Kind;
    TVector3 Marked, Unmarked;
  } rows[] = {
      {"a face: filled", kHoverPlane, {0.5f, 0.5f, 1}, {1.2f, 0, 1}},
      {"a point", kHoverPoint, {0.2f, 0.3f, 1}, {0.6f, 0.3f, 1}},
      {"an edge: the line", kHoverEdge, {0, 0.5f, 1}, {0.6f, -0.5f, 1}},
      {"a label: nothing here", kHoverLabel, {}, {0.2f, 0.3f, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    h = THoverPick();
    h.PickKind = row.Kind;
    h.File = 1;
    h.Shell = 1;
    h.Facets = row.Kind == kHoverPlane ? FrontFace() : std::vector<TFacet*>{};
    h.PickPoint = row.Kind == kHoverEdge ? TVector3{0, -0.8f, 1} : TVector3{0.2f, 0.3f, 1};
    h.PickDirection = {0, 1.6f, 0};
    Paint();
    if (row.Kind != kHoverLabel) {
      EXPECT_TRUE(NearbyPixelIs(row.Marked, kHover, 3, 1)) << Describe(PixelAt(row.Marked));
    }
    EXPECT_TRUE(Unmarked(row.Unmarked)) << Describe(PixelAt(row.Unmarked));
  }
  h = THoverPick();
}

// ---- Background pictures and texts ---------------------------------------------------------

// Pictures for the notes in the tests' own form: "PX", width, height, then RGBA rows from the
// top (the program decodes BMP and JPEG files through the window's image reader).
class TTestPictures : public TPictureDecoder {
 public:
  bool ReadSize(std::span<const uint8_t> bytes, bool, int& width, int& height,
                std::string& error) const override {
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'X') {
      error = "not a test picture";
      return false;
    }
    width = bytes[2];
    height = bytes[3];
    return bytes.size() == 4 + static_cast<size_t>(width) * height * 4;
  }
  bool Decode(std::span<const uint8_t> bytes, bool jpeg, int, TPicture& out,
              std::string& error) const override {
    if (!ReadSize(bytes, jpeg, out.Width, out.Height, error)) return false;
    out.Rgba.assign(bytes.begin() + 4, bytes.end());
    return true;
  }
};

// A picture of w x h whose top half is red and bottom half blue.
std::vector<uint8_t> TwoColourPicture(int w, int h) {
  std::vector<uint8_t> b{'P', 'X', static_cast<uint8_t>(w), static_cast<uint8_t>(h)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool top_half = y < h / 2;
      b.insert(b.end(), {static_cast<uint8_t>(top_half ? 255 : 0), 0,
                         static_cast<uint8_t>(top_half ? 0 : 255), 255});
    }
  }
  return b;
}

class PictureNotes : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    PrepareScene();
    g.Display.CurrentRenderState.BlendBackground = 0;
    // Note positions are pixels of the main view, here the whole frame.
    g.Pick.Nav.TrackballWidth = kWidth;
    g.Pick.Nav.TrackballHeight = kHeight;
    SetPictureDecoder(&pictures_);
  }
  void TearDown() override {
    for (auto& a : g.Scene.Annotations)
      if (a) FreeTexture(*a);
    SetPictureDecoder(nullptr);
    DrawingTest::TearDown();
  }
  static void FreeTexture(TAnnotation& a) {
    auto* t = static_cast<TTextureTiles*>(a.Texture);
    if (t) FreeTextureList(t);
    a.Texture = nullptr;
  }
  // The pixel at window point (x, y) counted from the top left, as notes are placed.
  TPixel WindowPixel(int x, int y) { return ReadPixel(x, kHeight - 1 - y); }
  static TAnnotation& AddPicture(float x, float y, float percent) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kAnnotationPicture;
    a->P1 = {x, y, 0};
    a->LeaderLength = percent;
    a->Picture = TwoColourPicture(8, 4);
    g.Scene.Annotations.push_back(std::move(a));
    return *g.Scene.Annotations.back();
  }
  TTestPictures pictures_;
};

TEST_F(PictureNotes, APictureCoversItsSizeFromItsPositionDownAndRight) {
  const TRgb red{1, 0, 0}, blue{0, 0, 1};
  const struct {
    float Percent;
    int Width, Height;  // in pixels
  } rows[] = {{100, 8, 4}, {50, 4, 2}, {200, 16, 8}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Percent);
    g.Scene.Annotations.clear();
    AddPicture(10, 6, row.Percent);
    Paint(true);
    EXPECT_TRUE(PixelIs(WindowPixel(10, 6), red, 3)) << Describe(WindowPixel(10, 6));
    EXPECT_TRUE(PixelIs(WindowPixel(10 + row.Width - 1, 6), red, 3)) << "its top right";
    EXPECT_TRUE(PixelIs(WindowPixel(10, 6 + row.Height - 1), blue, 3)) << "the bottom half";
    EXPECT_TRUE(PixelIs(WindowPixel(10 + row.Width, 6), kBackground, 3)) << "right of it";
    EXPECT_TRUE(PixelIs(WindowPixel(10, 6 + row.Height), kBackground, 3)) << "below it";
    EXPECT_TRUE(PixelIs(WindowPixel(9, 6), kBackground, 3)) << "left of it";
    ASSERT_NE(g.Scene.Annotations[0]->Texture, nullptr) << "the texture is kept";
    FreeTexture(*g.Scene.Annotations[0]);
  }
}

TEST_F(PictureNotes, ASelectedPictureIsFramedInYellowOnlyInTheMeasuringTool) {
  const TRgb frame{1, 1, 0.043f};
  AddPicture(20, 16, 100);
  g.UiState.Measure.MeasureMode = TMeasureMode::Background;
  const struct {
    const char* Name;
    uint8_t Tool;
    bool Framed;
  } rows[] = {{"measuring tool", kToolAnnotation, true}, {"no tool", kToolNone, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    g.Display.CurrentRenderState.ToolMode = row.Tool;
    g.Scene.ActiveAnnotationIndex = 0;
    Paint(true);
    // The frame runs along the picture's edges, 3 pixels wide.
    const TPixel above = WindowPixel(24, 15);
    EXPECT_EQ(PixelIs(above, frame, 3), row.Framed) << Describe(above);
    EXPECT_EQ(g.Scene.ActiveAnnotationIndex, row.Framed ? 0 : -1)
        << "outside the measuring tool no background note stays selected";
  }
}

TEST_F(PictureNotes, ABackgroundTextIsDrawnOnItsLabelBelowItsPosition) {
  auto a = std::make_unique<TAnnotation>();
  a->Kind = kAnnotationBackgroundText;
  a->P1 = {6, 4, 0};
  a->TextSize = 14;
  a->Text = "Note";
  g.Scene.Annotations.push_back(std::move(a));
  Paint(true);
  const TAnnotation& note = *g.Scene.Annotations[0];
  const int w = static_cast<int>(note.P2.X), h = static_cast<int>(note.P2.Y);
  ASSERT_GT(w, 4) << "the label's size is kept in the note";
  ASSERT_GT(h, 4);
  const TRgb back{kLabelBackColour.R / 255.0f, kLabelBackColour.G / 255.0f,
                  kLabelBackColour.B / 255.0f};
  // The label's top edge lies its own height below the stored position.
  const int inside_y = 4 + h + 2, inside_x = 6 + 2;
  EXPECT_TRUE(PixelIs(WindowPixel(inside_x, inside_y), back, 3))
      << Describe(WindowPixel(inside_x, inside_y));
  EXPECT_TRUE(PixelIs(WindowPixel(inside_x, 4 + 1), kBackground, 3)) << "nothing above it";
  EXPECT_TRUE(PixelIs(WindowPixel(6 + w + 1, inside_y), kBackground, 3)) << "nor right of it";
}

// ---- The rubber band ------------------------------------------------------------------------

class RubberBand : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    PrepareScene();
    BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
    FinishMeshes();
    FitCamera();
  }
  std::vector<TPixel> Frame() {
    std::vector<TPixel> all;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) all.push_back(ReadPixel(x, y));
    return all;
  }
};

TEST_F(RubberBand, TheBandIsXoredOntoTheFrameAndASecondDrawingTakesItAway) {
  const struct {
    const char* Name;
    int32_t Kind;
    int X0, Y0, X1, Y1;
    int Drawn;  // pixels at least changed
  } rows[] = {
      {"rectangle", kRubberBandRect, 8, 6, 50, 40, 60},
      {"line", kRubberBandLine, 8, 24, 56, 24, 20},
      {"a rectangle of no size: at most its point", kRubberBandRect, 20, 20, 20, 20, 0},
      {"no band", kRubberBandNone, 8, 6, 50, 40, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Paint();
    const std::vector<TPixel> plain = Frame();
    TGLDrawState& f = g.Display.DrawFlags;
    f.RubberBandKind = row.Kind;
    f.RubberBandStart[0] = row.X0;
    f.RubberBandStart[1] = row.Y0;
    f.RubberBandEnd[0] = row.X1;
    f.RubberBandEnd[1] = row.Y1;
    DrawRubberBandXor();
    gl.glFinish();
    const std::vector<TPixel> band = Frame();
    int changed = 0, inside = 0;
    for (size_t i = 0; i < band.size(); ++i) {
      if (band[i] == plain[i]) continue;
      ++changed;
      // The colour is the frame's XOR cyan.
      EXPECT_EQ(band[i][0], plain[i][0]);
      EXPECT_EQ(band[i][1], plain[i][1] ^ 255);
      EXPECT_EQ(band[i][2], plain[i][2] ^ 255);
      const int x = static_cast<int>(i) % kWidth, y = static_cast<int>(i) / kWidth;
      const bool on_edge = x == row.X0 || x == row.X1 || y == row.Y0 || y == row.Y1;
      if (!on_edge) ++inside;
    }
    EXPECT_GE(changed, row.Drawn);
    if (row.Kind == kRubberBandNone) {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_EQ(inside, 0) << "only the band's edges are drawn";
    DrawRubberBandXor();
    gl.glFinish();
    EXPECT_TRUE(Frame() == plain) << "a second drawing gives the frame back";
    f.RubberBandKind = kRubberBandNone;
  }
}

}  // namespace
}  // namespace vx::test
