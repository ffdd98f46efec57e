#include "model/scene_free.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/mesh_fixture.h"
#include "model/services.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::AddFileWithShells;
using test::AddLoadedFile;
using test::Tetra;
using test::TTri;

#define EXPECT_NODES_ACCOUNTED()                                \
  do {                                                          \
    const auto vx_nodes_ = ::vx::test::CheckNodesAccounted();   \
    for (const auto& vx_p_ : vx_nodes_) ADD_FAILURE() << vx_p_; \
  } while (0)

// Counts of the calls the scene model makes into the subsystems above it.
struct TServiceCounts {
  int ClearPickSlots = 0, ClearHotPick = 0, RebuildTree = 0, CloseRepair = 0, ShowInList = 0;
  int FreeTexture = 0, CancelZoom = 0, ClearList = 0, AfterClear = 0, LayoutChanged = 0;
};

class SceneFree : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
    TSceneServices& s = Services();
    s.ClearPickSlots = [this](int) { ++calls_.ClearPickSlots; };
    s.ClearHotPickReadout = [this] { ++calls_.ClearHotPick; };
    s.RebuildElementTree = [this] { ++calls_.RebuildTree; };
    s.CloseRepairTool = [this] { ++calls_.CloseRepair; };
    s.ShowShellInList = [this](int, int, bool) { ++calls_.ShowInList; };
    s.FreeTextureList = [this](void*) { ++calls_.FreeTexture; };
    s.CancelZoomInMode = [this] { ++calls_.CancelZoom; };
    s.ClearElementList = [this] { ++calls_.ClearList; };
    s.AfterSceneClear = [this] { ++calls_.AfterClear; };
    s.LayoutToolFileChanged = [this] { ++calls_.LayoutChanged; };
  }
  void TearDown() override {
    test::BindServiceDoubles();
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TScriptedHooks hooks_;
  TServiceCounts calls_;
};

// ---- A multi-file scene whose every shell, file and annotation carries an identity ----------
//
// Shell identity n is a tetrahedron at x = 10 n, so its box tells which shell it is wherever it
// has moved. File identity k is named "file<k>". Each custom view stores the shell identity in
// the shell's RenderMode state; each annotation names its targets in its Text.

int ShellId(int f, int s) {
  return static_cast<int>(std::lround(g.Scene.Files[f].Shells[s].BoxMin.X / 10));
}
int FileId(int f) { return std::stoi(g.Scene.Files[f].Name.substr(4)); }

struct TModel {
  std::vector<int> FileIds;                // in file order
  std::vector<std::vector<int>> ShellIds;  // per file, in shell order
  int CurrentFile = 0;                     // number of the active file
  std::set<std::string> Annotations;       // texts expected to remain
};

// Annotation texts: "S a" (shell a), "S a b" (shells a and b), "F k" (whole file k).
void AddAnnotation(const std::string& text, int f1, int s1, int f2 = -1, int s2 = -1) {
  auto a = std::make_unique<TAnnotation>();
  a->Kind = kAnnotationDistance;
  a->Text = text;
  a->File1 = f1;
  a->Shell1 = s1;
  a->File2 = f2;
  a->Shell2 = s2;
  a->OwnsList1 = true;
  a->PointList1 = {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}}};
  g.Scene.Annotations.push_back(std::move(a));
}

