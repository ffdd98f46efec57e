// The repair tool's mesh work on small meshes: reversing one facet keeps what belongs to its
// edges; "Invert marked" turns the picked facets only; Auto Orientation makes a scrambled closed
// box consistent and outward and turns only the inside-out one of two shells; stitching joins
// open edges within the tolerance (automatic and typed) wherever the part lies, never across
// shells when they are kept; a facet made from the points of two shells belongs to one; a
// repaired mesh saved as STL is clean for admesh as well.
#include "tools/repair_mesh.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/scene_files.h"
#include "model/shell_edit.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

class RepairMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    SetUiHooks(&hooks_);
    g.Settings.Units = 1;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TScriptedHooks hooks_;
};

TTriangle Reversed(const TTriangle& t) { return {t[0], t[2], t[1]}; }

TVector3 Scaled(const TVector3& v, float k) { return {v.X * k, v.Y * k, v.Z * k}; }

std::vector<TTriangle> Shifted(std::vector<TTriangle> ts, const TVector3& d) {
  for (TTriangle& t : ts)
    for (TVector3& p : t) p = p + d;
  return ts;
}

// A box of n x n squares per side (closed, 12 n^2 facets). Every grid point is computed from
// its whole-number place alone, so the sides meet in exactly equal corners.
std::vector<TTriangle> FineBox(const TVector3& lo, float size, int n) {
  std::vector<TTriangle> out;
  // Each side: origin, two in-plane axes (u x v points out).
  struct Side {
    TVector3 O, U, V;
  };
  const TVector3 x{size, 0, 0}, y{0, size, 0}, z{0, 0, size}, o{0, 0, 0};
  const Side sides[6] = {{o, y, x}, {z, x, y}, {o, x, z}, {y, z, x}, {o, z, y}, {x, y, z}};
  const float fn = static_cast<float>(n);
  for (const Side& s : sides) {
    auto at = [&](int i, int j) {
      const TVector3 u = Scaled(s.U, static_cast<float>(i) / fn);
      const TVector3 v = Scaled(s.V, static_cast<float>(j) / fn);
      return TVector3{lo.X + (s.O.X + u.X + v.X), lo.Y + (s.O.Y + u.Y + v.Y),
                      lo.Z + (s.O.Z + u.Z + v.Z)};
    };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        out.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }
  return out;
}

double ShellVolume(int file, int shell) {
  std::vector<const TFacet*> fs;
  for (const TFacet* f = FileAt(file).Shells[shell].Facets; f; f = f->Next) fs.push_back(f);
  return SignedVolumeOfFacets(fs.data(), fs.size());
}

// Every edge of every shell has a neighbour that runs it the other way.
bool ConsistentAndClosed(int file) {
  const TFileSet& fs = FileAt(file);
  for (int s = 1; s <= fs.ShellCount; ++s)
    for (const TFacet* f = fs.Shells[s].Facets; f; f = f->Next)
      for (int k = 0; k < 3; ++k) {
        const TFacet* n = f->Neighbour[k];
        if (!n) return false;
        const TVertex* a = f->Vertex[k];
        const TVertex* b = f->Vertex[NextCorner(k)];
        bool opposite = false;
        for (int j = 0; j < 3; ++j)
          if (n->Vertex[j] == b && n->Vertex[NextCorner(j)] == a) opposite = true;
        if (!opposite) return false;
      }
  return true;
}

int OpenEdges(int file) {
  int open = 0;
  const TFileSet& fs = FileAt(file);
  for (int s = 1; s <= fs.ShellCount; ++s)
    for (const TFacet* f = fs.Shells[s].Facets; f; f = f->Next)
      for (const TFacet* n : f->Neighbour) open += n ? 0 : 1;
  return open;
}

// ---- Reversing ---------------------------------------------------------------------------------

