/*
 * Runs splitting, stitching, merging, re-welding and the open-edge table on small hand-made meshes
 * in the global scene g. A typical test builds a file of shells from triangle lists, hangs a
 * custom view and annotations on it, calls one operation and then compares counts, names and
 * renumbered references. Scene and node checks after an edit look for damage the direct
 * comparisons would miss. Because the scene is global, the state is reset around tests and before
 * each row of a table that builds its own file.
 */
#include "model/shell_edit.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/mesh_fixture.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::AddFileWithShells;
using test::Tetra;
using test::TTri;

// Turns each problem reported by CheckNodesAccounted into a non-fatal failure, so the remaining
// checks still run. It is a macro so that a failure carries the line of the test that used it, and
// the do-while makes it a single statement.
#define EXPECT_NODES_ACCOUNTED()                                \
  do {                                                          \
    const auto vx_nodes_ = ::vx::test::CheckNodesAccounted();   \
    for (const auto& vx_p_ : vx_nodes_) ADD_FAILURE() << vx_p_; \
  } while (0)

class ShellEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
  }
  // The hooks are registered by address, so they must be unregistered here, before hooks_ dies
  // with the fixture.
  void TearDown() override {
    test::BindServiceDoubles();
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TScriptedHooks hooks_;
};

// Walks the facet lists instead of reading the stored counters, so a wrong counter cannot hide a
// lost or doubled facet.
int FacetTotal(int f) {
  int n = 0;
  for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
    for (TFacet* p = g.Scene.Files[f].Shells[s].Facets; p; p = p->Next) ++n;
  return n;
}

// Call this once the shells exist, since the states are sized from ShellCount. The extra slot 0
// lets file and shell numbers index directly. RenderMode tags each state with its shell's number
// at this moment (shell 2 gets 102), which shows later where a state went after renumbering.
void AddView(int f) {
  TcView view;
  view.FileStates.resize(f + 1);
  view.FileStates[f].resize(g.Scene.Files[f].ShellCount + 1);
  for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) view.FileStates[f][s].RenderMode = 100 + s;
  g.Scene.CustomViews.push_back(view);
}

// With the defaults of -1 the annotation refers to one shell only.
void AddAnnotation(int f1, int s1, int f2 = -1, int s2 = -1) {
  auto a = std::make_unique<TAnnotation>();
  a->File1 = f1;
  a->Shell1 = s1;
  a->File2 = f2;
  a->Shell2 = s2;
  g.Scene.Annotations.push_back(std::move(a));
}