TModel BuildScene() {
  // file1: shells 1 2 3, file2: shells 4 5, file3: shell 6.
  const std::vector<std::vector<int>> layout = {{1, 2, 3}, {4, 5}, {6}};
  TModel m;
  for (size_t k = 0; k < layout.size(); ++k) {
    std::vector<TTri> tris;
    for (int id : layout[k]) {
      auto t = Tetra(10.0f * id);
      tris.insert(tris.end(), t.begin(), t.end());
    }
    AddLoadedFile("file" + std::to_string(k + 1), tris);
    m.FileIds.push_back(static_cast<int>(k) + 1);
    m.ShellIds.push_back(layout[k]);
  }
  for (int v = 0; v < 2; ++v) {
    TcView view;
    view.Name = "view" + std::to_string(v);
    view.FileStates.resize(g.Scene.FileCount + 1);
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      view.FileStates[f].resize(g.Scene.Files[f].ShellCount + 1);
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
        view.FileStates[f][s].RenderMode = ShellId(f, s);
    }
    g.Scene.CustomViews.push_back(view);
  }
  TcView flat;  // a 2D view has no shell states to follow
  flat.Kind = kViewKind2D;
  g.Scene.CustomViews.push_back(flat);

  AddAnnotation("S 2", 1, 2);
  AddAnnotation("S 3", 1, 3);
  AddAnnotation("S 5", 2, 2);
  AddAnnotation("S 6", 3, 1);
  AddAnnotation("S 1 5", 1, 1, 2, 2);
  AddAnnotation("S 4 6", 2, 1, 3, 1);
  AddAnnotation("F 2", 2, 0);
  for (const auto& a : g.Scene.Annotations) m.Annotations.insert(a->Text);
  g.Scene.CurrentFileIndex = 2;
  m.CurrentFile = 2;
  g.Scene.Data3DLoaded = true;
  return m;
}

// Where shell identity id lives now: (file, shell), or (0, 0).
std::pair<int, int> FindShell(int id) {
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
      if (ShellId(f, s) == id) return {f, s};
  return {0, 0};
}
int FindFile(int id) {
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    if (FileId(f) == id) return f;
  return 0;
}

bool AnnotationAlive(const std::string& text, const TModel& m) {
  std::istringstream in(text);
  std::string kind;
  in >> kind;
  int id;
  while (in >> id) {
    if (kind == "F") {
      if (std::find(m.FileIds.begin(), m.FileIds.end(), id) == m.FileIds.end()) return false;
    } else {
      bool found = false;
      for (const auto& shells : m.ShellIds)
        found |= std::find(shells.begin(), shells.end(), id) != shells.end();
      if (!found) return false;
    }
  }
  return true;
}

void ExpectMatchesModel(const TModel& m) {
  EXPECT_SCENE_SOUND(0);
  EXPECT_NODES_ACCOUNTED();
  ASSERT_EQ(g.Scene.FileCount, static_cast<int>(m.FileIds.size()));
  ASSERT_EQ(g.Scene.Files.size(), m.FileIds.size() + 1);
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    EXPECT_EQ(FileId(f), m.FileIds[f - 1]);
    const auto& ids = m.ShellIds[f - 1];
    ASSERT_EQ(g.Scene.Files[f].ShellCount, static_cast<int>(ids.size())) << "file " << f;
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) EXPECT_EQ(ShellId(f, s), ids[s - 1]);
  }
  EXPECT_EQ(g.Scene.CurrentFileIndex, m.CurrentFile);

  // Custom-view shell states follow the shells.
  for (const TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    ASSERT_EQ(static_cast<int>(view.FileStates.size()), g.Scene.FileCount + 1) << view.Name;
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      ASSERT_EQ(static_cast<int>(view.FileStates[f].size()), g.Scene.Files[f].ShellCount + 1);
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
        EXPECT_EQ(view.FileStates[f][s].RenderMode, ShellId(f, s)) << view.Name;
    }
  }

  // Annotations: exactly the live ones remain, attached where their targets are now.
  std::set<std::string> texts;
  for (const auto& a : g.Scene.Annotations) {
    ASSERT_TRUE(a);
    texts.insert(a->Text);
    std::istringstream in(a->Text);
    std::string kind;
    int id1 = 0, id2 = 0;
    in >> kind >> id1;
    if (kind == "F") {
      EXPECT_EQ(a->File1, FindFile(id1)) << a->Text;
      EXPECT_EQ(a->Shell1, 0);
      continue;
    }
    const auto [f1, s1] = FindShell(id1);
    EXPECT_EQ(a->File1, f1) << a->Text;
    EXPECT_EQ(a->Shell1, s1) << a->Text;
    if (in >> id2) {
      const auto [f2, s2] = FindShell(id2);
      EXPECT_EQ(a->File2, f2) << a->Text;
      EXPECT_EQ(a->Shell2, s2) << a->Text;
    }
  }
  std::set<std::string> expected;
  for (const auto& t : m.Annotations)
    if (AnnotationAlive(t, m)) expected.insert(t);
  EXPECT_EQ(texts, expected);
}

