#include "app/window_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

TEST(ToolMode, Precedence) {
  struct Case {
    const char* Name;
    TUiState State;
    int Expected;
  };
  auto t = [](auto set) {
    TUiState s;
    set(s);
    return s;
  };
  const Case cases[] = {
      {"none", TUiState{}, 0},
      {"painter and explode", t([](TUiState& s) { s.Tools.Painter = s.Tools.Explode = true; }), 10},
      {"slide show and painter", t([](TUiState& s) { s.Tools.SlideShow = s.Tools.Painter = true; }),
       100},
      {"2D wins over all",
       t([](TUiState& s) { s.ViewChecks.Mode2D = s.Tools.SlideShow = s.Tools.Repair = true; }),
       200},
      {"information and placement",
       t([](TUiState& s) { s.Tools.Information = s.Tools.Placement = true; }), 4},
      {"layout is overridden by painter",
       t([](TUiState& s) { s.Tools.RPLayout = s.Tools.Painter = true; }), 2},
      {"wall thickness over draft angle",
       t([](TUiState& s) { s.Tools.WallThickness = s.Tools.AngleAnalysis = true; }), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CurrentToolMode(c.State), c.Expected);
  }
}

TEST(RenderState, FieldsFromTheChecks) {
  struct Case {
    const char* Name;
    void (*Set)(TRenderInputs&);
    void (*Check)(const TRenderState&);
  };
  const Case cases[] = {
      {"2D: custom wins over white",
       [](TRenderInputs& in) {
         in.Mode3D = false;
         in.Backgr2DWhite = in.Backgr2DCustom = true;
         in.Custom2DRed = 0.1f;
         in.BackgroundBlend = true;
       },
       [](const TRenderState& rs) {
         EXPECT_FLOAT_EQ(rs.BackgroundRed, 0.1f);
         EXPECT_EQ(rs.BlendBackground, 0);
         EXPECT_EQ(rs.Is3D, 0);
       }},
      {"2D white",
       [](TRenderInputs& in) {
         in.Mode3D = false;
         in.Backgr2DWhite = true;
       },
       [](const TRenderState& rs) { EXPECT_FLOAT_EQ(rs.BackgroundGreen, 1.0f); }},
      {"3D background and blend",
       [](TRenderInputs& in) {
         in.BackgroundBlue = 0.3f;
         in.BackgroundTop = 0.5f;
         in.BackgroundBlend = true;
       },
       [](const TRenderState& rs) {
         EXPECT_FLOAT_EQ(rs.BackgroundBlue, 0.3f);
         EXPECT_FLOAT_EQ(rs.BackgroundTop, 0.5f);
         EXPECT_EQ(rs.BlendBackground, 1);
       }},
      {"back faces: the last checked wins",
       [](TRenderInputs& in) { in.BackfacesSame = in.BackfacesNone = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.BackfaceMode, TBackFaceChoice::None); }},
      {"drag mode: explode panel found last",
       [](TRenderInputs& in) {
         in.DragNTransPanelVisible = in.DragNTransRotate = true;
         in.ExplodePanelVisible = in.ExplodeMove = true;
       },
       [](const TRenderState& rs) {
         EXPECT_EQ(rs.DragMode, TDragMode::Move);
         EXPECT_EQ(rs.ExplodeShown, 1);
       }},
      {"drag buttons of a hidden panel do not count",
       [](TRenderInputs& in) { in.DragNTransMove = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.DragMode, TDragMode::None); }},
      {"mirror plane is the item + 1 while the panel shows",
       [](TRenderInputs& in) {
         in.MirrorPanelVisible = true;
         in.MirrorPlaneItem = 2;
       },
       [](const TRenderState& rs) { EXPECT_EQ(rs.MirrorPlane, 3); }},
      {"explode shown needs the item enabled", [](TRenderInputs& in) { in.ExplodeChecked = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.ExplodeShown, 0); }},
      {"pick markers: repair on its move page",
       [](TRenderInputs& in) {
         in.Tools.Repair = true;
         in.RepairTabMoveOrNew = true;
       },
       [](const TRenderState& rs) { EXPECT_EQ(rs.ShowPickMarkers, 1); }},
      {"pick markers: annotation auto with the vertex filter",
       [](TRenderInputs& in) { in.Tools.Annotation = in.DimAuto = in.DimFilterVertex = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.ShowPickMarkers, 1); }},
      {"pick markers: radius needs option 2",
       [](TRenderInputs& in) { in.Tools.Annotation = in.DimRadius = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.ShowPickMarkers, 0); }},
      {"pick markers: placement by points",
       [](TRenderInputs& in) { in.Tools.Placement = in.PlacePointPick = true; },
       [](const TRenderState& rs) {
         EXPECT_EQ(rs.ShowPickMarkers, 1);
         EXPECT_EQ(rs.ToolMode, 4);
       }},
      {"pick markers: tool states without their tool do nothing",
       [](TRenderInputs& in) { in.RepairTabMoveOrNew = in.DimVertex = in.PlacePointPick = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.ShowPickMarkers, 0); }},
      {"slide show and painter give 100",
       [](TRenderInputs& in) { in.Tools.SlideShow = in.Tools.Painter = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.ToolMode, 100); }},
      {"rotate about centre needs a valid centre",
       [](TRenderInputs& in) { in.RotateScreenCenter = true; },
       [](const TRenderState& rs) { EXPECT_EQ(rs.RotateAboutCentre, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRenderInputs in;
    c.Set(in);
    TPendingRotation pending;
    TCamera camera;
    TRenderState rs;
    rs.RefreshOnPaint = 0;
    FillRenderState(in, pending, camera, rs);
    c.Check(rs);
    EXPECT_EQ(rs.RefreshOnPaint, 1);
  }
}

TEST(RenderState, SectionValuesFrozenWhileOff) {
  TRenderInputs in;
  in.SectionChecked = true;
  in.SectionPlane[3] = 7;
  in.SideMode = 3;
  TPendingRotation pending;
  TCamera camera;
  TRenderState rs;
  FillRenderState(in, pending, camera, rs);
  EXPECT_FLOAT_EQ(rs.SectionPlane[3], 7);
  in.SectionChecked = false;
  in.SectionPlane[3] = 9;
  in.SideMode = 1;
  FillRenderState(in, pending, camera, rs);
  EXPECT_EQ(rs.SectionOn, 0);
  EXPECT_FLOAT_EQ(rs.SectionPlane[3], 7);
  EXPECT_EQ(rs.SideMode, TSectionSideMode::BothSides);
  in.SectionChecked = true;
  FillRenderState(in, pending, camera, rs);
  EXPECT_FLOAT_EQ(rs.SectionPlane[3], 9);
}

TEST(RenderState, PendingRotationAppliedOnce) {
  TRenderInputs in;
  TPendingRotation pending;
  pending.Angle = 90;
  pending.Axis = TVector3{0, 0, 5};  // normalised before use
  TCamera camera;
  TRenderState rs;
  FillRenderState(in, pending, camera, rs);
  EXPECT_FLOAT_EQ(pending.Angle, 0);
  // A quarter turn about z: the x row of the rotation becomes the y direction.
  EXPECT_NEAR(std::fabs(camera.Rotation[1]), 1.0f, 1e-6f);
  EXPECT_NEAR(camera.Rotation[0], 0.0f, 1e-6f);
  EXPECT_EQ(rs.Camera.Rotation[1], camera.Rotation[1]);
  const TMatrix4 after = camera.Rotation;
  FillRenderState(in, pending, camera, rs);  // angle 0 now: nothing turns
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera.Rotation[i], after[i]);
}