// Puts several separate pieces into one triangle list, and so into one shell, keeping their order.
std::vector<TTri> Join(std::initializer_list<std::vector<TTri>> parts) {
  std::vector<TTri> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// ---- Split -------------------------------------------------------------------------------------

TEST_F(ShellEdit, SplitByConnectivity) {
  const TTri corner_a{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The two triangles have a vertex position in common but no edge, so a split that followed
  // shared vertices instead of neighbours would wrongly keep them together.
  const TTri corner_b{{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}};  // touches corner_a at the origin
  struct TCase {
    const char* Name;
    std::vector<TTri> Split;         // facets of the shell that is split (shell 2 of 3)
    std::vector<std::string> Names;  // every shell afterwards
    std::vector<std::string> Paths;
    std::vector<int> Facets;
    std::vector<int> Views;  // RenderMode of each shell in the custom view
  };
  // The first piece stays in slot 2 and further pieces go behind the last shell, so "C" keeps
  // number 3. The old name "Part" moves into the path of the pieces, and each piece inherits the
  // view state 102 of the shell it came from.
  const std::vector<TCase> cases = {
      {"connected: the shell comes back as itself",
       Tetra(10),
       {"A", "Part", "C"},
       {"", "Asm+:+", ""},
       {4, 4, 4},
       {101, 102, 103}},
      {"two triangles touching at a corner",
       {corner_a, corner_b},
       {"A", "Shell 1", "C", "Shell 2"},
       {"", "Asm+:+Part+:+", "", "Asm+:+Part+:+"},
       {4, 1, 4, 1},
       {101, 102, 103, 102}},
      {"three pieces",
       Join({Tetra(10), Tetra(20), {corner_b}}),
       {"A", "Shell 1", "C", "Shell 2", "Shell 3"},
       {"", "Asm+:+Part+:+", "", "Asm+:+Part+:+", "Asm+:+Part+:+"},
       {4, 4, 4, 4, 1},
       {101, 102, 103, 102, 102}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    const int f = AddFileWithShells("file", {Tetra(-10), c.Split, Tetra(40)}, {"A", "Part", "C"});
    g.Scene.Files[f].Shells[2].Path = "Asm+:+";
    g.Scene.Files[f].Shells[2].HasTransform = 1;
    // A recognisable value that has to turn up in every piece of the split shell.
    g.Scene.Files[f].Shells[2].Transform.M[12] = 5;
    AddView(f);
    AddAnnotation(f, 3);
    AddAnnotation(f, 2);
    // Splitting only redistributes facets, so this total must be the same afterwards.
    const int facets = FacetTotal(f);

    SplitShellByConnectivity(f, 2);

    EXPECT_SCENE_SOUND(f);
    EXPECT_NODES_ACCOUNTED();
    EXPECT_EQ(FacetTotal(f), facets);
    EXPECT_TRUE(g.Scene.OldShells.empty());
    const TFileSet& file = g.Scene.Files[f];
    // Fatal on a mismatch, because the loop below uses the shell number as an index into the
    // expected lists.
    ASSERT_EQ(file.ShellCount, static_cast<int>(c.Names.size()));
    ASSERT_EQ(g.Scene.CustomViews[0].FileStates[f].size(), c.Names.size() + 1);
    for (int s = 1; s <= file.ShellCount; ++s) {
      SCOPED_TRACE("shell " + std::to_string(s));
      EXPECT_EQ(file.Shells[s].Name, c.Names[s - 1]);
      EXPECT_EQ(file.Shells[s].Path, c.Paths[s - 1]);
      EXPECT_EQ(file.Shells[s].FacetCount, c.Facets[s - 1]);
      EXPECT_EQ(g.Scene.CustomViews[0].FileStates[f][s].RenderMode, c.Views[s - 1]);
      // Shells 1 and 3 were never given the transform; whatever else exists came from shell 2.
      if (s != 1 && s != 3) {
        EXPECT_EQ(file.Shells[s].Transform.M[12], 5.0f);
      }
    }
    // The annotations keep their shells: the pieces follow the old ones.
    ASSERT_EQ(g.Scene.Annotations.size(), 2u);
    EXPECT_EQ(g.Scene.Annotations[0]->Shell1, 3);
    EXPECT_EQ(g.Scene.Annotations[1]->Shell1, 2);
  }
}

// Covers in turn an empty shell, a number past the last shell, number 0 below the first shell, and
// a file that does not exist.
TEST_F(ShellEdit, SplitOfAnEmptyOrMissingShellDoesNothing) {
  const int f = AddFileWithShells("file", {Tetra(0), {}});
  SplitShellByConnectivity(f, 2);
  SplitShellByConnectivity(f, 3);
  SplitShellByConnectivity(f, 0);
  SplitShellByConnectivity(9, 1);
  EXPECT_EQ(g.Scene.Files[f].ShellCount, 2);
  EXPECT_SCENE_SOUND(f);
}

// ---- Stitch ------------------------------------------------------------------------------------

TEST_F(ShellEdit, StitchInsideOneShellSharesVertices) {
  // Triangle T1 and a fan T2, T3 lifted to z = 5; the repair tool then moves the lifted corners
  // a' and b' onto a and b. T3 uses a' but its edges stay linked to T2, so a' must be replaced
  // in T3 as well, or the shell keeps two vertices at one position.
  const TVector3 a{0, 0, 0}, b{1, 0, 0}, c{0.5f, -1, 0};
  const TVector3 a2{0, 0, 5}, b2{1, 0, 5}, d{0.5f, 1, 5}, e{-0.5f, 1, 5};
  const int f = AddFileWithShells("file", {{{a, b, c}, {b2, a2, d}, {a2, e, d}}});
  // Three vertices from T1 and four from the fan: the lifted corners are still distinct from a and
  // b.
  ASSERT_EQ(g.Scene.Files[f].Shells[1].VertexCount, 7);
  TVertex* va2 = test::ShellVertexAt(f, 1, a2);
  TVertex* vb2 = test::ShellVertexAt(f, 1, b2);
  // Moving the corners after the build gives two pairs of nodes at equal positions, which nothing
  // has welded yet. Stitching must bring the 7 vertices down to 5.
  va2->Z = 0;
  vb2->Z = 0;

  StitchOpenEdges(f);

  EXPECT_SCENE_SOUND(f);
  EXPECT_NODES_ACCOUNTED();
  const TShell& shell = g.Scene.Files[f].Shells[1];
  EXPECT_EQ(g.Scene.Files[f].ShellCount, 1);
  EXPECT_EQ(shell.FacetCount, 3);
  EXPECT_EQ(shell.VertexCount, 5);
  EXPECT_EQ(g.Scene.Files[f].VertexTotal, 5);
  const TFacet* t1 = shell.Facets;
  const TFacet* t2 = t1->Next;
  const TFacet* t3 = t2->Next;
  // Neighbour[j] lies across the edge from Vertex[j] to the next vertex. T1 runs a to b and T2
  // runs b to a, so both have the seam as edge 0.
  EXPECT_EQ(t1->Neighbour[0], t2);
  EXPECT_EQ(t2->Neighbour[0], t1);
  // Compares pointers, not positions: T3 must use the very node that T1 has at a.
  EXPECT_EQ(t3->Vertex[0], t1->Vertex[0]);
}

// Shell 1 is absorbed by shell 3 and disappears, so "other" moves from 2 to 1 and the merged shell
// from 3 to 2. Annotations and view states have to follow the same renumbering.
TEST_F(ShellEdit, StitchAcrossShellsMergesThem) {
  const TVector3 a{0, 0, 0}, b{1, 0, 0}, c{0.5f, -1, 0}, d{0.5f, 1, 0};
  const int f =
      AddFileWithShells("file", {{{a, b, c}}, Tetra(20), {{b, a, d}}}, {"first", "other", "last"});
  AddAnnotation(f, 1);
  AddAnnotation(f, 2, f, 3);
  AddView(f);

  StitchOpenEdges(f);

  EXPECT_SCENE_SOUND(f);
  EXPECT_NODES_ACCOUNTED();
  const TFileSet& file = g.Scene.Files[f];
  ASSERT_EQ(file.ShellCount, 2);
  // The shell of the facet met later takes the other one in.
  EXPECT_EQ(file.Shells[1].Name, "other");
  EXPECT_EQ(file.Shells[2].Name, "last");
  // Two triangles with one common edge leave 4 vertices and 6 - 2 = 4 open edges.
  EXPECT_EQ(file.Shells[2].FacetCount, 2);
  EXPECT_EQ(file.Shells[2].VertexCount, 4);
  EXPECT_EQ(file.Shells[2].BadEdgeCount, 4);
  EXPECT_EQ(FacetTotal(f), 6);
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);
  EXPECT_EQ(g.Scene.Annotations[0]->Shell1, 2);
  EXPECT_EQ(g.Scene.Annotations[1]->Shell1, 1);
  EXPECT_EQ(g.Scene.Annotations[1]->Shell2, 2);
  ASSERT_EQ(g.Scene.CustomViews[0].FileStates[f].size(), 3u);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[f][1].RenderMode, 102);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[f][2].RenderMode, 103);
}