TEST_F(RepairMesh, AFlippedFacetKeepsItsEdgesNeighboursAndMarksWithThem) {
  const int file = BuildTestMesh(test::Octahedron());
  TFacet& f = *FileAt(file).Shells[1].Facets;
  // Edge 1 (corners 1-2) carries every mark; edge 3 (corners 3-1) none.
  f.EdgeMarks = 0b001;
  f.Flags = 0b001;
  f.NormalChangeBits = 1u << 4;
  TFacet* across1 = f.Neighbour[0];
  TFacet* across3 = f.Neighbour[2];
  TVertex* a = f.Vertex[0];
  TVertex* b = f.Vertex[1];
  const TVector3 n = f.Normal;
  FlipFacet(f);
  // The old edge 1 (a-b) is now edge 3 (corner 3 to corner 1 = b to a).
  EXPECT_EQ(f.Vertex[2], b);
  EXPECT_EQ(f.Vertex[0], a);
  EXPECT_EQ(f.Neighbour[2], across1);
  EXPECT_EQ(f.Neighbour[0], across3);
  EXPECT_EQ(f.EdgeMarks, 0b100);
  EXPECT_EQ(f.Flags, 0b100);
  EXPECT_EQ(f.NormalChangeBits, 1u << 6);
  EXPECT_FLOAT_EQ(f.Normal.Z, -n.Z);
  FlipFacet(f);
  EXPECT_EQ(f.Vertex[1], b);
  EXPECT_EQ(f.EdgeMarks, 0b001);
}

TEST_F(RepairMesh, InvertMarkedTurnsThePickedFacetsNotTheOnesMarkedForDeletion) {
  const int file = BuildTestMesh(test::Octahedron());
  TFacet* first = FileAt(file).Shells[1].Facets;
  TFacet* second = first->Next;
  first->PickMark = 1;
  second->Flags |= kFacetDeleteMark;  // not a pick
  const TVector3 n1 = first->Normal, n2 = second->Normal;
  InvertFacetNormals(file, true);
  EXPECT_FLOAT_EQ(first->Normal.X, -n1.X);
  EXPECT_FLOAT_EQ(first->Normal.Z, -n1.Z);
  EXPECT_FLOAT_EQ(second->Normal.Z, n2.Z);
  EXPECT_EQ(first->PickMark, 0) << "the marks are cleared";
  EXPECT_TRUE(g.Tools.MeshEdited);
  // Invert All turns every facet: still consistent, now inside out.
  InvertFacetNormals(file, true);  // nothing picked: nothing turns
  EXPECT_FLOAT_EQ(first->Normal.Z, -n1.Z);
  first->PickMark = 1;
  InvertFacetNormals(file, true);
  const int bad = FileAt(file).BadEdgeTotal;
  InvertFacetNormals(file, false);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, bad);
  EXPECT_LT(ShellVolume(file, 1), 0);
  EXPECT_TRUE(ConsistentAndClosed(file));
}

// ---- Orientation -------------------------------------------------------------------------------

class RepairOrientSeeds : public RepairMesh, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RepairOrientSeeds, RandomFlipsOnAClosedBoxEndConsistentAndOutward) {
  std::vector<TTriangle> box = FineBox({-1, -2, -3}, 4, 3);
  std::mt19937 random(GetParam());
  for (TTriangle& t : box)
    if (random() % 2) t = Reversed(t);
  const int file = BuildTestMesh(box);
  ASSERT_EQ(FileAt(file).ShellCount, 1);
  AutoOrientFacets(file);
  EXPECT_TRUE(ConsistentAndClosed(file));
  EXPECT_NEAR(ShellVolume(file, 1), 64, 1e-3);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  for (const TFacet* f = FileAt(file).Shells[1].Facets; f; f = f->Next) {
    TVector3 n;
    FacetNormal(*f, n);
    EXPECT_NEAR(n.X, f->Normal.X, 1e-5);
    EXPECT_NEAR(n.Y, f->Normal.Y, 1e-5);
    EXPECT_NEAR(n.Z, f->Normal.Z, 1e-5);
  }
  EXPECT_SCENE_SOUND(file);
}

INSTANTIATE_TEST_SUITE_P(RepairMesh, RepairOrientSeeds, ::testing::Values(1u, 2u, 3u, 4u, 5u));

