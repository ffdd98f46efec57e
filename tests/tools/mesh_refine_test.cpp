// Refinement of a copy of the active file: no iterations copy it unchanged; an edge no longer
// than the maximum is kept; the square of two triangles becomes eight around shared midpoints;
// closed meshes with coordinates on both sides of zero stay closed and keep their volume (admesh
// agrees); an iteration that would pass the facet budget is refused with the message; Esc
// answered Yes discards the copy.
#include "tools/mesh_refine.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"
#include "support/temp_dir.h"
#include "tools/repair_mesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

// Scripted answers, with an Esc pressed while the window waits for the work (the first time it
// processes messages) when asked for.
class TEscHooks : public TScriptedHooks {
 public:
  bool EscDuringRun = false;
  void ProcessMessages() override {
    if (EscDuringRun) EscPresses = 1;
    EscDuringRun = false;
  }
};

class MeshRefine : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  int Active(const std::vector<TTriangle>& triangles, const char* name = "part") {
    const int file = BuildTestMesh(triangles, name);
    g.Scene.CurrentFileIndex = file;
    g.Scene.Data3DLoaded = true;
    return file;
  }
  TEscHooks hooks_;
};

double Volume(int file) {
  std::vector<const TFacet*> fs;
  for (int s = 1; s <= FileAt(file).ShellCount; ++s)
    for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next) fs.push_back(f);
  return SignedVolumeOfFacets(fs.data(), fs.size());
}

float LongestEdge(int file) {
  float longest = 0;
  for (int s = 1; s <= FileAt(file).ShellCount; ++s)
    for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next)
      for (int k = 0; k < 3; ++k)
        longest = std::max(longest, VectorLength(VertexPosition(*f->Vertex[NextCorner(k)]) -
                                                 VertexPosition(*f->Vertex[k])));
  return longest;
}

int OpenEdges(int file) {
  int open = 0;
  for (int s = 1; s <= FileAt(file).ShellCount; ++s)
    for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next)
      for (const TFacet* n : f->Neighbour) open += n ? 0 : 1;
  return open;
}

TEST_F(MeshRefine, NoIterationsCopyTheFileUnchangedUnderItsNewName) {
  const int source = Active(test::Box({0, 0, 0}, {1, 2, 3}), "bracket");
  int copy = 0;
  EXPECT_EQ(ReMeshActiveFile(0, 0.1f, &copy), TRefineOutcome::Done);
  ASSERT_EQ(copy, source + 1);
  EXPECT_EQ(g.Scene.CurrentFileIndex, copy);
  EXPECT_EQ(FileAt(copy).Name, "Mesh_bracket");
  EXPECT_EQ(FileAt(copy).FacetTotal, 12);
  EXPECT_EQ(FileAt(source).FacetTotal, 12);
  EXPECT_SCENE_SOUND(0);
}

TEST_F(MeshRefine, EdgesNoLongerThanTheMaximumStay) {
  // The square's sides are 10, its diagonal 14.14.
  const std::vector<TTriangle> square = {
      {TVector3{0, 0, 0}, TVector3{10, 0, 0}, TVector3{10, 10, 0}},
      {TVector3{0, 0, 0}, TVector3{10, 10, 0}, TVector3{0, 10, 0}}};
  const struct {
    float Max;
    int Facets, Vertices;
  } rows[] = {{15, 2, 4},  // longer than every edge
              {10, 4, 5},  // the sides equal the maximum: only the diagonal splits
              {6, 8, 9}};  // everything splits; the diagonal's midpoint is shared
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Max);
    ResetProgramState();
    test::BindServiceDoubles();
    const int file = Active(square);
    EXPECT_EQ(RefineMesh(file, 1, r.Max), TRefineOutcome::Done);
    EXPECT_EQ(FileAt(file).FacetTotal, r.Facets);
    EXPECT_EQ(FileAt(file).VertexTotal, r.Vertices);
    EXPECT_NEAR(Volume(file), 0, 1e-6);
    double area = 0;
    for (const TFacet* f = FileAt(file).Shells[1].Facets; f; f = f->Next) {
      TVector3 n;
      FacetNormal(*f, n);
      EXPECT_GT(n.Z, 0.99f) << "every piece keeps the orientation";
      const TVector3 a = VertexPosition(*f->Vertex[1]) - VertexPosition(*f->Vertex[0]);
      const TVector3 b = VertexPosition(*f->Vertex[2]) - VertexPosition(*f->Vertex[0]);
      TVector3 c;
      VectorCross(a, b, c);
      area += VectorLength(c) / 2;
    }
    EXPECT_NEAR(area, 100, 1e-3);
    EXPECT_SCENE_SOUND(file);
  }
}