TEST_F(ShellEdit, StitchJoiningSeveralPairsLeavesNoLinkAcrossShells) {
  // Each row: shells as strips of triangles at heights; shells sharing an open edge position
  // are joined. Afterwards every link lies inside one shell, and deleting facets on both sides
  // of each former seam touches no freed memory.
  auto tri_up = [](float x) { return TTri{{x, 0, 0}, {x + 1, 0, 0}, {x + 0.5f, 1, 0}}; };
  // Lists the base edge in the opposite direction to tri_up, so the two triangles are consistently
  // oriented across the seam.
  auto tri_down = [](float x) { return TTri{{x + 1, 0, 0}, {x, 0, 0}, {x + 0.5f, -1, 0}}; };
  // Shares the edge from (x + 1, 0) to (x + 0.5, 1) with tri_up, but in the same direction. The
  // row using it expects a join, so matching must not depend on the direction of an edge.
  auto tri_right = [](float x) { return TTri{{x + 1, 0, 0}, {x + 0.5f, 1, 0}, {x + 1.5f, 1, 0}}; };
  struct TCase {
    const char* Name;
    std::vector<std::vector<TTri>> Shells;
    int ShellsAfter;
  };
  // In the first row the second shell holds a partner for each of the others, so a shell already
  // involved in one join must take part in another. In the third row 4 shells form the pairs at x
  // = 0 and x = 5, leaving 2.
  const std::vector<TCase> cases = {
      {"chain of three", {{tri_up(0)}, {tri_down(0), tri_down(5)}, {tri_up(5)}}, 1},
      {"chain through the middle", {{tri_up(0)}, {tri_right(0)}, {tri_down(0)}}, 1},
      {"two separate pairs", {{tri_up(0)}, {tri_up(5)}, {tri_down(0)}, {tri_down(5)}}, 2},
      {"pair and a loner", {{tri_up(0)}, {tri_up(20)}, {tri_down(0)}}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    const int f = AddFileWithShells("file", c.Shells);
    int facets = 0;
    for (const auto& s : c.Shells) facets += static_cast<int>(s.size());

    StitchOpenEdges(f);

    EXPECT_SCENE_SOUND(f);
    EXPECT_NODES_ACCOUNTED();
    EXPECT_EQ(g.Scene.Files[f].ShellCount, c.ShellsAfter);
    EXPECT_EQ(FacetTotal(f), facets);

    // First the facets above y = 0 (one side of every seam), then the rest.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "upper side deleted" : "everything deleted");
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
        for (TFacet* facet = g.Scene.Files[f].Shells[s].Facets; facet; facet = facet->Next)
          if (pass == 1 || facet->Vertex[2]->Y > 0) facet->Flags |= kFacetDeleteMark;
      // Deletion waits until marking is finished, because it frees facets and can remove shells
      // that the loops above walk over.
      DeleteMarkedFacets(f);
      EXPECT_SCENE_SOUND(f);
      EXPECT_NODES_ACCOUNTED();
    }
    // Shells that lose their last facet are removed as well, so the file ends up with none.
    EXPECT_EQ(g.Scene.Files[f].ShellCount, 0);
  }
}