enum class TOp { DeleteShell, DeleteFile, DeleteShellFacets, DeleteOneFacet, DeleteFileFacets };

struct TStep {
  TOp Op;
  int File;
  int Shell = 0;
  bool RepairTool = false;
};

void MarkShell(int f, int s, bool only_first) {
  for (TFacet* p = g.Scene.Files[f].Shells[s].Facets; p; p = p->Next) {
    p->Flags |= kFacetDeleteMark;
    if (only_first) break;
  }
}

void ApplyToModel(const TStep& step, TModel& m) {
  auto drop_file = [&m](int f) {
    if (m.FileIds.size() == 1) {
      m = TModel();  // the whole scene goes
      return;
    }
    m.FileIds.erase(m.FileIds.begin() + (f - 1));
    m.ShellIds.erase(m.ShellIds.begin() + (f - 1));
    if (m.CurrentFile > f) --m.CurrentFile;
    m.CurrentFile = std::min<int>(m.CurrentFile, static_cast<int>(m.FileIds.size()));
  };
  switch (step.Op) {
    case TOp::DeleteShell:
    case TOp::DeleteShellFacets: {
      auto& shells = m.ShellIds[step.File - 1];
      shells.erase(shells.begin() + (step.Shell - 1));
      if (shells.empty() && step.Op == TOp::DeleteShellFacets && step.RepairTool)
        drop_file(step.File);
      break;
    }
    case TOp::DeleteOneFacet:
      break;
    case TOp::DeleteFile:
      drop_file(step.File);
      break;
    case TOp::DeleteFileFacets:
      m.ShellIds[step.File - 1].clear();
      if (step.RepairTool) drop_file(step.File);
      break;
  }
}

void ApplyToScene(const TStep& step) {
  g.UiState.RepairToolActive = step.RepairTool;
  switch (step.Op) {
    case TOp::DeleteShell:
      DeleteShell(step.File, step.Shell, true);
      break;
    case TOp::DeleteFile:
      DeleteFileSet(step.File, true);
      break;
    case TOp::DeleteShellFacets:
    case TOp::DeleteOneFacet:
      MarkShell(step.File, step.Shell, step.Op == TOp::DeleteOneFacet);
      DeleteMarkedFacets(step.File);
      break;
    case TOp::DeleteFileFacets:
      for (int s = 1; s <= g.Scene.Files[step.File].ShellCount; ++s) MarkShell(step.File, s, false);
      DeleteMarkedFacets(step.File);
      break;
  }
}