TEST(FastMoveAuto, Thresholds) {
  struct Case {
    float Fps;
    bool Before, After;
  };
  const Case cases[] = {{0.5f, false, true}, {1.5f, true, true},  {1.5f, false, false},
                        {2.0f, true, true},  {2.5f, true, false}, {0.0f, false, false},
                        {-1.0f, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fps);
    bool active = c.Before;
    UpdateFastMoveAuto(true, c.Fps, 1, 2, active);
    EXPECT_EQ(active, c.After);
  }
  bool active = false;
  UpdateFastMoveAuto(false, 0.5f, 1, 2, active);
  EXPECT_FALSE(active);
}

TEST(StatusTexts, Formats) {
  EXPECT_EQ(StatusTrianglesText(0), "Triangles: ");
  EXPECT_EQ(StatusTrianglesText(1152), "Triangles:    1152");
  EXPECT_EQ(StatusTrianglesText(123456789), "Triangles: 123456789");
  EXPECT_EQ(StatusFilesText(0), "Files: ");
  EXPECT_EQ(StatusFilesText(2), "Files:       2");
  EXPECT_EQ(StatusResolutionText(32), "Resolution: 32");
  EXPECT_EQ(StatusSelectedText(0), "Selected:       0");
  EXPECT_EQ(StatusCoordinateText('x', 1.5), "x:   1.500");
  EXPECT_EQ(StatusCoordinateText('x', 999999.9), "x: 999999.900");
  EXPECT_EQ(StatusCoordinateText('x', 1000000), "x:   1e+06");
  EXPECT_EQ(StatusCoordinateText('y', -1000000), "y:  -1e+06");
  EXPECT_EQ(StatusDimensionsHint({-1, 0, 2}, {1.5f, 0.25f, 102.25f}),
            "Dimensions\r\nX: 2.50   Y: 0.25   Z: 100.25");
}

