#include "model/shell_copy.h"

#include "model/globals.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// A shell of two facets over four vertices, linked across their shared edge.
void MakeSquareShell() {
  ResetProgramState();
  g.Scene.Files.resize(2);
  g.Scene.FileCount = 1;
  TFileSet& file = g.Scene.Files[1];
  file.Shells.resize(2);
  file.ShellCount = 1;
  TShell& s = file.Shells[1];
  s.Name = "Part";
  s.Path = "Asm+:+";
  TVertex* v[4];
  const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i] = gPools.Vertices.Alloc();
    v[i]->Owner = 1;
    v[i]->X = xy[i][0];
    v[i]->Y = xy[i][1];
    if (i) v[i - 1]->Next = v[i];
  }
  s.Vertices = v[0];
  s.VerticesTail = v[3];
  TFacet* a = gPools.Facets.Alloc();
  TFacet* b = gPools.Facets.Alloc();
  a->Vertex[0] = v[0], a->Vertex[1] = v[1], a->Vertex[2] = v[2];
  b->Vertex[0] = v[0], b->Vertex[1] = v[2], b->Vertex[2] = v[3];
  a->Neighbour[2] = b;  // edge 2 of a (v2-v0) is edge 0 of b
  b->Neighbour[0] = a;
  a->Next = b;
  s.Facets = a;
  s.FacetsTail = b;
  s.FacetCount = 2;
  s.VertexCount = 4;
  file.FacetTotal = 2;
  file.VertexTotal = 4;
  TcView view;
  InitViewShellState(view, 1, 1, false);
  g.Scene.CustomViews.push_back(view);
}

TEST(ShellCopy, CopyOwnsItsNodesAndKeepsItsLinksInside) {
  MakeSquareShell();
  ASSERT_EQ(CopyShellOrFile(1, 1, "", false, 0), 2);
  TFileSet& file = g.Scene.Files[1];
  ASSERT_EQ(file.ShellCount, 2);
  const TShell& src = file.Shells[1];
  const TShell& c = file.Shells[2];
  EXPECT_EQ(c.Name, "Part");
  EXPECT_EQ(c.Path, "Asm+:+");
  EXPECT_EQ(c.Flags & 1, 1);
  EXPECT_EQ(c.FacetCount, 2);
  EXPECT_EQ(file.FacetTotal, 4);
  EXPECT_EQ(file.VertexTotal, 8);
  for (const TFacet* f = c.Facets; f; f = f->Next) {
    for (const TVertex* v : f->Vertex) {
      EXPECT_EQ(v->Owner, 2);
      for (const TVertex* o = src.Vertices; o; o = o->Next) EXPECT_NE(v, o);
    }
  }
  EXPECT_EQ(c.Facets->Neighbour[2], c.FacetsTail);
  EXPECT_EQ(c.FacetsTail->Neighbour[0], c.Facets);
  // The custom view got a state for the copy, taken from the source.
  ASSERT_EQ(g.Scene.CustomViews[0].FileStates[1].size(), 3u);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[1][2].Visible, 0);
  EXPECT_SCENE_SOUND(1);
  EXPECT_EQ(CopyShellOrFile(1, 1, "Other", false, 0), 3);
  EXPECT_EQ(g.Scene.Files[1].Shells[3].Name, "Other");
}

TEST(ShellCopy, UnsupportedFormsChangeNothing) {
  MakeSquareShell();
  EXPECT_EQ(CopyShellOrFile(1, 0, "", false, 0), 0);  // whole file
  EXPECT_EQ(CopyShellOrFile(1, 2, "", false, 0), 0);  // no such shell
  EXPECT_EQ(CopyShellOrFile(2, 1, "", false, 0), 0);  // no such file
  EXPECT_EQ(CopyShellOrFile(1, 1, "", true, 0), 0);
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
}

}  // namespace
}  // namespace vx