TEST_F(SceneFree, DeleteSequencesRenumberEverything) {
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  const std::vector<TCase> cases = {
      {"middle shell, then the shell that moved into its place",
       {{TOp::DeleteShell, 1, 2}, {TOp::DeleteShell, 1, 2}}},
      {"first shell of each file",
       {{TOp::DeleteShell, 1, 1}, {TOp::DeleteShell, 2, 1}, {TOp::DeleteShell, 1, 1}}},
      {"file before the active one", {{TOp::DeleteFile, 1}}},
      {"the active file", {{TOp::DeleteFile, 2}, {TOp::DeleteShell, 1, 3}}},
      {"the last file while it is not active, then the first",
       {{TOp::DeleteFile, 3}, {TOp::DeleteFile, 1}}},
      {"every file, last first",
       {{TOp::DeleteFile, 3}, {TOp::DeleteFile, 2}, {TOp::DeleteFile, 1}}},
      {"facets of a middle shell", {{TOp::DeleteShellFacets, 1, 2}, {TOp::DeleteOneFacet, 1, 2}}},
      {"one facet, then the rest of that shell",
       {{TOp::DeleteOneFacet, 2, 1}, {TOp::DeleteShellFacets, 2, 1}, {TOp::DeleteShell, 1, 3}}},
      {"all facets of a file outside the repair tool keep the file",
       {{TOp::DeleteFileFacets, 2}, {TOp::DeleteShell, 1, 1}, {TOp::DeleteFile, 2}}},
      {"all facets of a file in the repair tool remove it",
       {{TOp::DeleteFileFacets, 1, 0, true}, {TOp::DeleteShell, 1, 2}}},
      {"last shell of the active file in the repair tool",
       {{TOp::DeleteShell, 2, 1},
        {TOp::DeleteShellFacets, 2, 1, true},
        {TOp::DeleteOneFacet, 2, 1}}},
      {"mixed order",
       {{TOp::DeleteOneFacet, 3, 1},
        {TOp::DeleteShell, 1, 3},
        {TOp::DeleteFile, 2},
        {TOp::DeleteShellFacets, 1, 1},
        {TOp::DeleteFile, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    TModel m = BuildScene();
    ExpectMatchesModel(m);
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const int picks_before = calls_.ClearPickSlots;
      ApplyToScene(c.Steps[i]);
      ApplyToModel(c.Steps[i], m);
      ExpectMatchesModel(m);
      // Pick slots may hold the freed facets.
      EXPECT_GT(calls_.ClearPickSlots, picks_before);
    }
  }
}

TEST_F(SceneFree, DeletingTheOnlyFileClearsTheScene) {
  AddLoadedFile("file1", Tetra(0));
  AddAnnotation("S 0", 1, 1);
  g.Scene.CustomViews.push_back(TcView());
  DeleteFileSet(1, true);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(g.Scene.Files.size(), 1u);
  EXPECT_EQ(g.Scene.MaterialCount, 0);
  EXPECT_TRUE(g.Scene.Annotations.empty());
  EXPECT_TRUE(g.Scene.CustomViews.empty());
  EXPECT_EQ(calls_.CancelZoom, 1);
  EXPECT_EQ(calls_.ClearList, 1);
  EXPECT_EQ(calls_.AfterClear, 1);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_EQ(gPools.Vertices.LiveCount(), 0u);
  EXPECT_EQ(gPools.MeshEdges.LiveCount(), 0u);
  EXPECT_EQ(gPools.BadEdges.LiveCount(), 0u);
}

TEST_F(SceneFree, ShellsArrayShrinksOnlyWithMoreThan1000SpareSlots) {
  struct TCase {
    int ShellsBefore;
    size_t SlotsAfter;
  };
  for (const TCase c : {TCase{502, 1500}, TCase{501, 1500}, TCase{500, 500}, TCase{2, 3}}) {
    SCOPED_TRACE(c.ShellsBefore);
    ResetProgramState();
    const int f = test::NewFileRecord("big");
    TFileSet& file = g.Scene.Files[f];
    file.Shells.resize(1500);
    file.ShellCount = c.ShellsBefore;
    if (c.ShellsBefore == 2) file.Shells.resize(3);
    DeleteShell(f, 1, false);
    EXPECT_EQ(file.ShellCount, c.ShellsBefore - 1);
    EXPECT_EQ(file.Shells.size(), c.SlotsAfter);
  }
}

TEST_F(SceneFree, DeleteMarkedFacetsKeepsNeighboursAndBounds) {
  // Two tetrahedra in one file; the three side facets of the first go, so its apex is unused
  // and its box must lose the apex height.
  std::vector<TTri> tris = Tetra(0);
  const auto second = Tetra(10);
  tris.insert(tris.end(), second.begin(), second.end());
  AddLoadedFile("file1", tris);
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  int k = 0;
  for (TFacet* f = g.Scene.Files[1].Shells[1].Facets; f; f = f->Next, ++k)
    if (k > 0) f->Flags |= kFacetDeleteMark;
  g.Mesh.OperationFailed = false;
  DeleteMarkedFacets(1);
  EXPECT_SCENE_SOUND(1);
  EXPECT_NODES_ACCOUNTED();
  const TShell& shell = g.Scene.Files[1].Shells[1];
  EXPECT_EQ(shell.FacetCount, 1);
  EXPECT_EQ(shell.BadEdgeCount, 3);
  EXPECT_EQ(shell.BoxMax.Z, 0.0f);
  EXPECT_EQ(shell.Volume, 0.0f);
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, 5);
  EXPECT_TRUE(g.Mesh.RepairMeshChanged);
  EXPECT_FALSE(g.Mesh.OperationFailed);  // a successful rebuild reports no failure
}

TEST_F(SceneFree, RemoveDegenerateFacetsDropsOnlyZeroNormals) {
  std::vector<TTri> tris = Tetra(0);
  tris.push_back({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});  // corners on one line
  AddLoadedFile("file1", tris);
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  for (TFacet* f = g.Scene.Files[1].Shells[1].Facets; f; f = f->Next)
    f->Flags |= kFacetDeleteMark | 1;
  RemoveDegenerateFacets(1);
  EXPECT_SCENE_SOUND(1);
  EXPECT_NODES_ACCOUNTED();
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
  EXPECT_EQ(g.Scene.Files[1].Shells[1].FacetCount, 4);
  for (TFacet* f = g.Scene.Files[1].Shells[1].Facets; f; f = f->Next)
    EXPECT_EQ(f->Flags, 1) << "bit 7 cleared, other bits kept";
}

TEST_F(SceneFree, AnnotationsFreeAndFollowTheActiveIndex) {
  AddAnnotation("a", 1, 1);
  AddAnnotation("b", 1, 2);
  AddAnnotation("c", 1, 3);
  g.Scene.Annotations[1]->Kind = kAnnotationPicture;
  g.Scene.Annotations[1]->Picture = {1, 2, 3};
  int texture = 0;
  g.Scene.Annotations[1]->Texture = &texture;
  g.Scene.ActiveAnnotationIndex = 2;

  FreeAnnotation(-1);
  FreeAnnotation(3);
  EXPECT_EQ(g.Scene.Annotations.size(), 3u);

  RemoveAnnotation(1);
  EXPECT_EQ(calls_.FreeTexture, 1);
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);
  EXPECT_EQ(g.Scene.Annotations[1]->Text, "c");
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 1);
  RemoveAnnotation(1);
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, -1);
  FreeAnnotation(0);
  EXPECT_EQ(g.Scene.Annotations[0], nullptr);
  FreeAnnotation(0);  // a null entry is left alone
}

