// Copies of shells and files: the copy has the topology of its source and nodes of its own, the
// source is left exactly as it was, the names, the views' new states and the forms of the call.
#include "model/shell_copy.h"

#include "model/globals.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vx {
namespace {

class ShellCopy : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

std::vector<const TFacet*> FacetsOf(const TShell& s) {
  std::vector<const TFacet*> out;
  for (const TFacet* f = s.Facets; f; f = f->Next) out.push_back(f);
  return out;
}

// The copy's facets, in order, have the positions and the neighbour pattern of the source's.
void ExpectSameTopology(const TShell& a, const TShell& b) {
  const auto fa = FacetsOf(a), fb = FacetsOf(b);
  ASSERT_EQ(fa.size(), fb.size());
  std::map<const TFacet*, size_t> ia, ib;
  for (size_t i = 0; i < fa.size(); ++i) ia[fa[i]] = i, ib[fb[i]] = i;
  for (size_t i = 0; i < fa.size(); ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(fa[i]->Vertex[j]->X, fb[i]->Vertex[j]->X);
      EXPECT_EQ(fa[i]->Vertex[j]->Z, fb[i]->Vertex[j]->Z);
      const bool open_a = !fa[i]->Neighbour[j], open_b = !fb[i]->Neighbour[j];
      ASSERT_EQ(open_a, open_b);
      if (!open_a) {
        EXPECT_EQ(ia[fa[i]->Neighbour[j]], ib[fb[i]->Neighbour[j]]);
      }
    }
    EXPECT_EQ(fa[i]->Material, fb[i]->Material);
    EXPECT_EQ(fa[i]->NormalChangeBits, fb[i]->NormalChangeBits);
  }
}

TEST_F(ShellCopy, AShellCopyHasTheSourcesTopologyAndLeavesTheSourceUntouched) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 2, 3}), "box");
  TcView view;
  InitViewShellState(view, f, 1, true);
  g.Scene.CustomViews.push_back(view);
  g.Settings.CView_LoadShow = false;
  TShell& src = ShellAt(f, 1);
  src.Name = "Part";
  src.Path = "Asm+:+";
  // Scratch values of other tools in the source must survive the copy.
  int n = 0;
  for (TFacet* facet = src.Facets; facet; facet = facet->Next) facet->Shell = 40 + n++;
  for (TVertex* v = src.Vertices; v; v = v->Next) v->Owner = 7;

  ASSERT_EQ(CopyShellOrFile(f, 1, "", "", false), 2);
  const TShell& s = ShellAt(f, 1);
  const TShell& c = ShellAt(f, 2);
  EXPECT_EQ(c.Name, "cp_Part");
  EXPECT_EQ(c.Path, "Asm+:+");
  EXPECT_EQ(c.Flags & 1, 1);
  EXPECT_EQ(c.FacetCount, 12);
  EXPECT_EQ(FileAt(f).FacetTotal, 24);
  ExpectSameTopology(s, c);
  for (const TFacet* facet = c.Facets; facet; facet = facet->Next)
    for (const TVertex* v : facet->Vertex)
      for (const TVertex* o = s.Vertices; o; o = o->Next) EXPECT_NE(v, o);
  n = 0;
  for (const TFacet* facet = s.Facets; facet; facet = facet->Next)
    EXPECT_EQ(facet->Shell, 40 + n++);
  for (const TVertex* v = s.Vertices; v; v = v->Next) EXPECT_EQ(v->Owner, 7);
  EXPECT_EQ(c.BadEdgeCount, 0);
  // The view gives the copy a fresh state as CView_LoadShow says.
  ASSERT_GE(g.Scene.CustomViews[0].FileStates[f].size(), 3u);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[f][2].Visible, 0);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[f][1].Visible, 1);
  // A new name comes with its path.
  EXPECT_EQ(CopyShellOrFile(f, 1, "Other", "X+:+", false), 3);
  EXPECT_EQ(ShellAt(f, 3).Name, "Other");
  EXPECT_EQ(ShellAt(f, 3).Path, "X+:+");
}

TEST_F(ShellCopy, NamesOfCopies) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}), "box");
  ShellAt(f, 1).Name = std::string(2500, 'n');
  ASSERT_EQ(CopyShellOrFile(f, 1, "", "", false), 2);
  EXPECT_EQ(ShellAt(f, 2).Name, "cp_" + std::string(1997, 'n'));
  // A whole file: "cp_" + its name, made unique; its shells keep their names.
  const int other = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}), "cp_box");
  ASSERT_EQ(CopyShellOrFile(f, 0, "", "", false), 2);
  ASSERT_EQ(g.Scene.FileCount, other + 1);
  const TFileSet& copy = FileAt(g.Scene.FileCount);
  EXPECT_EQ(copy.Name, "cp_box__1");
  EXPECT_EQ(copy.ShellCount, 2);
  EXPECT_EQ(copy.Modified, 1);
  EXPECT_EQ(copy.Extension, "");
  EXPECT_EQ(copy.Shells[2].Name, "cp_" + std::string(1997, 'n'));
  EXPECT_EQ(copy.Shells[1].Flags & 1, 0) << "only copies within their file are marked";
  EXPECT_EQ(copy.FacetTotal, 24);
  EXPECT_SCENE_SOUND(0);
}

TEST_F(ShellCopy, FileZeroCopiesEveryFileOnce) {
  test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}), "a");
  test::BuildTestMesh(test::Octahedron(), "b");
  ASSERT_GT(CopyShellOrFile(0, 0, "", "", false), 0);
  ASSERT_EQ(g.Scene.FileCount, 4);
  EXPECT_EQ(FileAt(3).Name, "cp_a");
  EXPECT_EQ(FileAt(4).Name, "cp_b");
  ExpectSameTopology(ShellAt(2, 1), ShellAt(4, 1));
  EXPECT_SCENE_SOUND(0);
}

TEST_F(ShellCopy, IndicesThatNameNothingChangeNothing) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(CopyShellOrFile(f, 2, "", "", false), 0);
  EXPECT_EQ(CopyShellOrFile(f + 1, 1, "", "", false), 0);
  EXPECT_EQ(CopyShellOrFile(-1, 0, "", "", false), 0);
  EXPECT_EQ(FileAt(f).ShellCount, 1);
  EXPECT_EQ(g.Scene.FileCount, 1);
}

}  // namespace
}  // namespace vx
