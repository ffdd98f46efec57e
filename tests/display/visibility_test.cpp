#include "display/visibility.h"

#include "display/camera.h"
#include "model/globals.h"
#include "model/view_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace vx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// File 1: shell 1 shown, shell 2 hidden; file 2: shell 1 shown and exempt from the section.
// The section plane is z = 10 with side 1 kept (z >= 10); it is off until a test turns it on.
class AnnotationVisibility : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    g.Scene.FileCount = 2;
    g.Scene.Files.resize(3);
    for (int f = 1; f <= 2; ++f) {
      TFileSet& file = g.Scene.Files[f];
      file.ShellCount = f == 1 ? 2 : 1;
      file.Shells.resize(file.ShellCount + 1);
      for (int s = 1; s <= file.ShellCount; ++s) {
        file.Shells[s].BoxMin = {0, 0, 0};
        file.Shells[s].BoxMax = {1, 1, 1};
        file.Shells[s].Visible = 1;
      }
      file.BoxMin = {0, 0, 0};
      file.BoxMax = {1, 1, 1};
    }
    g.Scene.Files[1].Shells[2].Visible = 0;
    g.Scene.Files[2].Shells[1].SectionFlags = 1;
    g.Scene.CurrentFileIndex = 1;
    TRenderState& r = g.Display.CurrentRenderState;
    r.Is3D = 1;
    r.SectionPlane[0] = 0;
    r.SectionPlane[1] = 0;
    r.SectionPlane[2] = 1;
    r.SectionPlane[3] = -10;
    r.SectionSide = 1;
    r.SideMode = TSectionSideMode::Side1;
    g.Settings.Units = 1;
  }

  static int Add(const TAnnotation& a) {
    g.Scene.Annotations.push_back(std::make_unique<TAnnotation>(a));
    return static_cast<int>(g.Scene.Annotations.size()) - 1;
  }
  static TAnnotation Make(uint8_t kind, int file1, int shell1, int file2, int shell2) {
    TAnnotation a;
    a.Kind = kind;
    a.File1 = file1;
    a.Shell1 = shell1;
    a.File2 = file2;
    a.Shell2 = shell2;
    return a;
  }
};