TEST_F(SceneFree, FreeingProceduresSelectFilesAndShells) {
  AddFileWithShells("file1", {Tetra(0), Tetra(10)});
  AddFileWithShells("file2", {Tetra(20)});
  int hover_resets = 0;
  Services().ResetHoverPickKind = [&hover_resets] { ++hover_resets; };
  TShell& cut = g.Scene.Files[1].Shells[2];
  for (int k = 0; k < 3; ++k) {
    TSectionSegment* seg = gPools.SectionSegments.Alloc();
    if (cut.SectionSegmentsTail)
      cut.SectionSegmentsTail->Next = seg;
    else
      cut.SectionSegments = seg;
    cut.SectionSegmentsTail = seg;
    TSectionContourNode* node = gPools.SectionContours.Alloc();
    node->Next = cut.SectionContours;
    cut.SectionContours = node;
  }
  cut.SectionCap.resize(6);
  cut.SectionCapCount = 2;
  cut.Strips.resize(4);
  cut.StripSize = 4;
  FreeShellData(1, 2);
  EXPECT_EQ(hover_resets, 1);
  EXPECT_EQ(gPools.SectionSegments.LiveCount(), 0u);
  EXPECT_EQ(gPools.SectionContours.LiveCount(), 0u);
  EXPECT_EQ(cut.SectionSegments, nullptr);
  EXPECT_EQ(cut.SectionSegmentsTail, nullptr);
  EXPECT_EQ(cut.SectionContours, nullptr);
  EXPECT_TRUE(cut.SectionCap.empty());
  EXPECT_EQ(cut.SectionCapCount, 0);
  EXPECT_TRUE(cut.Strips.empty());
  EXPECT_EQ(cut.StripSize, 0);
  EXPECT_EQ(g.Scene.Files[1].Shells[2].Facets, nullptr);
  EXPECT_EQ(g.Scene.Files[1].Shells[2].FacetCount, 0);
  EXPECT_NE(g.Scene.Files[1].Shells[1].Facets, nullptr);
  EXPECT_NE(g.Scene.Files[2].Shells[1].Facets, nullptr);
  FreeShellData(0, 1);  // file 0: every shell of every file
  EXPECT_EQ(g.Scene.Files[1].Shells[1].Facets, nullptr);
  EXPECT_EQ(g.Scene.Files[2].Shells[1].Facets, nullptr);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_EQ(gPools.Vertices.LiveCount(), 0u);
  EXPECT_EQ(gPools.BadEdges.LiveCount(), 0u);
  EXPECT_EQ(gPools.MeshEdges.LiveCount(), 0u);
  FreeShellData(7, 9);  // outside the arrays: nothing

  FreeFileSetData(2);
  EXPECT_EQ(g.Scene.Files[2].ShellCount, 0);
  EXPECT_EQ(g.Scene.Files[2].Shells.size(), 1u);
}