// Tetrahedra are closed, so there is no open edge to pair and the shells must stay separate.
TEST_F(ShellEdit, StitchWithNothingOpenChangesNothing) {
  const int f = AddFileWithShells("file", {Tetra(0), Tetra(10)});
  StitchOpenEdges(f);
  EXPECT_EQ(g.Scene.Files[f].ShellCount, 2);
  EXPECT_SCENE_SOUND(f);
  EXPECT_NODES_ACCOUNTED();
}

// ---- Merge -------------------------------------------------------------------------------------

TEST_F(ShellEdit, MergeShellsWeldsAndDropsUnusedVertices) {
  struct TCase {
    const char* Name;
    int Target, Source;
    int MergedAt;  // number of the merged shell afterwards
    int Facets, Vertices;
    const char* Other;  // name of the shell that is not merged
  };
  // Removing the source shifts higher numbers down: target 3 with source 1 ends at 2. Shells 1 and
  // 3 have 2 facets and 4 vertices each, so sharing a, b and cc gives 4 + 4 - 3 = 5. In the last
  // row the tetrahedron adds 4 facets and 4 vertices and nothing is welded, giving 6 and 8.
  const TCase cases[] = {
      {"target below source", 1, 3, 1, 4, 5, "two"},  // a, b, cc shared; p and q
      {"target above source", 3, 1, 2, 4, 5, "two"},
      {"nothing shared", 2, 3, 2, 6, 8, "one"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    // Shells 1 and 3 share the face x = 0 of two tetrahedra (touching, not yet linked).
    const TVector3 a{0, 0, 0}, b{0, 1, 0}, cc{0, 0, 1}, px{1, 0, 0}, qx{-1, 0, 0};
    const int f =
        AddFileWithShells("file", {{{a, b, px}, {a, cc, b}}, Tetra(10), {{a, qx, b}, {a, b, cc}}},
                          {"one", "two", "three"});
    // An orphan vertex in the source: no facet uses it.
    TShell& src = g.Scene.Files[f].Shells[c.Source];
    // The orphan is linked in by hand, so the tail and both counters must be updated too;
    // otherwise the lists would be inconsistent before the merge starts. The expected vertex
    // counts leave it out.
    TVertex* orphan = gPools.Vertices.Alloc();
    orphan->X = 99;
    src.VerticesTail->Next = orphan;
    src.VerticesTail = orphan;
    ++src.VertexCount;
    ++g.Scene.Files[f].VertexTotal;
    // Only the source is selected, yet the merged shell is expected to be selected whichever of
    // the two is the target.
    g.Scene.Files[f].Shells[c.Source].Selected = 1;
    AddAnnotation(f, c.Source, f, 2);
    AddView(f);

    MergeShells(f, c.Target, c.Source);

    EXPECT_SCENE_SOUND(f);
    EXPECT_NODES_ACCOUNTED();
    const TFileSet& file = g.Scene.Files[f];
    ASSERT_EQ(file.ShellCount, 2);
    // Four open edges are expected in every row. When 1 and 3 merge, their edges a-cc and b-cc
    // pair up and only the edges to px and qx stay open; in the last row the closed tetrahedron
    // adds none to the 4 of shell 3.
    const TShell& merged = file.Shells[c.MergedAt];
    EXPECT_EQ(merged.FacetCount, c.Facets);
    EXPECT_EQ(merged.VertexCount, c.Vertices);
    EXPECT_EQ(merged.Selected, 1);
    // Edge lists are rebuilt on the merged vertices (the checker above sees their vertices).
    EXPECT_EQ(merged.BadEdgeCount, 4);
    EXPECT_NE(merged.FeatureEdges, nullptr);
    // Two shells are left, so their numbers add up to 3 and the other one is 3 - MergedAt.
    EXPECT_EQ(file.Shells[3 - c.MergedAt].Name, c.Other);
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    EXPECT_EQ(g.Scene.Annotations[0]->Shell1, c.MergedAt);
    // The annotation's second reference names shell "two". In the last row that is the target,
    // hence the merged shell; otherwise it is the remaining one.
    const int two_at = c.Target == 2 ? c.MergedAt : 3 - c.MergedAt;
    EXPECT_EQ(g.Scene.Annotations[0]->Shell2, two_at);
  }
}

// Covers a shell merged with itself, a target of 0, a source past the last shell and a missing
// file.
TEST_F(ShellEdit, MergeWithBadArgumentsDoesNothing) {
  const int f = AddFileWithShells("file", {Tetra(0), Tetra(10)});
  MergeShells(f, 1, 1);
  MergeShells(f, 0, 2);
  MergeShells(f, 1, 3);
  MergeShells(4, 1, 2);
  EXPECT_EQ(g.Scene.Files[f].ShellCount, 2);
  EXPECT_SCENE_SOUND(f);
}

// ---- Re-weld -----------------------------------------------------------------------------------

TEST_F(ShellEdit, InsertOrMatchVertexQueuesOnlyReplacedVertices) {
  TVertex* v = gPools.Vertices.Alloc();
  // Same position as v but a different node, which is what makes it a vertex to be replaced.
  TVertex* twin = gPools.Vertices.Alloc();
  TVertex* other = gPools.Vertices.Alloc();
  v->X = twin->X = 1;
  other->X = 2;
  // Both the weld list and the hash must be empty before the first insertion: the list collects
  // the kept vertices in order and the hash finds their twins.
  ResetWeldList();
  InitVertexHash();
  EXPECT_EQ(InsertOrMatchVertex(v), v);
  EXPECT_EQ(InsertOrMatchVertex(v), v);  // the very vertex: itself, nothing queued
  EXPECT_TRUE(g.Mesh.ReplacedVertexQueue.empty());
  EXPECT_EQ(InsertOrMatchVertex(twin), v);
  EXPECT_EQ(InsertOrMatchVertex(twin), v);  // queued twice
  EXPECT_EQ(InsertOrMatchVertex(other), other);
  EXPECT_EQ(g.Mesh.ReplacedVertexQueue.size(), 2u);
  EXPECT_EQ(g.Mesh.WeldListHead, v);
  EXPECT_EQ(v->Next, other);
  EXPECT_EQ(g.Mesh.WeldListTail, other);
  FreeVertexHash();
  FreeReplacedVertices();  // frees the twin once
  // Leaves v and other, showing that the two queue entries for the twin led to one release.
  EXPECT_EQ(gPools.Vertices.LiveCount(), 2u);
  EXPECT_TRUE(g.Mesh.ReplacedVertexQueue.empty());
}

// NaN compares unequal even to itself, so a match by position cannot recognise the vertex on its
// second insertion. Without a test for the same node it would be appended again and v->Next would
// point to v, an endless list.
TEST_F(ShellEdit, InsertOrMatchVertexTakesANanVertexOnce) {
  TVertex* v = gPools.Vertices.Alloc();
  v->X = std::numeric_limits<float>::quiet_NaN();
  ResetWeldList();
  InitVertexHash();
  EXPECT_EQ(InsertOrMatchVertex(v), v);
  EXPECT_EQ(InsertOrMatchVertex(v), v);
  FreeVertexHash();
  EXPECT_EQ(g.Mesh.WeldListHead, v);
  EXPECT_EQ(v->Next, nullptr);  // not appended behind itself
}

TEST_F(ShellEdit, RemoveUnusedVerticesKeepsListsAndEdgesSound) {
  const int f = AddFileWithShells("file", {Tetra(0)});
  TShell& shell = g.Scene.Files[f].Shells[1];
  // Neither counter is raised for the extra vertices. Removing the second one also means moving
  // VerticesTail back to the last vertex in use.
  for (int k = 0; k < 2; ++k) {  // one in the middle and one at the tail
    TVertex* extra = gPools.Vertices.Alloc();
    extra->X = 50.0f + k;
    if (k == 0) {
      extra->Next = shell.Vertices->Next;
      shell.Vertices->Next = extra;
    } else {
      shell.VerticesTail->Next = extra;
      shell.VerticesTail = extra;
    }
  }
  RemoveUnusedVertices(f);
  // The file total is set by hand, so this test says nothing about how RemoveUnusedVertices treats
  // it.
  g.Scene.Files[f].VertexTotal = 4;
  EXPECT_SCENE_SOUND(f);
  EXPECT_NODES_ACCOUNTED();
  EXPECT_EQ(shell.VertexCount, 4);
}

// ---- Open-edge table ---------------------------------------------------------------------------

TEST_F(ShellEdit, OpenEdgeTable) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<TTri>> Shells;
    bool Failed;  // open edges found
  };
  const TTri t{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<TCase> cases = {
      {"closed", {Tetra(0)}, false},
      {"one triangle", {{t}}, true},
      {"closed and open", {Tetra(5), {t}}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    const int f = AddFileWithShells("file", c.Shells);
    // The flag must be clear beforehand, or the check after BuildOpenEdgeTable could not tell who
    // set it.
    EXPECT_FALSE(g.Mesh.OperationFailed) << "building a mesh is no failure";
    BuildOpenEdgeTable(f);
    EXPECT_TRUE(g.Mesh.MeshChecked);
    // Holds for the closed mesh too: having no open edge still counts as a built table.
    EXPECT_TRUE(g.Mesh.OpenEdgeTableBuilt);
    EXPECT_EQ(g.Mesh.OperationFailed, c.Failed);
  }
}

TEST_F(ShellEdit, OpenEdgeTableLinksNewFacetsAndIsDroppedWithFreedFacets) {
  const TVector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0.5f, -1, 0};
  const int f = AddFileWithShells("file", {{{a, b, c}}});
  TShell& shell = g.Scene.Files[f].Shells[1];
  BuildOpenEdgeTable(f);
  // A new facet across edge a-b, as the repair tool makes it.
  TFacet* added =
      test::NewFacet(shell.Facets->Vertex[1], shell.Facets->Vertex[0], gPools.Vertices.Alloc());
  added->Vertex[2]->X = d.X;
  added->Vertex[2]->Y = d.Y;
  EXPECT_TRUE(LinkMatchingEdge(added, 0));
  EXPECT_EQ(added->Neighbour[0], shell.Facets);
  EXPECT_EQ(shell.Facets->Neighbour[0], added);
  EXPECT_FALSE(LinkMatchingEdge(added, 0)) << "the entry left the table";
  // Leaves an entry that refers to the new facet in the table, so FreeOpenEdgeTable has something
  // to drop and must run before that facet is freed.
  AddEdgeNode(added, 1);
  FreeOpenEdgeTable();
  // The new facet never joined the shell's list, so it is released by hand, and the link to it
  // must be cut first or the shell would keep a pointer to freed memory.
  shell.Facets->Neighbour[0] = nullptr;
  gPools.Vertices.Free(added->Vertex[2]);
  gPools.Facets.Free(added);
}

