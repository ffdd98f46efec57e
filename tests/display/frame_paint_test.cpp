#include "display/frame_paint.h"

#include "display/gl_state.h"
#include "display/glu_tessellator.h"
#include "display/pick.h"
#include "display/standard_views.h"
#include "drawing_fixture.h"
#include "model/globals.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vx::test {
namespace {

using FramePaint = DrawingTest;

// The gradient quad goes through the lighting equation with only the ambient terms: the
// global ambient 0.2 of the fixed state times the colour sent, per channel.
float GradientBottom(float c) { return std::min(1.0f, 0.2f * (3 * c + 0.5f)); }
float GradientTop(float c, float shift) { return std::min(1.0f, 0.2f * (3 * c + 3.75f + shift)); }

TEST_F(FramePaint, GradientBackgroundRunsFromBottomToTop) {
  struct Row {
    const char* name;
    TRgb background;
    float shift;
    int mode;
    bool gradient;
  } rows[] = {
      {"dark grey", {0.1f, 0.1f, 0.1f}, 0, 1, true},
      {"blue with a top shift", {0.0f, 0.05f, 0.2f}, -1.5f, 0, true},
      {"hidden line has none", {0.1f, 0.1f, 0.1f}, 0, 10, false},
      {"black and white hidden line clears to white", {0.1f, 0.1f, 0.1f}, 0, 11, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TRenderState& s = g.Display.CurrentRenderState;
    s.BackgroundRed = r.background.R;
    s.BackgroundGreen = r.background.G;
    s.BackgroundBlue = r.background.B;
    s.BackgroundTop = r.shift;
    s.BlendBackground = 1;
    s.RenderMode = static_cast<uint8_t>(r.mode);
    Paint();
    const TPixel bottom = ReadPixel(kWidth / 2, 0), top = ReadPixel(kWidth / 2, kHeight - 1);
    if (!r.gradient) {
      const TRgb clear = r.mode == 11 ? TRgb{1, 1, 1} : r.background;
      EXPECT_TRUE(PixelIs(bottom, clear)) << Describe(bottom);
      EXPECT_TRUE(PixelIs(top, clear)) << Describe(top);
      continue;
    }
    const float c[3] = {r.background.R, r.background.G, r.background.B};
    for (int i = 0; i < 3; ++i) {
      // Half a pixel into a 48-pixel ramp: allow that and the rounding.
      const float step = (GradientTop(c[i], r.shift) - GradientBottom(c[i])) / kHeight;
      EXPECT_NEAR(bottom[i], Byte(GradientBottom(c[i])), 2 + std::fabs(step) * 255) << i;
      EXPECT_NEAR(top[i], Byte(GradientTop(c[i], r.shift)), 2 + std::fabs(step) * 255) << i;
    }
  }
}

bool LitGreen(const TPixel& p) { return p[1] > p[0] + 20 && p[1] > p[2] + 20; }
bool LitRed(const TPixel& p) { return p[0] > p[1] + 20 && p[0] > p[2] + 20; }

// One triangle turned away from the viewer (its front faces -z; the camera looks along -z).
TEST_F(FramePaint, BackFacesFollowTheBackFaceMode) {
  struct Row {
    const char* name;
    int backface_mode;
    bool selected;
    const char* seen;
  } rows[] = {
      {"shown two-sided in the material colour", 1, false, "green"},
      {"shown in the back-face colour", 2, false, "red"},
      {"not drawn", 3, false, "background"},
      // After a frame that set the colour material with two-sided lighting off.
      {"a selected shell is drawn even so", 3, true, "green"},
      {"a selected shell in the back-face colour", 2, true, "red"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    PrepareScene();
    BuildTestMesh({{TVector3{-1, -1, 0}, TVector3{-1, 1, 0}, TVector3{1, -1, 0}}});
    FinishMeshes();
    g.Scene.Files[1].Shells[1].Selected = r.selected;
    g.Display.CurrentRenderState.BackfaceMode = static_cast<TBackFaceChoice>(r.backface_mode);
    FitCamera();
    Paint();
    const TPixel p = PixelAt({-0.4f, -0.4f, 0});
    const std::string seen = r.seen;
    if (seen == "green") {
      EXPECT_TRUE(LitGreen(p)) << Describe(p);
    } else if (seen == "red") {
      EXPECT_TRUE(LitRed(p)) << Describe(p);
    } else {
      EXPECT_TRUE(PixelIs(p, kBackground)) << Describe(p);
    }
  }
}

// Every facet of the shell whose box starts at x0 gets material m.
void PaintShellAt(float x0, float z0, int material) {
  for (int s = 1; s <= g.Scene.Files[1].ShellCount; ++s) {
    TShell& sh = g.Scene.Files[1].Shells[s];
    if (sh.BoxMin.X != x0 || sh.BoxMin.Z != z0) continue;
    for (TFacet* f = sh.Facets; f; f = f->Next) f->Material = material;
  }
}

TShell* ShellAt(float x0, float z0) {
  for (int s = 1; s <= g.Scene.Files[1].ShellCount; ++s) {
    TShell& sh = g.Scene.Files[1].Shells[s];
    if (sh.BoxMin.X == x0 && sh.BoxMin.Z == z0) return &sh;
  }
  return nullptr;
}

// A transparent green box in front of an opaque red one: blended, the red shows through.
TEST_F(FramePaint, TransparentShellShowsWhatLiesBehind) {
  for (int mode : {0, 1, 3}) {
    for (bool transparency_on : {true, false}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (transparency_on ? " on" : " off"));
      ResetProgramState();
      PrepareScene();
      std::vector<TTriangle> t = Box({-1, -1, -4}, {1, 1, -2});
      for (const TTriangle& x : Box({-1, -1, 2}, {1, 1, 4})) t.push_back(x);
      BuildTestMesh(t);
      ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
      PaintShellAt(-1, -4, 2);
      FinishMeshes();
      ASSERT_NE(ShellAt(-1, 2), nullptr);
      ShellAt(-1, 2)->Transparent = 1;
      g.Display.CurrentRenderState.Transparency = transparency_on;
      g.Display.CurrentRenderState.RenderMode = static_cast<uint8_t>(mode);
      FitCamera();
      Paint();
      const TPixel p = PixelAt({0.3f, 0.2f, 4});
      if (transparency_on) {
        // Green alone has red 25 (the case below): red shows through.
        EXPECT_TRUE(p[0] >= 50 && p[1] > 70) << "both boxes in " << Describe(p);
        EXPECT_TRUE(g.Display.DrawFlags.HasTransparent);
      } else {
        EXPECT_TRUE(LitGreen(p) && p[0] < 40) << "only the front box in " << Describe(p);
      }
    }
  }
}

TEST_F(FramePaint, HiddenShellsAreNotDrawn) {
  struct Row {
    const char* name;
    bool left_visible, right_visible;
  } rows[] = {
      {"both shown", true, true}, {"right hidden", true, false}, {"both hidden", false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    PrepareScene();
    std::vector<TTriangle> t = Box({-3, -1, -1}, {-1, 1, 1});
    for (const TTriangle& x : Box({1, -1, -1}, {3, 1, 1})) t.push_back(x);
    BuildTestMesh(t);
    FinishMeshes();
    ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
    FitCamera();  // both in view, whatever is hidden afterwards
    ShellAt(-3, -1)->Visible = r.left_visible;
    ShellAt(1, -1)->Visible = r.right_visible;
    for (int mode : {0, 1, 4, 6, 10}) {
      SCOPED_TRACE(mode);
      g.Display.CurrentRenderState.RenderMode = static_cast<uint8_t>(mode);
      Paint();
      const TPixel left = PixelAt({-2.5f, 0.5f, 1}), right = PixelAt({2.5f, 0.5f, 1});
      const TPixel left_edge = PixelAt({-3, 0, 1}), right_edge = PixelAt({1, 0, 1});
      if (r.left_visible && mode < 2) {
        EXPECT_TRUE(LitGreen(left)) << Describe(left);
      }
      if (!r.left_visible) {
        EXPECT_TRUE(PixelIs(left, kBackground)) << Describe(left);
        EXPECT_FALSE(NearbyPixelIs({-3, 0, 1}, kGreen)) << Describe(left_edge);
      }
      if (!r.right_visible) {
        EXPECT_TRUE(PixelIs(right, kBackground)) << Describe(right);
        EXPECT_FALSE(NearbyPixelIs({1, 0, 1}, kGreen)) << Describe(right_edge);
      }
    }
  }
}

// Shells under a highlight or a transform tool are left out of the shell loops and drawn by
// their overlay alone, in its colour: the hinted box blinks red, the selected one takes the
// highlight colour while a transform panel is open.
TEST_F(FramePaint, HighlightedAndSelectedShellsAreDrawnByTheirOverlays) {
  PrepareScene();
  std::vector<TTriangle> t = Box({-3, -1, -1}, {-1, 1, 1});
  for (const TTriangle& x : Box({1, -1, -1}, {3, 1, 1})) t.push_back(x);
  BuildTestMesh(t);
  FinishMeshes();
  FitCamera();
  const int right = ShellAt(1, -1) == &g.Scene.Files[1].Shells[1] ? 1 : 2;
  TVTNode* file = g.Scene.ElementTree.AddChild(1, 0, "f", true, nullptr);
  TVTNode* node = g.Scene.ElementTree.AddChild(1, right, "right", true, file);
  g.Display.CurrentRenderState.RenderMode = 1;

  g.Scene.HintShells = {node};
  g.Display.CurrentRenderState.HighlightBlink = 1;
  Paint(true);
  EXPECT_TRUE(LitRed(PixelAt({2.5f, 0.5f, 1}))) << Describe(PixelAt({2.5f, 0.5f, 1}));
  EXPECT_TRUE(LitGreen(PixelAt({-2.5f, 0.5f, 1}))) << Describe(PixelAt({-2.5f, 0.5f, 1}));
  g.Display.CurrentRenderState.HighlightBlink = 0;
  Paint(true);
  EXPECT_TRUE(LitGreen(PixelAt({2.5f, 0.5f, 1}))) << "the blink is over";

  g.Scene.HintShells.clear();
  node->Selected = true;
  g.UiState.Transform.MoveVisible = true;
  Paint(true);
  EXPECT_TRUE(LitRed(PixelAt({2.5f, 0.5f, 1}))) << Describe(PixelAt({2.5f, 0.5f, 1}));
  EXPECT_TRUE(LitGreen(PixelAt({-2.5f, 0.5f, 1}))) << Describe(PixelAt({-2.5f, 0.5f, 1}));
}

// Display > Bad Edges draws the open edges of a shell in yellow, through the model; a closed box
// has none.
TEST_F(FramePaint, BadEdgesShowInYellowOnlyWhereAShellIsOpen) {
  constexpr TRgb kYellow{1, 1, 0};
  PrepareScene();
  std::vector<TTriangle> open = Box({-3, -1, -1}, {-1, 1, 1});
  // The box on the right loses the triangles of its front face (z = 1): its rim is open.
  std::vector<TTriangle> right = Box({1, -1, -1}, {3, 1, 1});
  std::erase_if(right,
                [](const TTriangle& t) { return t[0].Z == 1 && t[1].Z == 1 && t[2].Z == 1; });
  for (const TTriangle& x : right) open.push_back(x);
  BuildTestMesh(open);
  FinishMeshes();
  FitCamera();
  g.Display.CurrentRenderState.RenderMode = 1;
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    g.Display.CurrentRenderState.ShowBadEdges = shown;
    Paint(true);
    EXPECT_EQ(NearbyPixelIs({2, 1, 1}, kYellow, 8, 2), shown) << "the open rim of the right box";
    EXPECT_FALSE(NearbyPixelIs({-2, 1, 1}, kYellow, 8, 2)) << "the closed box has no bad edge";
  }
}

// The closed contour of a box -1..1 cut by the plane z = 0.
void AddSquareContour(TShell& s) {
  auto node = [](int32_t value, float x, float y) {
    TSectionContourNode* n = gPools.SectionContours.Alloc();
    n->Value = value;
    n->X = x;
    n->Y = y;
    n->Z = 0;
    return n;
  };
  TSectionContourNode* nodes[] = {node(4, 0, 0), node(1, 0, 0),  node(0, -1, -1), node(0, 1, -1),
                                  node(0, 1, 1), node(0, -1, 1), node(0, 0, 0)};
  for (int i = 0; i + 1 < 7; ++i) nodes[i]->Next = nodes[i + 1];
  s.SectionContours = nodes[0];
}

// A box cut by the plane z = 0 keeping z <= 0, seen from +z: the user looks into the cut.
TEST_F(FramePaint, SectionCutsTheShellAndClosesItWithTheCap) {
  struct Row {
    const char* name;
    int side_mode, backface_mode;
    bool close, line, exempt;
    const char* centre;  // what the middle of the cut shows
    bool red_outline;
  } rows[] = {
      {"open cut shows the inside in the back-face colour", 1, 2, false, false, false, "red",
       false},
      {"open cut with back faces hidden still shows the inside", 1, 3, false, false, false, "green",
       false},
      {"closed cut shows the cap in the material colour", 1, 1, true, false, false, "cap", false},
      {"closed cut with lines: red contour", 1, 1, true, true, false, "cap", true},
      {"both sides kept: the front face", 3, 1, true, false, false, "green", false},
      {"section only, not closed: nothing", 4, 1, false, false, false, "background", false},
      {"an exempt shell is not cut", 1, 2, true, false, true, "green", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    PrepareScene();
    BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
    FinishMeshes();
    TShell& shell = g.Scene.Files[1].Shells[1];
    AddSquareContour(shell);
    ASSERT_TRUE(TessellateContours(1, 1));
    ASSERT_EQ(shell.SectionCapCount, 6);
    shell.SectionFlags = r.exempt ? 1 : 0;
    FitCamera();
    TRenderState& s = g.Display.CurrentRenderState;
    s.SectionOn = 1;
    s.SectionPlane[0] = 0;
    s.SectionPlane[1] = 0;
    s.SectionPlane[2] = 1;
    s.SectionPlane[3] = 0;
    s.SectionSide = -1;
    s.SectionPlaneIndex = 0;
    s.SideMode = static_cast<TSectionSideMode>(r.side_mode);
    s.SectionClose = r.close;
    s.SectionLine = r.line;
    s.BackfaceMode = static_cast<TBackFaceChoice>(r.backface_mode);
    Paint();
    const TPixel p = PixelAt({0.3f, 0.4f, 0});
    const std::string centre = r.centre;
    if (centre == "red") {
      EXPECT_TRUE(LitRed(p)) << Describe(p);
    } else if (centre == "green") {
      EXPECT_TRUE(LitGreen(p)) << Describe(p);
    } else if (centre == "cap") {
      EXPECT_TRUE(PixelIs(p, kGreen)) << Describe(p);
    } else {
      EXPECT_TRUE(PixelIs(p, kBackground)) << Describe(p);
    }
    EXPECT_EQ(NearbyPixelIs({1, 0, 0}, {1, 0, 0}), r.red_outline);
  }
}

// A row across the box and the background on both sides.
std::set<uint32_t> ColoursOfMiddleRow(DrawingTest& t, int width) {
  std::set<uint32_t> colours;
  for (int x = 0; x < width; ++x) {
    (void)t;
    TPixel p{};
    gl.glReadPixels(x, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
  }
  return colours;
}

TEST_F(FramePaint, AntiAliasedFrameAveragesJitteredPasses) {
  BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
  FinishMeshes();
  FitCamera();
  Paint();
  const std::set<uint32_t> plain = ColoursOfMiddleRow(*this, kWidth);
  const TPixel plain_inside = PixelAt({0.2f, 0.3f, 1});
  EXPECT_EQ(plain.size(), 2u) << "background and the flat-lit face";

  g.Display.DrawFlags.AntiAliasFrame = true;
  EXPECT_EQ(Paint(true), -1.0f) << "an anti-aliased frame is not measured";
  EXPECT_FALSE(g.Display.DrawFlags.AntiAliasFrame) << "one-shot";
  const std::set<uint32_t> smooth = ColoursOfMiddleRow(*this, kWidth);
  EXPECT_GE(smooth.size(), 3u) << "blended pixels at the box's sides";
  const TPixel inside = PixelAt({0.2f, 0.3f, 1});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(inside[i], plain_inside[i], 2);
  EXPECT_TRUE(PixelIs(ReadPixel(1, 1), kBackground));
  // Only the box's sides blend: every colour of the row lies between background and face.
  for (uint32_t c : smooth) {
    const int green = (c >> 8) & 0xff;
    EXPECT_GE(green, Byte(kBackground.G) - 1);
    EXPECT_LE(green, plain_inside[1] + 1);
  }
}

TEST_F(FramePaint, FrameRateIsMeasuredOnlyForFullMainViewFrames) {
  BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
  FinishMeshes();
  FitCamera();
  struct Row {
    const char* name;
    bool main_view, moving, is_2d;
    bool measured;
  } rows[] = {
      {"main view", true, false, false, true},
      {"off-screen", false, false, false, false},
      {"moving view", true, true, false, false},
      {"2D", true, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Display.FramesPerSecond = 42.0f;
    g.Display.SmoothedFrameTime = 2 / 42.0f;
    g.Display.ViewInMotion = r.moving;
    g.Display.CurrentRenderState.Is3D = !r.is_2d;
    const float out = Paint(r.main_view);
    g.Display.CurrentRenderState.Is3D = 1;
    EXPECT_FALSE(g.Display.ViewInMotion) << "consumed by the frame";
    if (r.measured) {
      EXPECT_GT(out, 0.0f);
      EXPECT_EQ(out, g.Display.FramesPerSecond);
      EXPECT_NE(g.Display.SmoothedFrameTime, 2 / 42.0f);
    } else {
      EXPECT_EQ(out, r.is_2d ? 100.0f : -1.0f);
      EXPECT_EQ(g.Display.FramesPerSecond, 42.0f);
    }
  }
}

TEST(FrameRate, SmoothingRestartsWhenTheRateJumpsUp) {
  struct Row {
    const char* name;
    double seconds;
    float fallback, smoothed_before;
    float fps, smoothed;
  } rows[] = {
      {"steady 100 per second", 0.01, -1, 0.02f, 100.0f, 0.02f},
      {"ten times faster restarts", 0.001, -1, 0.02f, 1000.0f, 0.002f},
      {"slower is averaged", 0.02, -1, 0.02f, 2 / 0.03f, 0.03f},
      {"no counter: the millisecond rate", 0, 40, 0.02f, 2 / 0.035f, 0.035f},
      {"no rate at all: 100", 0, -1, 0.02f, 100.0f, 0.02f},
      {"first frame", 0.5, -1, 0, 2 / (0.5f + 0.000005f), 0.5f + 0.000005f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    float fps = 0, smoothed = r.smoothed_before;
    EXPECT_NEAR(UpdateFrameRate(r.seconds, r.fallback, fps, smoothed), r.fps, r.fps * 1e-4);
    EXPECT_NEAR(fps, r.fps, r.fps * 1e-4);
    EXPECT_NEAR(smoothed, r.smoothed, r.smoothed * 1e-4);
  }
}

// A wire frame whose colour is exactly the plain background is drawn inverted.
TEST_F(FramePaint, EdgesNeverVanishIntoAPlainBackground) {
  g.Scene.Materials[1].Red = kBackground.R;
  g.Scene.Materials[1].Green = kBackground.G;
  g.Scene.Materials[1].Blue = kBackground.B;
  BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
  FinishMeshes();
  FitCamera();
  for (int mode : {6, 10}) {
    SCOPED_TRACE(mode);
    g.Display.CurrentRenderState.RenderMode = static_cast<uint8_t>(mode);
    g.Display.CurrentRenderState.BlendBackground = 0;
    Paint();
    const TRgb inverted{1 - kBackground.R, 1 - kBackground.G, 1 - kBackground.B};
    EXPECT_TRUE(NearbyPixelIs({0, 1, 1}, inverted));
    // Over a gradient the edge keeps its own colour.
    g.Display.CurrentRenderState.BlendBackground = 1;
    Paint();
    EXPECT_FALSE(NearbyPixelIs({0, 1, 1}, inverted));
    if (mode == 6) {
      EXPECT_TRUE(NearbyPixelIs({0, 1, 1}, kBackground));
    }
  }
}

TEST_F(FramePaint, ShellsWithModesOfTheirOwn) {
  std::vector<TTriangle> t = Box({-3, -1, -1}, {-1, 1, 1});
  for (const TTriangle& x : Box({1, -1, -1}, {3, 1, 1})) t.push_back(x);
  BuildTestMesh(t);
  FinishMeshes();
  FitCamera();
  struct Row {
    int own_mode;
    bool face_drawn;  // the right box's face centre
    bool orange_box;
  } rows[] = {
      {-1, true, false}, {5, false, true}, {7, false, false}, {9, false, false}, {6, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.own_mode);
    ShellAt(1, -1)->RenderMode = r.own_mode;
    Paint();
    EXPECT_TRUE(LitGreen(PixelAt({-2.5f, 0.5f, 1}))) << "the other shell follows the view";
    EXPECT_EQ(LitGreen(PixelAt({2.5f, 0.5f, 1})), r.face_drawn);
    EXPECT_EQ(NearbyPixelIs({3, 0, 1}, {1, 0.5f, 0}), r.orange_box);
  }
}

// The specular colour of the material comes from the Shiness setting when the main view's
// context is set up, and the frame's highlight follows it: a face towards the viewer under the
// directional light gets (N.H)^65 x Shiness / 100 on top of its lit colour.
TEST_F(FramePaint, ShinessSettingSetsTheHighlight) {
  BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
  FinishMeshes();
  FitCamera();  // top view: the face at z = 1 looks at the viewer
  g.Display.CurrentRenderState.RenderMode = kModeShaded;
  const float* lp = g.Display.CurrentRenderState.LightPosition;
  const double ll = std::sqrt(lp[0] * lp[0] + lp[1] * lp[1] + lp[2] * lp[2]);
  const double hx = lp[0] / ll, hy = lp[1] / ll, hz = lp[2] / ll + 1;
  const double highlight = std::pow(hz / std::sqrt(hx * hx + hy * hy + hz * hz), 65);
  struct Row {
    int shiness;
    int red_rise;  // above the face's red channel without highlight
  } rows[] = {{0, 0},
              {50, Byte(static_cast<float>(0.5 * highlight))},
              {100, Byte(static_cast<float>(highlight))}};
  int dull = -1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shiness);
    g.Settings.Shiness = r.shiness;
    InitFrameContext();
    EXPECT_FLOAT_EQ(g.Display.MaterialSpecular[0], r.shiness / 100.0f);
    Paint();
    const TPixel face = PixelAt({0.2f, 0.3f, 1});
    if (dull < 0) dull = face[0];
    EXPECT_NEAR(face[0] - dull, r.red_rise, 3) << Describe(face);
  }
  EXPECT_GT(g.Display.MaxViewportWidth, 0);  // the set-up recorded the context's limits
  EXPECT_TRUE(g.Display.GLReady);
}

// On a screen with two device pixels to a logical one, the viewport counts logical pixels (as
// the mouse does) and the frame fills the device pixels: a pick at a logical pixel finds a shell
// exactly where the frame shows one around that pixel.
TEST_F(FramePaint, PickAtALogicalPixelHitsWhatTheDevicePixelsShow) {
  constexpr int w = kWidth / 2, h = kHeight / 2;
  std::vector<TTriangle> t = Box({-3, -1, -1}, {-1, 1, 1});
  for (const TTriangle& x : Octahedron({1.5f, 0.3f, 0}, 1.4f)) t.push_back(x);
  BuildTestMesh(t);
  FinishMeshes();
  g.Display.Viewport = {0, 0, w, h};
  g.Display.DevicePixelRatio = 2;
  FitCamera(ViewMatrix3D);
  g.Display.CurrentRenderState.RenderMode = kModeShaded;
  Paint();
  int compared = 0, hits = 0;
  for (int y = 1; y < h; ++y) {
    for (int x = 1; x < w; ++x) {
      // Logical window point (x, y) from the bottom left is the corner of four device pixels.
      int background = 0;
      for (int dy : {-1, 0})
        for (int dx : {-1, 0})
          background += PixelIs(ReadPixel(2 * x + dx, 2 * y + dy), kBackground);
      if (background != 0 && background != 4) continue;  // an edge runs through the point
      SCOPED_TRACE(testing::Message() << "logical " << x << ", " << y);
      // The mouse counts from the top, and the ray runs one pixel left of it.
      TVector3 hit, normal;
      TFacet* facet = nullptr;
      int file = 0, shell = 0;
      const bool found =
          PickFacet(x + 1, h - y, hit, normal, facet, file, shell, true, false, false);
      EXPECT_EQ(found, background == 0);
      ++compared;
      hits += found;
    }
  }
  EXPECT_GT(compared, w * h / 2);
  EXPECT_GT(hits, compared / 10);
  EXPECT_LT(hits, compared);
}

}  // namespace
}  // namespace vx::test