TEST_F(SceneFree, ClearSceneReturnsToAnEmptyScene) {
  AddLoadedFile("file1", Tetra(0));
  AddLoadedFile("file2", Tetra(10));
  AddAnnotation("S 0", 1, 1);
  g.Scene.ActiveAnnotationIndex = 0;
  g.Scene.CustomViews.push_back(TcView());
  g.Scene.Animations.push_back(TAnimation());
  g.Scene.CurrentFileIndex = 2;
  g.Scene.RandomColorIndex = 7;
  g.Scene.Data3DLoaded = true;
  hooks_.StatusTexts.clear();
  ClearScene();
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(g.Scene.Files.size(), 1u);
  EXPECT_EQ(g.Scene.MaterialCount, 0);
  EXPECT_EQ(g.Scene.Materials.size(), 1u);
  EXPECT_EQ(g.Scene.RandomColorIndex, 1);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 0);
  EXPECT_FALSE(g.Scene.Data3DLoaded);
  EXPECT_TRUE(g.Scene.Annotations.empty());
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, -1);
  EXPECT_TRUE(g.Scene.CustomViews.empty());
  EXPECT_TRUE(g.Scene.Animations.empty());
  EXPECT_GE(calls_.RebuildTree, 1);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_EQ(gPools.Vertices.LiveCount(), 0u);
  EXPECT_EQ(hooks_.StatusTexts.front(), "Clearing Memory");
  EXPECT_EQ(hooks_.StatusTexts.back(), "");
}

TEST_F(SceneFree, LayoutToolFollowsAFileDeletion) {
  AddLoadedFile("file1", Tetra(0));
  AddLoadedFile("file2", Tetra(10));
  g.UiState.RPLayoutToolActive = true;
  DeleteFileSet(1, true);
  EXPECT_EQ(calls_.LayoutChanged, 1);
  EXPECT_EQ(g.Scene.FileCount, 1);
}

}  // namespace
}  // namespace vx