TEST_F(ShellEdit, OpenEdgeTableGoesWhenFacetsAreFreed) {
  const TTri t{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const int f = AddFileWithShells("file", {{t}, {t}});
  BuildOpenEdgeTable(f);
  for (TFacet* p = g.Scene.Files[f].Shells[1].Facets; p; p = p->Next) p->Flags |= kFacetDeleteMark;
  DeleteMarkedFacets(f);
  EXPECT_FALSE(g.Mesh.OpenEdgeTableBuilt);
  // After the deletion the second triangle has become shell 1. The probe borrows its vertices in
  // reverse order, so its edge 0 has the positions of an edge of the freed facet; only the probe
  // itself has to be released.
  TFacet* probe = test::NewFacet(g.Scene.Files[f].Shells[1].Facets->Vertex[1],
                                 g.Scene.Files[f].Shells[1].Facets->Vertex[0],
                                 g.Scene.Files[f].Shells[1].Facets->Vertex[2]);
  EXPECT_FALSE(LinkMatchingEdge(probe, 0));  // would have met the freed facet
  gPools.Facets.Free(probe);

  // Deleting a whole shell is a separate way of freeing facets and has to drop the table as well.
  BuildOpenEdgeTable(f);
  DeleteShell(f, 1, true);
  EXPECT_FALSE(g.Mesh.OpenEdgeTableBuilt);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ShellEdit, RebuildWithOldShellsThatNameNoFacet) {
  // The repair tool may hand over old shells that carry only their identity (through the
  // facets' WallThickness) and no first facet: the facets must still all get shells.
  const int f = test::NewFileRecord("file");
  TFileSet& file = g.Scene.Files[f];
  InitVertexHash();
  int n = 0;
  for (const auto& tetra : {Tetra(0), Tetra(10)}) {
    for (const TTri& t : tetra) {
      TFacet* facet = test::NewFacet(WeldVertex(f, t.A), WeldVertex(f, t.B), WeldVertex(f, t.C));
      // The first tetrahedron's 4 facets get -1, which names no old shell; the second's get 2, the
      // index of the old shell named below.
      facet->WallThickness = n++ < 4 ? -1.0f : 2.0f;
      if (file.RawFacetsTail)
        file.RawFacetsTail->Next = facet;
      else
        file.RawFacets = facet;
      file.RawFacetsTail = facet;
    }
  }
  FreeVertexHash();
  // Three entries make index 2 valid. Their first-facet pointers are left unset, so the build
  // cannot start from them.
  g.Scene.OldShells.assign(3, TOldShell());
  g.Scene.OldShells[2].Name = "old";
  g.Scene.OldShells[2].Path = "Asm+:+";
  // The file has no shells yet, so the view holds only the unused slot 0 and the build has to cope
  // with that.
  AddView(f);

  BuildMesh(f);

  EXPECT_SCENE_SOUND(f);
  EXPECT_NODES_ACCOUNTED();
  ASSERT_EQ(file.ShellCount, 2);
  EXPECT_EQ(file.Shells[1].Path, "");
  EXPECT_EQ(file.Shells[2].Path, "Asm+:+");
  // The old shells serve a single rebuild and must be gone afterwards.
  EXPECT_TRUE(g.Scene.OldShells.empty());
}

}  // namespace
}  // namespace vx