void WriteStl(int file, const std::string& path) {
  std::ofstream out(path);
  out << "solid refined\n";
  for (int s = 1; s <= FileAt(file).ShellCount; ++s)
    for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next) {
      out << "facet normal 0 0 0\nouter loop\n";
      for (const TVertex* v : f->Vertex) {
        char line[128];
        std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", v->X, v->Y, v->Z);
        out << line;
      }
      out << "endloop\nendfacet\n";
    }
  out << "endsolid refined\n";
}

struct TClosedCase {
  const char* Name;
  std::vector<TTriangle> Mesh;
  int Iterations;
  float Max;
};

class MeshRefineClosed : public MeshRefine, public ::testing::WithParamInterface<TClosedCase> {};

TEST_P(MeshRefineClosed, ClosedMeshesAcrossZeroStayClosed) {
  const TClosedCase& c = GetParam();
  const int file = Active(c.Mesh);
  const double volume = Volume(file);
  const float longest = LongestEdge(file);
  ASSERT_EQ(RefineMesh(file, c.Iterations, c.Max), TRefineOutcome::Done);
  EXPECT_LT(LongestEdge(file), longest / 4);
  EXPECT_GT(FileAt(file).FacetTotal, static_cast<int>(c.Mesh.size()) * 4);
  EXPECT_EQ(OpenEdges(file), 0);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  EXPECT_NEAR(Volume(file), volume, 1e-3 * std::abs(volume));
  EXPECT_SCENE_SOUND(file);
  if (std::system("command -v admesh > /dev/null 2>&1") != 0) VX_MISSING("admesh is not installed");
  const std::string path =
      test::ProcessTempPath(std::string("refined_") + c.Name + ".stl").string();
  WriteStl(file, path);
  const std::string report_path = path + ".txt";
  ASSERT_EQ(std::system(("admesh '" + path + "' > '" + report_path + "' 2>&1").c_str()), 0);
  std::ifstream in(report_path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  for (const char* line : {"Total disconnected facets        :     0                   0",
                           "Edges fixed           :     0", "Facets added          :     0",
                           "Backwards edges       :     0"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P(
    MeshRefine, MeshRefineClosed,
    ::testing::Values(TClosedCase{"Octahedron", test::Octahedron({0.1f, -0.2f, 0.05f}, 3), 3, 0.7f},
                      TClosedCase{"Box", test::Box({-1.3f, -0.7f, -2.1f}, {2.7f, 0.9f, 0.3f}), 4,
                                  0.45f}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(MeshRefine, AnIterationPastTheBudgetIsRefusedWithTheMessageAndTheEarlierOnesStand) {
  const int source = Active(test::Octahedron({0, 0, 0}, 4));
  int copy = 0;
  // 8 facets become 32, then 128: a budget of 100 lets the first iteration through only.
  EXPECT_EQ(ReMeshActiveFile(5, 0.01f, &copy, 100), TRefineOutcome::OverBudget);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_NE(hooks_.Messages[0].Text.find("100 Triangles"), std::string::npos)
      << hooks_.Messages[0].Text;
  EXPECT_NE(hooks_.Messages[0].Text.find("after 1 Iterations"), std::string::npos);
  ASSERT_GT(copy, 0);
  EXPECT_EQ(FileAt(copy).FacetTotal, 32);
  EXPECT_EQ(OpenEdges(copy), 0);
  EXPECT_EQ(FileAt(source).FacetTotal, 8) << "the source is kept";
  EXPECT_SCENE_SOUND(0);
}

TEST_F(MeshRefine, EscAnsweredYesDiscardsTheCopyAndLeavesTheSourceActive) {
  const int source = Active(test::Box({-1, -1, -1}, {1, 1, 1}));
  const test::TSceneSnapshot before = test::TakeSceneSnapshot();
  hooks_.EscPresses = 1;  // before the run: does not count
  hooks_.EscDuringRun = true;
  hooks_.Answers = {mrYes};
  int copy = -1;
  EXPECT_EQ(ReMeshActiveFile(3, 0.1f, &copy), TRefineOutcome::Cancelled);
  EXPECT_EQ(copy, 0);
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages[0].Text, "Cancel Calculation?");
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.CurrentFileIndex, source);
  for (const std::string& p : test::CheckSceneUnchanged(before)) ADD_FAILURE() << p;
  // Answered No, the refinement goes on.
  hooks_.Messages.clear();
  hooks_.EscDuringRun = true;
  hooks_.Answers = {mrNo};
  EXPECT_EQ(ReMeshActiveFile(1, 0.1f, &copy), TRefineOutcome::Done);
  EXPECT_EQ(FileAt(copy).FacetTotal, 48);
}

}  // namespace
}  // namespace vx