TEST_F(AnnotationVisibility, ShownByToolAndAttachments) {
  struct Row {
    const char* name;
    int file1, shell1, file2, shell2;
    bool none, annotation, slide_show, painter, repair;
  } rows[] = {
      {"bound to no shell", 0, 0, -1, -1, true, true, true, false, false},
      {"shown shells", 1, 1, 2, 1, true, true, true, false, false},
      {"one end on a hidden shell", 1, 1, 1, 2, false, false, false, false, false},
      {"file beyond the loaded files", 3, 1, 0, 0, false, false, false, false, false},
      {"file beyond, no shell", 3, 0, 0, 0, true, true, true, false, false},
      {"shell beyond its file", 1, 5, 0, 0, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Scene.Annotations.clear();
    const int i = Add(Make(kAnnotationDistance, r.file1, r.shell1, r.file2, r.shell2));
    const std::pair<uint8_t, bool> modes[] = {{kToolNone, r.none},
                                              {kToolAnnotation, r.annotation},
                                              {kToolSlideShow, r.slide_show},
                                              {kToolPainter, r.painter},
                                              {kToolRepair, r.repair}};
    for (const auto& [tool, shown] : modes) {
      SCOPED_TRACE(static_cast<int>(tool));
      g.Display.CurrentRenderState.ToolMode = tool;
      EXPECT_EQ(AnnotationShown(i), shown);
      // Not shown counts as hidden, whatever the section does.
      EXPECT_EQ(AnnotationHiddenBySection(i), !shown);
    }
  }
  g.Scene.Annotations.clear();
  g.Scene.Annotations.push_back(nullptr);
  EXPECT_FALSE(AnnotationShown(0));
  EXPECT_FALSE(AnnotationHiddenBySection(0));
  EXPECT_FALSE(AnnotationShown(1));
  EXPECT_FALSE(AnnotationHiddenBySection(-1));
}

TEST_F(AnnotationVisibility, HiddenBySectionByKindSideModeAndExemption) {
  const TVector3 cut{0, 0, 0}, kept{0, 0, 20}, near{0, 0, 9.95f};
  struct Row {
    const char* name;
    uint8_t kind;
    int file2, shell2;  // side A is always file 1 shell 1
    TVector3 p1, p2, p3;
    bool on;
    uint8_t side_mode;
    int units;
    bool hidden;
  } rows[] = {
      {"section off", kAnnotationDistance, 1, 1, cut, cut, cut, false, 1, 1, false},
      {"both sides kept", kAnnotationDistance, 1, 1, kept, kept, kept, true, 3, 1, true},
      {"section only", kAnnotationBox, 1, 1, kept, kept, kept, true, 4, 1, true},
      {"distance both ends cut", kAnnotationDistance, 1, 1, cut, cut, kept, true, 1, 1, true},
      {"distance one end kept", kAnnotationDistance, 1, 1, cut, kept, cut, true, 1, 1, false},
      {"radius both cut", kAnnotationRadius, 1, 1, cut, cut, kept, true, 1, 1, true},
      {"thickness both cut", kAnnotationThickness, 1, 1, cut, cut, kept, true, 1, 1, true},
      {"edge both cut", kAnnotationEdgeLength, 1, 1, cut, cut, kept, true, 1, 1, true},
      {"0.05 mm inside the margin", kAnnotationDistance, 1, 1, near, near, kept, true, 1, 1, false},
      {"0.05 in inches is beyond it", kAnnotationDistance, 1, 1, near, near, kept, true, 1, 2,
       true},
      {"other side kept", kAnnotationDistance, 1, 1, kept, kept, kept, true, 2, 1, false},
      {"end on an exempt shell", kAnnotationDistance, 2, 1, cut, cut, cut, true, 1, 1, false},
      {"end bound to no shell", kAnnotationDistance, 0, 0, cut, cut, cut, true, 1, 1, false},
      {"angle cut at the apex", kAnnotationAngle, 1, 1, kept, kept, cut, true, 1, 1, true},
      {"angle kept at the apex", kAnnotationAngle, 1, 1, cut, cut, kept, true, 1, 1, false},
      {"point cut", kAnnotationPoint, 0, 0, cut, kept, kept, true, 1, 1, true},
      {"note cut", kAnnotationNote, 0, 0, cut, kept, kept, true, 1, 1, true},
      {"note kept", kAnnotationNote, 0, 0, kept, cut, cut, true, 1, 1, false},
      {"box never", kAnnotationBox, 1, 1, cut, cut, cut, true, 1, 1, false},
      {"background text never", kAnnotationBackgroundText, 1, 1, cut, cut, cut, true, 1, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Scene.Annotations.clear();
    TAnnotation a = Make(r.kind, 1, 1, r.file2, r.shell2);
    a.P1 = r.p1;
    a.P2 = r.p2;
    a.P3 = r.p3;
    const int i = Add(a);
    g.Display.CurrentRenderState.SectionOn = r.on;
    g.Display.CurrentRenderState.SideMode = static_cast<TSectionSideMode>(r.side_mode);
    g.Settings.Units = r.units;
    EXPECT_TRUE(AnnotationShown(i));
    EXPECT_EQ(AnnotationHiddenBySection(i), r.hidden);
  }
  // The point 0.05 mm on the removed side: kept for annotations, removed for picking.
  g.Display.CurrentRenderState.SectionOn = 1;
  g.Display.CurrentRenderState.SideMode = TSectionSideMode::Side1;
  g.Settings.Units = 1;
  EXPECT_FALSE(PointCutBySection(near));
  EXPECT_TRUE(PointRemovedBySection(near));
}

TEST_F(AnnotationVisibility, VisibleInACustomViewByItsShellStates) {
  TcView view;
  InitViewShellState(view, 1, 1, true);
  InitViewShellState(view, 1, 2, false);
  g.Scene.CustomViews.push_back(view);
  struct Row {
    const char* name;
    int file1, shell1, file2, shell2;
    bool visible;
  } rows[] = {
      {"no shell", 0, 0, -1, -1, true},
      {"visible shell", 1, 1, 0, 0, true},
      {"hidden shell", 1, 1, 1, 2, false},
      {"file beyond", 3, 1, 0, 0, false},
      {"shell unknown to the view", 2, 1, 0, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Scene.Annotations.clear();
    const int i = Add(Make(kAnnotationDistance, r.file1, r.shell1, r.file2, r.shell2));
    EXPECT_EQ(AnnotationVisibleInCView(0, i), r.visible);
    EXPECT_FALSE(AnnotationVisibleInCView(1, i));
    EXPECT_FALSE(AnnotationVisibleInCView(-1, i));
  }
  EXPECT_FALSE(AnnotationVisibleInCView(0, 5));
}

void ExpectBox(const TVector3& lo, const TVector3& hi, TVector3 want_lo, TVector3 want_hi) {
  EXPECT_NEAR(lo.X, want_lo.X, 1e-4);
  EXPECT_NEAR(lo.Y, want_lo.Y, 1e-4);
  EXPECT_NEAR(lo.Z, want_lo.Z, 1e-4);
  EXPECT_NEAR(hi.X, want_hi.X, 1e-4);
  EXPECT_NEAR(hi.Y, want_hi.Y, 1e-4);
  EXPECT_NEAR(hi.Z, want_hi.Z, 1e-4);
}

TEST_F(AnnotationVisibility, ExtentTakesAnchorsLabelsArcsAndOutlines) {
  g.Display.ViewState.ZoomFactor = 1;
  g.Display.ViewState.HalfSize = 100;  // view scale 100: a thickness mark reaches 10 beyond its end
  const double r2 = std::sqrt(0.5);
  struct Row {
    const char* name;
    TAnnotation a;
    TVector3 lo, hi;
  };
  auto make = [](uint8_t kind, TVector3 p1, TVector3 p2, TVector3 p3, TVector3 d1, TVector3 d2,
                 float l) {
    TAnnotation a;
    a.Kind = kind;
    a.P1 = p1;
    a.P2 = p2;
    a.P3 = p3;
    a.Dir1 = d1;
    a.Dir2 = d2;
    a.LeaderLength = l;
    return a;
  };
  TAnnotation outlined = make(kAnnotationDistance, {0, 0, 0}, {1, 0, 0}, {}, {0, 1, 0}, {}, 5);
  outlined.PointList1 = {{{0, 0, 100}}, {{0, -3, 0}}};
  outlined.OwnsList1 = true;
  outlined.PointList2 = {{{0, 0, -100}}};  // not owned: not drawn, not counted
  TAnnotation box = make(kAnnotationBox, {0, 0, 0}, {}, {}, {1, 0, 0}, {}, 1);
  box.File1 = 1;
  box.Shell1 = 0;
  Row rows[] = {
      {"distance",
       make(kAnnotationDistance, {0, 0, 0}, {1, 0, 0}, {}, {0, 1, 0}, {}, 5),
       {0, 0, 0},
       {1, 5, 0}},
      {"edge",
       make(kAnnotationEdgeLength, {0, 0, 0}, {2, 0, 0}, {}, {0, 0, -1}, {}, 4),
       {0, 0, -4},
       {2, 0, 0}},
      // Legs at 0 and 135 degrees: the arc of radius 9.5 passes its top at 90 degrees.
      {"angle",
       make(kAnnotationAngle, {50, 50, 50}, {50, 50, 50}, {0, 0, 0}, {1, 0, 0},
            {static_cast<float>(-r2), static_cast<float>(r2), 0}, 10),
       {static_cast<float>(-10 * r2), 0, 0},
       {10, 9.5f, 0}},
      {"point", make(kAnnotationPoint, {1, 1, 1}, {}, {}, {0, 0, 1}, {}, 2), {1, 1, 1}, {1, 1, 3}},
      {"note: only its label",
       make(kAnnotationNote, {50, 50, 50}, {}, {}, {1, 0, 0}, {}, 1),
       {51, 50, 50},
       {51, 50, 50}},
      {"radius",
       make(kAnnotationRadius, {0, 0, 0}, {2, 0, 0}, {}, {0, 1, 0}, {}, 3),
       {0, 0, 0},
       {2, 5, 0}},
      {"thickness",
       make(kAnnotationThickness, {0, 0, 0}, {0, 0, -2}, {}, {0, 0, 1}, {}, 3),
       {0, 0, -12},
       {0, 0, 3}},
      {"outline runs", outlined, {0, -3, 0}, {1, 5, 100}},
      {"box of its file", box, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Scene.Annotations.clear();
    Add(r.a);
    TVector3 lo, hi;
    AnnotationExtent(lo, hi, false, -1);
    ExpectBox(lo, hi, r.lo, r.hi);
  }

  // Background items, points that are no numbers and null entries add nothing.
  g.Scene.Annotations.clear();
  Add(make(kAnnotationBackgroundText, {40, 40, 0}, {100, 20, 0}, {}, {}, {}, 0));
  Add(make(kAnnotationPoint, {kNaN, 0, 0}, {}, {}, {0, 0, 0}, {}, 0));
  g.Scene.Annotations.push_back(nullptr);
  TVector3 lo, hi;
  AnnotationExtent(lo, hi, false, -1);
  EXPECT_FLOAT_EQ(lo.X, 1e20f);
  EXPECT_FLOAT_EQ(hi.X, -1e20f);
}

TEST_F(AnnotationVisibility, SceneExtentTakesInAnnotationsOutsideTheShells) {
  TAnnotation a;
  a.Kind = kAnnotationPoint;
  a.P1 = {0.5f, 0.5f, 0.5f};
  a.Dir1 = {0, 1, 0};
  a.LeaderLength = 9.5f;  // label at y = 10
  a.File1 = 1;
  a.Shell1 = 1;
  Add(a);
  TAnnotation hidden = a;  // on the hidden shell, label at y = -20
  hidden.Shell1 = 2;
  hidden.Dir1 = {0, -1, 0};
  hidden.LeaderLength = 20.5f;
  Add(hidden);
  TRenderState& r = g.Display.CurrentRenderState;
  struct Row {
    const char* name;
    uint8_t tool, show, is3d;
    bool with;
    float shown_lo_y, shown_hi_y, all_lo_y, all_hi_y;
  } rows[] = {
      {"displayed, no tool", kToolNone, 1, 1, true, 0, 10, -20, 10},
      {"displayed, slide show", kToolSlideShow, 1, 1, true, 0, 10, -20, 10},
      {"not displayed", kToolNone, 0, 1, true, 0, 1, -20, 10},
      {"annotation tool", kToolAnnotation, 0, 1, true, 0, 10, -20, 10},
      {"painter tool", kToolPainter, 1, 1, true, 0, 1, -20, 10},
      {"2D", kToolNone, 1, 0, true, 0, 1, 0, 1},
      {"without annotations", kToolNone, 1, 1, false, 0, 1, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    r.ToolMode = row.tool;
    r.ShowAnnotations = row.show;
    r.Is3D = row.is3d;
    const TSceneExtent x = CalcSceneExtent(0, 0, true, row.with);
    EXPECT_FLOAT_EQ(x.ShownMin.Y, row.shown_lo_y);
    EXPECT_FLOAT_EQ(x.ShownMax.Y, row.shown_hi_y);
    EXPECT_FLOAT_EQ(x.AllMin.Y, row.all_lo_y);
    EXPECT_FLOAT_EQ(x.AllMax.Y, row.all_hi_y);
    EXPECT_FLOAT_EQ(x.ShownMin.X, 0);
    EXPECT_FLOAT_EQ(x.ShownMax.X, 1);
    EXPECT_FLOAT_EQ(x.AllSpan, row.all_hi_y - row.all_lo_y);
  }
  // One file or shell only: no annotations.
  r.ToolMode = kToolNone;
  r.ShowAnnotations = 1;
  r.Is3D = 1;
  EXPECT_FLOAT_EQ(CalcSceneExtent(1, 0, true).AllMax.Y, 1);
  // The fit takes the shown annotation in.
  ZoomToFit();
  EXPECT_FLOAT_EQ(g.Display.ViewState.BoxMax.Y, 10);
  EXPECT_FLOAT_EQ(SceneRadius(), 10);
}

TEST_F(AnnotationVisibility, ExtentUnderACustomView) {
  // The view shows file 1 shell 1 moved 10 along x, hides file 1 shell 2 and does not know file
  // 2; a point annotation on shell 1 has its label at y = 10.
  TcView view;
  InitViewShellState(view, 1, 1, true);
  InitViewShellState(view, 1, 2, false);
  TShellViewState& moved = view.FileStates[1][1];
  moved.HasTransform = 1;
  moved.Transform.M[12] = 10;
  TAnnotation a;
  a.Kind = kAnnotationPoint;
  a.P1 = {0.5f, 0.5f, 0.5f};
  a.Dir1 = {0, 1, 0};
  a.LeaderLength = 9.5f;
  a.File1 = 1;
  a.Shell1 = 1;
  Add(a);
  struct Row {
    const char* name;
    uint8_t kind, explode, annotations;
    bool transformed, with;
    TVector3 shown_lo, shown_hi, all_lo, all_hi;
  } rows[] = {
      {"plain", kViewKind3D, 0, 0, true, false, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
      {"exploded", kViewKind3D, 1, 0, true, false, {10, 0, 0}, {11, 1, 1}, {0, 0, 0}, {11, 1, 1}},
      {"exploded, untransformed",
       kViewKind3D,
       1,
       0,
       false,
       false,
       {0, 0, 0},
       {1, 1, 1},
       {0, 0, 0},
       {1, 1, 1}},
      {"annotations shown",
       kViewKind3D,
       0,
       1,
       true,
       true,
       {0, 0, 0},
       {1, 10, 1},
       {0, 0, 0},
       {1, 10, 1}},
      {"annotations not shown",
       kViewKind3D,
       0,
       0,
       true,
       true,
       {0, 0, 0},
       {1, 1, 1},
       {0, 0, 0},
       {1, 10, 1}},
      {"2D view", kViewKind2D, 0, 1, true, true, {-5, -5, -5}, {5, 5, 5}, {-5, -5, -5}, {5, 5, 5}},
  };
  g.Display.CurrentRenderState.ToolMode = kToolRepair;  // the view ignores the tool's filter
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    view.Kind = row.kind;
    view.ShowExplode = row.explode;
    view.ShowAnnotations = row.annotations;
    g.Scene.CustomViews.assign(1, view);
    const TSceneExtent x = CalcCViewSceneExtent(0, row.transformed, row.with);
    ExpectBox(x.ShownMin, x.ShownMax, row.shown_lo, row.shown_hi);
    ExpectBox(x.AllMin, x.AllMax, row.all_lo, row.all_hi);
  }
  const TSceneExtent none = CalcCViewSceneExtent(3, true, true);
  ExpectBox(none.AllMin, none.AllMax, {-5, -5, -5}, {5, 5, 5});
}

TEST_F(AnnotationVisibility, TheFitOfTheLayoutTakesInThePlatform) {
  TRPPlatform& p = g.Store.PlatformList[0];
  p.SizeX = 200;
  p.SizeY = 150;
  p.PartZ0 = -3;
  TRenderState& r = g.Display.CurrentRenderState;
  r.ToolMode = kToolLayout;
  TSceneExtent x = CalcSceneExtent(0, 0, true, true, true);
  ExpectBox(x.ShownMin, x.ShownMax, {0, 0, -3}, {200, 150, 1});
  ExpectBox(x.AllMin, x.AllMax, {0, 0, -3}, {200, 150, 1});
  EXPECT_FLOAT_EQ(x.AllSpan, 200);
  x = CalcSceneExtent(1, 0, true, true, true);  // one file: no platform
  ExpectBox(x.AllMin, x.AllMax, {0, 0, 0}, {1, 1, 1});
  r.ToolMode = kToolNone;
  x = CalcSceneExtent(0, 0, true, true, true);
  ExpectBox(x.AllMin, x.AllMax, {0, 0, 0}, {1, 1, 1});
  r.ToolMode = kToolLayout;
  ZoomToFit();
  EXPECT_FLOAT_EQ(g.Display.ViewState.BoxMax.X, 200);
  EXPECT_FLOAT_EQ(g.Display.ViewState.SceneSize, 200);
}

}  // namespace
}  // namespace vx