TEST(HelpContext, Table) {
  struct Case {
    const char* Name;
    THelpInputs In;
    int Expected;
  };
  THelpInputs section_and_move;
  section_and_move.SectionChecked = section_and_move.MovePanel = true;
  THelpInputs move_and_drag;
  move_and_drag.MovePanel = move_and_drag.DragNTransPanel = true;
  THelpInputs tool;
  tool.ToolMode = 9;
  THelpInputs mode_2d;
  mode_2d.ToolMode = 200;
  THelpInputs slide;
  slide.ToolMode = 100;
  const Case cases[] = {{"nothing", THelpInputs{}, 1000},
                        {"section wins over the move panel", section_and_move, 11000},
                        {"the later panel wins", move_and_drag, 11275},
                        {"information", tool, 11250},
                        {"2D", mode_2d, 10700},
                        {"slide show", slide, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HelpContextFor(c.In), c.Expected);
  }
}

TEST(NewSceneMask, ViewBitOnlyIn3D) {
  EXPECT_EQ(NewSceneEffectiveMask(kNewScene3D, true), kNewScene3D | kNewSceneView);
  EXPECT_EQ(NewSceneEffectiveMask(kNewScene3D, false), kNewScene3D);
  EXPECT_EQ(NewSceneEffectiveMask(kNewScene2D, true), kNewScene2D);
  EXPECT_EQ(NewSceneEffectiveMask(0, true), 0);
}

TEST(FullScreenRules, CursorTable) {
  const struct {
    int id, screen;
  } rows[] = {{0, 0},    {12, 12}, {13, 15}, {111, 11}, {115, 15},
              {117, 17}, {1, -1},  {16, -1}, {114, -1}, {116, -1}};
  for (const auto& r : rows) EXPECT_EQ(FullScreenCursor(r.id), r.screen) << "id " << r.id;
}

TEST(FullScreenRules, MouseStateKeepsOneButtonAndNoKeys) {
  auto state = [](bool left, bool right, bool middle) {
    TShiftState s;
    s.Shift = s.Ctrl = s.Alt = true;
    s.Left = left;
    s.Right = right;
    s.Middle = middle;
    return s;
  };
  const struct {
    bool l, r, m;     // held
    bool el, er, em;  // passed on
  } rows[] = {{false, false, false, false, false, false},
              {true, false, false, true, false, false},
              {true, true, false, false, true, false},
              {true, true, true, false, false, true},
              {false, true, true, false, false, true}};
  for (const auto& row : rows) {
    const TShiftState out = FullScreenShiftState(state(row.l, row.r, row.m));
    EXPECT_FALSE(out.Shift || out.Ctrl || out.Alt);
    EXPECT_EQ(out.Left, row.el);
    EXPECT_EQ(out.Right, row.er);
    EXPECT_EQ(out.Middle, row.em);
  }
}

// The preset buttons show the last preset whose position equals the light's exactly; a light
// dragged next to a preset, or a stored default that equals another preset, are the edge cases.
TEST(LightPresets, TheButtonsShowTheLastExactlyMatchingPreset) {
  const float normal[4] = {4, 4, 26, 0};
  const float centred[4] = {0, 0, 30, 0};
  const struct {
    float Light[3];
    const float* Stored;
    int Shown;
  } cases[] = {
      {{-8, 8, 24}, normal, 1}, {{-8, -8, 24}, normal, 2}, {{8, 8, 24}, normal, 3},
      {{8, -8, 24}, normal, 4}, {{4, 4, 26}, normal, 5},   {{0, 0, 30}, normal, 6},
      {{8, 8, 25}, normal, 7},   // dragged onto (8, 8): z 25, not the preset's 24
      {{0, 0, 27}, normal, 7},   // a press at the centre
      {{0, 0, 30}, centred, 6},  // the default equals "Center": the later button shows
      {{4, 4, 26}, centred, 7},
  };
  for (const auto& c : cases) {
    const float light[4] = {c.Light[0], c.Light[1], c.Light[2], 0};
    EXPECT_EQ(LightPresetOf(light, c.Stored), c.Shown)
        << c.Light[0] << " " << c.Light[1] << " " << c.Light[2];
  }
  float p[4];
  LightPresetPosition(5, normal, p);
  EXPECT_EQ(p[2], 26) << "Normal is the stored default";
  LightPresetPosition(2, normal, p);
  EXPECT_EQ(p[0], -8);
  EXPECT_EQ(p[1], -8);
  EXPECT_EQ(p[3], 0);
}

}  // namespace
}  // namespace vx
