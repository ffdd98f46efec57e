// The processing of a kept file after its reader: smoothing of STL data, the scale factor of small
// VRML models, the removal of empty shells a reader built, and what viewer mode leaves out.
#include "import_support.h"

#include "elements/element_services.h"
#include "import/common/intake.h"
#include "import/loader.h"
#include "model/facet_fields.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/services.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// Counts the window's notices of a changed control state.
class TUiStateHooks : public TScriptedHooks {
 public:
  void UiStateChanged() override { ++Changes; }
  int Changes = 0;
};

class AfterLoad : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    SetUiHooks(&ui_);
  }
  std::string Shown() const {
    std::string all;
    for (const auto& m : ui_.Messages) all += m.Text + "\n";
    return all;
  }
  TUiStateHooks ui_;
};

// A read of one unit triangle in a material of its own.
void ReadOneTriangle() {
  InitVertexHash();
  TImportFacet f;
  f.Vertex2 = {1, 0, 0};
  f.Vertex3 = {0, 1, 0};
  AddMaterial(0.5f, 0.5f, 0.5f);
  AddTriangle(kFacetFlat, f, {}, {}, {}, g.Scene.MaterialCount);
  FreeVertexHash();
  g.Load.LoadSucceeded = true;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// Two facets folded along the y axis: the first lies in z = 0, the second rises by `degrees`.
std::string FoldStl(double degrees) {
  const double t = std::tan(degrees * 3.14159265358979323846 / 180.0);
  auto facet = [](const std::string& a, const std::string& b, const std::string& c) {
    return "facet normal 0 0 1\nouter loop\nvertex " + a + "\nvertex " + b + "\nvertex " + c +
           "\nendloop\nendfacet\n";
  };
  return "solid fold\n" + facet("0 0 0", "1 0 0", "0 1 0") +
         facet("0 0 0", "0 1 0", "-1 0 " + Num(t)) + "endsolid fold\n";
}

TEST_F(AfterLoad, StlFoldsWithinTheSmoothingAngleComeOutSmoothed) {
  struct Row {
    const char* name;
    const char* file;
    double fold;
    float smooth_angle;
    uint8_t kind;
    bool blended;  // the corner on the fold takes the other facet's normal into account
  } rows[] = {
      {"fold of 8 degrees, angle 30", "fold.stl", 8, 30, kFacetSmoothed, true},
      {"fold of 60 degrees, angle 30: each facet keeps its own normal", "steep.stl", 60, 30,
       kFacetSmoothed, false},
      {"angle 0: flat facets", "flat.stl", 8, 0, kFacetFlat, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    g.Settings.Smooth_Angle = r.smooth_angle;
    g.UiState.Display.Smooth = false;
    ui_.Changes = 0;
    const int file = LoadSingleFile(WriteFile(r.file, FoldStl(r.fold)));
    ASSERT_EQ(file, 1) << Shown();
    ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
    int facets = 0;
    for (const TFacet* f = g.Scene.Files[1].Shells[1].Facets; f; f = f->Next, ++facets) {
      EXPECT_EQ(f->NormalKind, r.kind);
      // The corner at the fold's far end (0, 1, 0) is shared by both facets.
      for (int k = 0; k < 3; ++k) {
        const TVertex& v = *f->Vertex[k];
        if (!(v.X == 0 && v.Y == 1 && v.Z == 0)) continue;
        const double own = std::atan2(f->Normal.X, f->Normal.Z);
        const double corner = std::atan2(CornerNormalOf(*f, k).X, CornerNormalOf(*f, k).Z);
        const double fold = r.fold * 3.14159265358979 / 180;
        if (r.blended) {
          EXPECT_GT(corner, 0.01 * fold);  // strictly between the two facet normals
          EXPECT_LT(corner, 0.99 * fold);
        } else {
          EXPECT_NEAR(corner, own, 1e-6);
        }
      }
    }
    EXPECT_EQ(facets, 2);
    // A smoothing run ticks the smooth display and tells the window.
    EXPECT_EQ(g.UiState.Display.Smooth, r.smooth_angle > 0);
    EXPECT_EQ(ui_.Changes > 0, r.smooth_angle > 0);
    EXPECT_SCENE_SOUND(1);
  }
}

TEST_F(AfterLoad, MeshFormatsKeepTheirNormals) {
  // An OBJ file (LoadFlags 17) is not smoothed, whatever the angle.
  g.Settings.Smooth_Angle = 30;
  const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv -1 0 0.14\nf 1 2 3\nf 1 3 4\n";
  ASSERT_EQ(LoadSingleFile(WriteFile("fold.obj", obj)), 1) << Shown();
  for (const TFacet* f = g.Scene.Files[1].Shells[1].Facets; f; f = f->Next)
    EXPECT_EQ(f->NormalKind, kFacetFlat);
}

std::string VrmlTriangle(float size) {
  const std::string s = Num(size);
  return "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
         "  coord Coordinate { point [ 0 0 0, " +
         s + " 0 0, 0 " + s +
         " 0 ] }\n"
         "  coordIndex [ 0 1 2 -1 ]\n} }\n";
}

TEST_F(AfterLoad, SmallModelsAreScaledByAThousandOutsideViewerMode) {
  struct Row {
    const char* name;
    const char* file;
    float size;
    bool viewer;
    float width;
  } rows[] = {
      {"half a unit wide", "small.wrl", 0.5f, false, 500},
      {"an Inventor file alike", "small.iv", 0.5f, false, 500},
      {"one unit or more stays", "large.wrl", 2, false, 2},
      {"viewer mode leaves it", "small.wrl", 0.5f, true, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    ui_.Messages.clear();
    g.Startup.ViewerMode = r.viewer;
    std::string text = VrmlTriangle(r.size);
    if (std::string(r.file).ends_with(".iv")) text = "#Inventor V2.1 ascii\n" + text.substr(16);
    ASSERT_EQ(LoadSingleFile(WriteFile(r.file, text)), 1) << Shown();
    EXPECT_FLOAT_EQ(g.Scene.Files[1].BoxMax.X - g.Scene.Files[1].BoxMin.X, r.width);
    EXPECT_FLOAT_EQ(g.Scene.Files[1].BoxMin.X, 0);  // about the origin
    EXPECT_EQ(g.Load.ImportScaleFactor, r.viewer ? 1000.0f : 1.0f);
    EXPECT_SCENE_SOUND(1);
  }
}

TEST_F(AfterLoad, ViewerModeSkipsTheCadCorrections) {
  for (bool viewer : {false, true}) {
    SCOPED_TRACE(viewer ? "viewer" : "full program");
    ResetProgramState();
    BindServiceDoubles();
    ui_.Messages.clear();
    int oriented = 0;
    Services().AutoOrientFacets = [&](int) { ++oriented; };
    g.Startup.ViewerMode = viewer;
    g.Settings.Units = 1;
    SetCADFileLauncher([](int, const std::string&) {
      ReadOneTriangle();
      g.Load.CADUnitScale = 25.4f;
      g.Load.CADUnitString = "inch";
    });
    ui_.Answers = {mrYes};
    ASSERT_EQ(LoadSingleFile(WriteFile("part.igs", "x")), 1);
    // Orientation, the unit question and its scaling belong to the full program only.
    EXPECT_EQ(oriented, viewer ? 0 : 1);
    EXPECT_EQ(ui_.Messages.size(), viewer ? 0u : 1u);
    EXPECT_FLOAT_EQ(g.Scene.Files[1].BoxMax.X, viewer ? 1.0f : 25.4f);
  }
}

TEST_F(AfterLoad, EmptyShellsAReaderBuiltAreRemoved) {
  // A reader that builds its shells (here one "All Facets") and leaves empty ones before and
  // behind it: they go, with their custom-view states.
  g.Scene.CustomViews.resize(1);
  SetLoadTypeReader(kLoadASC, [](const std::string&) {
    ReadOneTriangle();
    MakeSingleShell(g.Load.LoadFileIndex);
    TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
    TShell empty;
    empty.Name = "empty";
    file.Shells.insert(file.Shells.begin() + 1, empty);
    file.Shells.push_back(empty);
    file.ShellCount = 3;
    for (TcView& view : g.Scene.CustomViews)
      for (int s = 1; s <= 3; ++s) InitViewShellState(view, g.Load.LoadFileIndex, s, true);
    return TStatus::Success();
  });
  ASSERT_EQ(LoadSingleFile(WriteFile("built.asc", "x")), 1) << Shown();
  const TFileSet& file = g.Scene.Files[1];
  ASSERT_EQ(file.ShellCount, 1);
  EXPECT_EQ(file.Shells[1].Name, "All Facets");
  EXPECT_EQ(file.Shells[1].FacetCount, 1);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[1].size(), 2u);  // entry 0 and the one shell
  EXPECT_SCENE_SOUND(1);
}

// A binary STL of the given triangles (nine coordinates each).
std::string BinaryStl(const std::vector<std::vector<float>>& triangles) {
  std::string s(80, ' ');
  const uint32_t count = static_cast<uint32_t>(triangles.size());
  s.append(reinterpret_cast<const char*>(&count), 4);
  for (const std::vector<float>& t : triangles) {
    const float normal[3] = {0, 0, 0};
    s.append(reinterpret_cast<const char*>(normal), sizeof normal);
    s.append(reinterpret_cast<const char*>(t.data()), 9 * sizeof(float));
    s.append(2, '\0');
  }
  return s;
}

TEST_F(AfterLoad, ASiteOfTenKilometresSortsByItsBoxWithoutWrapping) {
  // The first triangle spans a box of 1e7 x 1e7 x 1e7 (1e21, beyond the largest key), the second
  // one of 1 x 1 x 0. The element list's sort on load (by box volume, descending) must still put
  // the site first.
  InitElementServices();
  g.Settings.SortShellsOnLoad = 3;
  g.Settings.SortShellsOnLoadDirection = 2;
  const std::string path = WriteFile(
      "site.stl", BinaryStl({{0, 0, 0, 1e7f, 0, 0, 0, 1e7f, 1e7f}, {5, 5, 5, 6, 5, 5, 5, 6, 5}}));
  ASSERT_EQ(LoadSingleFile(path), 1) << Shown();
  const TFileSet& file = g.Scene.Files[1];
  ASSERT_EQ(file.ShellCount, 2);
  EXPECT_GT(file.Shells[1].BoxMax.X, 1e6f) << "the large shell comes first";
  EXPECT_LT(file.Shells[2].BoxMax.X, 10.0f);
  EXPECT_SCENE_SOUND(1);
  BindServiceDoubles();
}

}  // namespace
}  // namespace vx::test