TEST_F(RepairMesh, OfTwoShellsOnlyTheInsideOutOneTurns) {
  // A large outward box and a small inside-out one: the sum of the volumes is positive, yet the
  // small one must turn and the large one stay.
  std::vector<TTriangle> mesh = test::Box({0, 0, 0}, {10, 10, 10});
  for (const TTriangle& t : test::Box({20, 0, 0}, {21, 1, 1})) mesh.push_back(Reversed(t));
  const int file = BuildTestMesh(mesh);
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  const int big = ShellVolume(file, 1) > 100 ? 1 : 2;
  const int small = 3 - big;
  ASSERT_LT(ShellVolume(file, small), 0);
  std::vector<TVector3> big_normals;
  for (const TFacet* f = FileAt(file).Shells[big].Facets; f; f = f->Next)
    big_normals.push_back(f->Normal);
  AutoOrientFacets(file);
  EXPECT_NEAR(ShellVolume(file, small), 1, 1e-4);
  EXPECT_NEAR(ShellVolume(file, big), 1000, 1e-2);
  size_t i = 0;
  for (const TFacet* f = FileAt(file).Shells[big].Facets; f; f = f->Next, ++i)
    EXPECT_EQ(f->Normal.Z, big_normals[i].Z);
  // An outward file stays as it is.
  g.Tools.MeshEdited = false;
  AutoOrientFacets(file);
  EXPECT_FALSE(g.Tools.MeshEdited);
}

// ---- Stitching ---------------------------------------------------------------------------------

// Two strips of squares of side `edge` along x, the second `gap` below the first in y: the
// facing edges are open, their corners `gap` apart.
std::vector<TTriangle> TwoStrips(float edge, float gap, int squares, const TVector3& at) {
  std::vector<TTriangle> out;
  for (int i = 0; i < squares; ++i) {
    const float x0 = edge * static_cast<float>(i), x1 = x0 + edge;
    // Upper strip from y = 0 up, lower strip from y = -gap down.
    out.push_back({TVector3{x0, 0, 0}, TVector3{x1, 0, 0}, TVector3{x1, edge, 0}});
    out.push_back({TVector3{x0, 0, 0}, TVector3{x1, edge, 0}, TVector3{x0, edge, 0}});
    out.push_back({TVector3{x0, -gap, 0}, TVector3{x0, -gap - edge, 0}, TVector3{x1, -gap, 0}});
    out.push_back(
        {TVector3{x1, -gap, 0}, TVector3{x0, -gap - edge, 0}, TVector3{x1, -gap - edge, 0}});
  }
  return Shifted(out, at);
}

struct TStitchCase {
  const char* Name;
  float Edge, Gap;
  TVector3 At;
  bool ByTolerance;
  float Tolerance;
  bool Joined;
};

class RepairStitchCases : public RepairMesh, public ::testing::WithParamInterface<TStitchCase> {};

TEST_P(RepairStitchCases, JoinsTheFacingEdgesWhenTheyLieWithinTheTolerance) {
  const TStitchCase& c = GetParam();
  const int file = BuildTestMesh(TwoStrips(c.Edge, c.Gap, 4, c.At));
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  const int open_before = OpenEdges(file);
  int links = 0;
  const bool done = c.ByTolerance ? StitchNearEdgesByTolerance(file, false, c.Tolerance, &links)
                                  : StitchNearbyVertices(file, false, &links);
  ASSERT_TRUE(done);
  EXPECT_EQ(links, c.Joined ? 4 : 0);
  RebuildFileTopology(file);
  EXPECT_EQ(FileAt(file).ShellCount, c.Joined ? 1 : 2);
  EXPECT_EQ(OpenEdges(file), open_before - (c.Joined ? 8 : 0));
  EXPECT_SCENE_SOUND(file);
}

const TVector3 kHere{0, 0, 0}, kFarOut{5300, -5300, 5300}, kOnCells{0.005f, 0.0025f, 0.01f};
INSTANTIATE_TEST_SUITE_P(
    RepairMesh, RepairStitchCases,
    ::testing::Values(
        // Shortest edge 0.01: the automatic tolerance is 0.005 - 1e-6.
        TStitchCase{"Auto0004Joined", 0.01f, 0.004f, kHere, false, 0, true},
        TStitchCase{"Auto0006NotJoined", 0.01f, 0.006f, kHere, false, 0, false},
        TStitchCase{"Auto0004OnCellEdges", 0.01f, 0.004f, kOnCells, false, 0, true},
        // The automatic tolerance is at most 0.02 / 2.
        TStitchCase{"AutoLargeEdges0009Joined", 2, 0.009f, kHere, false, 0, true},
        TStitchCase{"AutoLargeEdges0011NotJoined", 2, 0.011f, kHere, false, 0, false},
        TStitchCase{"ByTolerance03Of05Joined", 2, 0.3f, kHere, true, 0.5f, true},
        TStitchCase{"ByTolerance06Of05NotJoined", 2, 0.6f, kHere, true, 0.5f, false},
        // The facets' own limit (half their shortest edge) caps the typed tolerance.
        TStitchCase{"ByToleranceCappedByEdges", 0.2f, 0.15f, kHere, true, 0.5f, false},
        // 5.3 m out, where a key from the distance to the origin loses its resolution.
        TStitchCase{"FarOutAuto0004Joined", 0.01f, 0.004f, kFarOut, false, 0, true},
        TStitchCase{"FarOutAuto0006NotJoined", 0.01f, 0.006f, kFarOut, false, 0, false},
        TStitchCase{"FarOutByTolerance03Joined", 2, 0.3f, kFarOut, true, 0.5f, true}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(RepairMesh, KeptShellsAreStitchedEachOnItsOwn) {
  const int file = BuildTestMesh(TwoStrips(0.01f, 0.004f, 4, kHere));
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  int links = -1;
  ASSERT_TRUE(StitchNearbyVertices(file, true, &links));
  EXPECT_EQ(links, 0);
  ReweldShellsSeparately(file);
  EXPECT_EQ(FileAt(file).ShellCount, 2);
  EXPECT_SCENE_SOUND(file);
}

TEST_F(RepairMesh, ALiftedTopIsStitchedBackAndTheShellsRebuiltAsOne) {
  // A box whose top is cut off and put back 0.004 higher: two shells until stitched.
  std::vector<TTriangle> mesh;
  for (const TTriangle& t : FineBox({0, 0, 0}, 1, 2)) {
    const bool top = t[0].Z == 1 && t[1].Z == 1 && t[2].Z == 1;
    mesh.push_back(top ? Shifted({t}, {0, 0, 0.004f})[0] : t);
  }
  const int file = BuildTestMesh(mesh);
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  int links = 0;
  ASSERT_TRUE(StitchNearbyVertices(file, false, &links));
  EXPECT_EQ(links, 8);
  RebuildFileTopology(file);
  EXPECT_EQ(FileAt(file).ShellCount, 1);
  EXPECT_EQ(OpenEdges(file), 0);
  EXPECT_TRUE(ConsistentAndClosed(file));
  EXPECT_SCENE_SOUND(file);
}

TEST_F(RepairMesh, TheAutomaticToleranceIsHalfTheShortestEdgeCappedByTheUnits) {
  const struct {
    float Shortest;
    int Units;
    float Expected;
  } rows[] = {{0.01f, 1, 0.005f - 1e-6f},
              {1.0f, 1, 0.01f - 1e-6f},
              {1.0f, 2, 0.0007874016f / 2 - 1e-6f},
              {1e-6f, 1, 5e-7f - 1e-9f},
              {1e-9f, 1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Shortest);
    EXPECT_FLOAT_EQ(NearbyStitchTolerance(r.Shortest, r.Units), r.Expected);
  }
}

// The shell's re-weld against a direct weld through the vertex hash, corner by corner in facet
// order: the same kept vertices in the same order, the same corners.
TEST_F(RepairMesh, TheReweldOfAShellWeldsAsTheVertexHashDoes) {
  auto damage = [](int file) {
    // Every fifth vertex moved onto the next one (two records at one position), and a zero
    // written as -0.
    std::vector<TVertex*> list;
    for (TVertex* v = FileAt(file).Shells[1].Vertices; v; v = v->Next) list.push_back(v);
    for (size_t k = 0; k + 1 < list.size(); k += 5) {
      list[k]->X = list[k + 1]->X;
      list[k]->Y = list[k + 1]->Y;
      list[k]->Z = list[k + 1]->Z;
    }
    for (TVertex* v : list)
      if (v->X == 0) {
        v->X = -0.0f;
        break;
      }
  };
  auto layout = [](int file) {
    // The list's positions in order, then each corner's place in the list.
    std::vector<float> out;
    std::unordered_map<const TVertex*, int> place;
    for (const TVertex* v = FileAt(file).Shells[1].Vertices; v; v = v->Next) {
      place.emplace(v, static_cast<int>(place.size()));
      out.insert(out.end(), {v->X, v->Y, v->Z});
    }
    for (const TFacet* f = FileAt(file).Shells[1].Facets; f; f = f->Next)
      for (const TVertex* v : f->Vertex) {
        const auto it = place.find(v);
        out.push_back(it == place.end() ? -1.0f : static_cast<float>(it->second));
      }
    return out;
  };
  const int direct = BuildTestMesh(FineBox({-1, -1, -1}, 2, 4));
  const int fast = BuildTestMesh(FineBox({-1, -1, -1}, 2, 4));
  damage(direct);
  damage(fast);
  TShell& shell = FileAt(direct).Shells[1];
  InitVertexHash();
  ResetWeldList();
  for (TFacet* f = shell.Facets; f; f = f->Next)
    for (TVertex*& corner : f->Vertex) corner = InsertOrMatchVertex(corner);
  FreeVertexHash();
  shell.Vertices = g.Mesh.WeldListHead;
  g.Mesh.WeldListHead = g.Mesh.WeldListTail = nullptr;
  ReweldShellsSeparately(fast);
  const std::vector<float> a = layout(direct), b = layout(fast);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(std::signbit(a[k]), std::signbit(b[k])) << k;
    ASSERT_EQ(a[k], b[k]) << k;
  }
  EXPECT_LT(FileAt(fast).Shells[1].VertexCount, 98);
  EXPECT_SCENE_SOUND(fast);
}

// ---- A facet of picked points ------------------------------------------------------------------

TEST_F(RepairMesh, AFacetOfTwoShellsPointsBelongsToOneShell) {
  // Two boxes side by side; the new facet takes two corners of one and one of the other.
  std::vector<TTriangle> mesh = test::Box({0, 0, 0}, {1, 1, 1});
  for (const TTriangle& t : test::Box({2, 0, 0}, {3, 1, 1})) mesh.push_back(t);
  const int file = BuildTestMesh(mesh);
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  const TVector3 points[3] = {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
  TFacet* f = CreateFacetFromPoints(file, points, 2, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileAt(file).FacetTotal, 25);
  EXPECT_SCENE_SOUND(file);
  // Its shell and the other one both go without a trace left behind.
  RebuildFileTopology(file);
  EXPECT_SCENE_SOUND(file);
  ResetProgramState();
  EXPECT_TRUE(test::CheckNodesAccounted().empty());
}

TEST_F(RepairMesh, AFacetClosingAOneFacetHoleJoinsItsNeighbourFacingTheSameWay) {
  std::vector<TTriangle> box = test::Box({0, 0, 0}, {1, 1, 1});
  const TTriangle gone = box[3];
  box.erase(box.begin() + 3);
  const int file = BuildTestMesh(box);
  ASSERT_EQ(OpenEdges(file), 3);
  // Picked in the reverse order: the facet must turn to match its neighbours.
  const TVector3 points[3] = {gone[0], gone[2], gone[1]};
  ASSERT_NE(CreateFacetFromPoints(file, points, 1, 1), nullptr);
  EXPECT_EQ(OpenEdges(file), 0);
  EXPECT_TRUE(ConsistentAndClosed(file));
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  EXPECT_NEAR(ShellVolume(file, 1), 1, 1e-5);
  // Three points on a line make none.
  const TVector3 line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(CreateFacetFromPoints(file, line, 1, 1), nullptr);
  EXPECT_EQ(FileAt(file).FacetTotal, 12);
}

TEST_F(RepairMesh, MovingAVertexOntoItsEdgesOtherEndRemovesTheFacetsOnThatEdge) {
  const int file = BuildTestMesh(test::Octahedron());
  const TVector3 top{0, 0, 1}, side{1, 0, 0};
  ASSERT_TRUE(MoveVertexOnto(file, 1, top, side));
  // The two facets on the edge top-side go; the rest stays one closed shell.
  EXPECT_EQ(FileAt(file).FacetTotal, 6);
  EXPECT_EQ(OpenEdges(file), 0);
  EXPECT_SCENE_SOUND(file);
}

// ---- Outside check -----------------------------------------------------------------------------

void WriteStl(int file, const std::string& path) {
  std::ofstream out(path);
  out << "solid repaired\n";
  const TFileSet& fs = FileAt(file);
  for (int s = 1; s <= fs.ShellCount; ++s)
    for (const TFacet* f = fs.Shells[s].Facets; f; f = f->Next) {
      out << "facet normal " << f->Normal.X << ' ' << f->Normal.Y << ' ' << f->Normal.Z
          << "\nouter loop\n";
      for (const TVertex* v : f->Vertex) {
        char line[128];
        std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", v->X, v->Y, v->Z);
        out << line;
      }
      out << "endloop\nendfacet\n";
    }
  out << "endsolid repaired\n";
}

std::string Admesh(const std::string& path) {
  const std::string out = path + ".txt";
  const std::string command = "admesh '" + path + "' > '" + out + "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first number after `label` in admesh's report.
double AdmeshValue(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  const size_t colon = report.find(':', at);
  return std::atof(report.c_str() + colon + 1);
}

TEST_F(RepairMesh, ARepairedBoxSavedAsStlIsCleanForAdmesh) {
  if (std::system("command -v admesh > /dev/null 2>&1") != 0) VX_MISSING("admesh is not installed");
  // A box with its top lifted by 0.004 and a third of its facets reversed.
  std::vector<TTriangle> mesh;
  std::mt19937 random(7);
  for (const TTriangle& t : FineBox({-1, -1, -1}, 2, 3)) {
    const bool top = t[0].Z == 1 && t[1].Z == 1 && t[2].Z == 1;
    TTriangle u = top ? Shifted({t}, {0, 0, 0.004f})[0] : t;
    mesh.push_back(random() % 3 == 0 ? Reversed(u) : u);
  }
  const int file = BuildTestMesh(mesh);
  ASSERT_TRUE(StitchNearbyVertices(file, false));
  RebuildFileTopology(file);
  AutoOrientFacets(file);
  ASSERT_EQ(FileAt(file).ShellCount, 1);
  const std::string path = test::ProcessTempPath("repaired_box.stl").string();
  WriteStl(file, path);
  const std::string report = Admesh(path);
  ASSERT_FALSE(report.empty()) << "admesh failed";
  for (const char* label : {"Total disconnected facets", "Edges fixed", "Facets added",
                            "Facets reversed", "Backwards edges"})
    EXPECT_EQ(AdmeshValue(report, label), 0) << label << "\n" << report;
  EXPECT_NEAR(AdmeshValue(report, "Volume"), FileAt(file).Shells[1].Volume, 1e-3) << report;
  EXPECT_NEAR(ShellVolume(file, 1), FileAt(file).Shells[1].Volume, 1e-4);
  EXPECT_NEAR(FileAt(file).Shells[1].Volume, 8, 2e-2);
}

}  // namespace
}  // namespace vx
