// Strip streams of the shells: drawn as OpenGL triangle strips, every facet must come out once
// with its own winding, material and normals, and nothing else but the degenerate triangles of
// the swaps.
#include "model/strips.h"

#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scene_free.h"
#include "model/smoothing.h"
#include "support/scene_check.h"

#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

// The order A, B, C is the facet's winding. Generators that leave Material out, such as SphereTris
// and FanTris, give one-material shells through the default of 1.
struct SceneTri {
  TVector3 A, B, C;
  int Material = 1;
};

// A new file made of the triangles, welded and built like a loaded file (flat facets).
int AddFile(const std::vector<SceneTri>& tris) {
  // Files are counted from 1 and slot 0 stays unused, so index f needs f + 1 entries. The resize
  // may move the list, which is why callers keep the returned index and not a reference taken
  // before another AddFile.
  const int f = ++g.Scene.FileCount;
  g.Scene.Files.resize(f + 1);
  g.Scene.Files[f].Name = "test" + std::to_string(f);
  InitVertexHash();
  for (const SceneTri& t : tris) test::AddRawTriangle(f, {t.A, t.B, t.C}, t.Material);
  FreeVertexHash();
  BuildMesh(f);
  return f;
}

// File > Load's strip step, then every stream it leaves due built as the shells' first drawing
// builds it.
void BuildStripsAndDrawOnce() {
  BuildTriangleStrips();
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) EnsureShellStrips(f, s);
}

TVector3 P(float x, float y, float z) { return {x, y, z}; }

// A flat w by h grid in the plane z = 0 with two facets per cell, all counter-clockwise seen from
// +Z. The seed alone fixes the result, because mt19937 is defined by the standard and its numbers
// are reduced with plain remainders.
std::vector<SceneTri> GridTris(int w, int h, uint32_t seed, int materials) {
  std::mt19937 rng(seed);
  std::vector<SceneTri> v;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const TVector3 a = P(x, y, 0), b = P(x + 1, y, 0), c = P(x + 1, y + 1, 0), d = P(x, y + 1, 0);
      const int m1 = 1 + static_cast<int>(rng() % materials);
      // One time in three the second facet draws its own material, which may turn out the same
      // again. With materials = 1 both draws give 1 + 0 = 1.
      const int m2 = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % materials) : m1;
      // The cell is split along a-c or along b-d. Mixed diagonals break the regular zigzag, so the
      // streams need swaps; both splits keep the same winding.
      if (rng() & 1) {
        v.push_back({a, b, c, m1});
        v.push_back({a, c, d, m2});
      } else {
        v.push_back({a, b, d, m1});
        v.push_back({b, c, d, m2});
      }
    }
  }
  return v;
}

// A unit sphere of `bands` rings between two poles, wound outward. The facet count is 2 * around *
// bands: one fan per pole and two facets per cell between rings, so 12 by 8 gives 12 + 168 + 12 =
// 192.
std::vector<SceneTri> SphereTris(int around, int bands) {
  std::vector<SceneTri> v;
  auto at = [&](int r, int i) {
    // The step r + 1 over bands + 1 keeps ring 0 and the last ring off the poles, whose points are
    // added separately.
    const double th = 3.14159265358979 * (r + 1) / (bands + 1);
    // The remainder makes column `around` the same as column 0 down to the last bit. Computed from
    // the full angle 2 pi, the seam points could differ by rounding and the sphere would not weld
    // shut.
    const double ph = 2 * 3.14159265358979 * (i % around) / around;
    return P(static_cast<float>(std::sin(th) * std::cos(ph)),
             static_cast<float>(std::sin(th) * std::sin(ph)), static_cast<float>(std::cos(th)));
  };
  const TVector3 top = P(0, 0, 1), bottom = P(0, 0, -1);
  for (int i = 0; i < around; ++i) v.push_back({top, at(0, i), at(0, i + 1)});
  for (int r = 0; r + 1 < bands; ++r) {
    for (int i = 0; i < around; ++i) {
      v.push_back({at(r, i), at(r + 1, i), at(r + 1, i + 1)});
      v.push_back({at(r, i), at(r + 1, i + 1), at(r, i + 1)});
    }
  }
  // The ring is walked backwards here, i + 1 before i, because the bottom fan is seen from below;
  // this keeps its normals outward like the rest.
  for (int i = 0; i < around; ++i) v.push_back({bottom, at(bands - 1, i + 1), at(bands - 1, i)});
  return v;
}

// Facets around the origin in steps of 0.5 radians. Up to 12 of them stay below a full turn of
// about 6.28, so the fans of 4 and 9 used here are open. Neighbours compute their common rim point
// from the same product, so it welds.
std::vector<SceneTri> FanTris(int n) {
  std::vector<SceneTri> v;
  for (int i = 0; i < n; ++i) {
    const double a0 = 0.5 * i, a1 = 0.5 * (i + 1);
    v.push_back({P(0, 0, 0),
                 P(static_cast<float>(std::cos(a0)), static_cast<float>(std::sin(a0)), 0),
                 P(static_cast<float>(std::cos(a1)), static_cast<float>(std::sin(a1)), 0)});
  }
  return v;
}

// Random holes, flipped facets and materials on a wavy grid.
std::vector<SceneTri> RandomTris(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<SceneTri> v;
  // The grid is 1 to 8 cells wide and 1 to 6 high, with 1 to 3 materials drawn in the loop head.
  // The small sizes bring in strips of very few facets as well.
  const int w = 1 + rng() % 8, h = 1 + rng() % 6;
  for (SceneTri t : GridTris(w, h, seed, 1 + rng() % 3)) {
    if (rng() % 9 == 0) continue;
    if (rng() % 10 == 0) std::swap(t.B, t.C);
    // The height depends on X and Y alone, so corners that met in the flat grid still meet after
    // the lift and are welded as before.
    for (TVector3* p : {&t.A, &t.B, &t.C})
      p->Z = static_cast<float>(0.3 * std::sin(p->X * 1.7 + p->Y));
    v.push_back(t);
  }
  return v;
}

// Decodes every stream of the file as the display draws it and checks it against the facets.
void ExpectStreamsDrawTheFacets(int f) {
  const TFileSet& file = g.Scene.Files[f];
  for (int s = 1; s <= file.ShellCount; ++s) {
    SCOPED_TRACE("shell " + std::to_string(s));
    const TShell& shell = file.Shells[s];
    // A unit names no facet, only the address of a facet's Normal. That address is unique to the
    // facet, so it serves as the key that leads back from a unit to its facet.
    std::map<const TVector3*, const TFacet*> by_normal;
    int facets = 0;
    for (const TFacet* x = shell.Facets; x; x = x->Next, ++facets) by_normal[&x->Normal] = x;
    // A shell without facets has no stream at all, not even the leading unit that counts the
    // strips.
    if (!shell.Facets) {
      EXPECT_EQ(shell.StripSize, 0);
      EXPECT_TRUE(shell.Strips.empty());
      continue;
    }
    ASSERT_EQ(static_cast<int>(shell.Strips.size()), shell.StripSize);
    ASSERT_GE(shell.StripSize, 1);
    // Layout of a stream: unit 0 holds the number of strips in Count; each strip is then one
    // header unit with Count and Material, followed by Count vertex units.
    const int strips = shell.Strips[0].Count;
    std::map<const TFacet*, int> drawn;
    size_t pos = 1;
    for (int k = 0; k < strips; ++k) {
      ASSERT_LT(pos, shell.Strips.size());
      const int count = shell.Strips[pos].Count;
      const int material = shell.Strips[pos].Material;
      ++pos;
      ASSERT_GE(count, 3);
      // Checked before the units are read, so a wrong count ends this function instead of running
      // past the stream. An ASSERT leaves only this function; the caller goes on and has to look
      // at HasFailure itself.
      ASSERT_LE(pos + count, shell.Strips.size());
      const TStripUnit* u = &shell.Strips[pos];
      for (int i = 0; i < count; ++i) {
        // Each unit carries its facet's normal and the normal that facet sends at that corner.
        auto it = by_normal.find(u[i].FacetNormal);
        ASSERT_NE(it, by_normal.end()) << "unit " << i;
        const TFacet& owner = *it->second;
        int c = 0;
        while (c < 3 && owner.Vertex[c] != u[i].Vertex) ++c;
        ASSERT_LT(c, 3) << "unit vertex is no corner of its facet";
        // The addresses are compared, not the values: the unit has to point at the very normal the
        // facet sends at corner c.
        const TVector3* want = &CornerNormalOf(owner, c);
        EXPECT_EQ(u[i].Normal, want);
      }
      // Triangle i is made of units i, i + 1 and i + 2. OpenGL turns the order round for odd i, so
      // the first two are exchanged to get the winding as drawn: units A, B, C, D give A, B, C and
      // then C, B, D.
      for (int i = 0; i + 2 < count; ++i) {
        const TVertex* a = u[i].Vertex;
        const TVertex* b = u[i + 1].Vertex;
        const TVertex* c = u[i + 2].Vertex;
        if (i % 2) std::swap(a, b);
        // A swap repeats a vertex. In A, B, A, C, X the first triangle A, B, A has no area and is
        // skipped, and the next two are A, B, C and A, C, X.
        if (a == b || b == c || a == c) continue;  // the turn of a swap
        // The last of the three units names the facet, as the last vertex decides the shade under
        // OpenGL's default flat shading. The lookup cannot add an entry, since the loop above has
        // found the normal of each unit in the map.
        const TFacet& facet = *by_normal[u[i + 2].FacetNormal];
        ++drawn[&facet];
        // The three rotations of the facet's corners count as the same winding; a mirrored order
        // matches none of them.
        const bool same_winding =
            (facet.Vertex[0] == a && facet.Vertex[1] == b && facet.Vertex[2] == c) ||
            (facet.Vertex[1] == a && facet.Vertex[2] == b && facet.Vertex[0] == c) ||
            (facet.Vertex[2] == a && facet.Vertex[0] == b && facet.Vertex[1] == c);
        EXPECT_TRUE(same_winding) << "strip " << k << " triangle " << i;
        EXPECT_EQ(facet.Material, material) << "strip " << k << " joins two materials";
      }
      pos += count;
    }
    // No units may be left over behind the last strip.
    EXPECT_EQ(pos, shell.Strips.size());
    // The keys of `drawn` are facets of this shell, so an equal count means that none is missing;
    // the loop below then rules out facets drawn twice.
    EXPECT_EQ(static_cast<int>(drawn.size()), facets);
    for (auto [facet, n] : drawn) EXPECT_EQ(n, 1);
  }
}

// A shell's stream, normal-change bits and scratch fields. Streams point into the nodes, so they
// are compared by positions in the shell's lists.
struct TSeenStreams {
  std::vector<int32_t> Units;     // per unit: count/material or vertex/normal/facet positions
  std::vector<int32_t> Facets;    // per facet: NormalChangeBits, Shell
  std::vector<int32_t> Vertices;  // per vertex: Owner
};

TSeenStreams SeenStreams(int f, int s) {
  TSeenStreams out;
  const TShell& shell = g.Scene.Files[f].Shells[s];
  // Addresses become list positions here. Facet i gets 4 * i for its own normal and 4 * i + 1 + n
  // for corner n, so corner 1 of facet 2 is 10. Vertices have their own count from 0; the numbers
  // may coincide, but vertex and normals sit in fixed places of each triple.
  std::map<const void*, int32_t> where;
  int32_t i = 0;
  for (const TFacet* x = shell.Facets; x; x = x->Next, ++i) {
    where[&x->Normal] = 4 * i;
    // Corner entries are listed only where the facet really has them. A unit that points at an
    // unlisted address makes where.at throw, so a stray pointer cannot pass unnoticed.
    if (x->NormalKind != kFacetFlat && x->CornerNormals)
      for (int n = 0; n < 3; ++n) where[&CornerNormalOf(*x, n)] = 4 * i + 1 + n;
    out.Facets.push_back(x->NormalChangeBits);
    out.Facets.push_back(x->Shell);
  }
  i = 0;
  for (const TVertex* v = shell.Vertices; v; v = v->Next, ++i) {
    where[v] = i;
    out.Vertices.push_back(v->Owner);
  }
  // The size goes in before the early return, so that a size left behind without a stream shows in
  // the comparison too.
  out.Units.push_back(shell.StripSize);
  if (shell.Strips.empty()) return out;
  size_t pos = 1;
  for (int32_t k = 0; k < shell.Strips[0].Count; ++k) {
    const TStripUnit& header = shell.Strips[pos++];
    out.Units.push_back(header.Count);
    out.Units.push_back(header.Material);
    for (int32_t u = 0; u < header.Count; ++u, ++pos) {
      const TStripUnit& unit = shell.Strips[pos];
      out.Units.push_back(where.at(unit.Vertex));
      out.Units.push_back(where.at(unit.Normal));
      out.Units.push_back(where.at(unit.FacetNormal));
    }
  }
  EXPECT_EQ(pos, shell.Strips.size());
  return out;
}

class ShellStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks);
  }
  void TearDown() override {
    // The hooks are a member of the fixture, so the program has to let go of the pointer before
    // the fixture is destroyed.
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TScriptedHooks hooks;
};

TEST_F(ShellStrips, StreamsDrawEveryFacetOnceWithItsWindingAndMaterial) {
  struct Case {
    std::string name;
    std::vector<SceneTri> tris;
    float smooth_angle;
  };
  std::vector<Case> cases = {
      {"grid one material", GridTris(9, 7, 3, 1), 0},
      {"grid three materials", GridTris(9, 7, 4, 3), 0},
      {"closed sphere", SphereTris(12, 8), 0},
      {"closed sphere smoothed", SphereTris(12, 8), 40},
      {"fan", FanTris(9), 0},
  };
  // Odd seeds run with flat facets, even seeds are smoothed at 25 degrees, which covers both kinds
  // of sent normals.
  for (uint32_t seed = 1; seed <= 40; ++seed)
    cases.push_back({"random " + std::to_string(seed), RandomTris(seed), seed % 2 ? 0.f : 25.f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    g.Settings.Smooth_Angle = c.smooth_angle;
    const int f = AddFile(c.tris);
    // Smoothing has to come before the strips: the units point at the corner normals, and these
    // also decide which facets may be joined.
    if (c.smooth_angle > 0) CalcSmoothNormals(f, false);
    BuildStripsAndDrawOnce();
    EXPECT_SCENE_SOUND(f);
    ExpectStreamsDrawTheFacets(f);
    if (HasFailure()) break;
  }
}

// Large shells are numbered, joined and written on all cores; the streams, the normal-change
// bits and the scratch fields must be those of one thread walking the facets in turn.
TEST_F(ShellStrips, LargeShellsGiveTheStreamsOfOneThread) {
  struct Case {
    std::string name;
    std::vector<SceneTri> tris;
    float smooth_angle;
    bool own_shell_values;
  };
  std::vector<SceneTri> holed;
  std::mt19937 rng(7);
  for (SceneTri t : GridTris(90, 60, 5, 3)) {
    if (rng() % 13 == 0) continue;
    if (rng() % 17 == 0) std::swap(t.B, t.C);
    t.A.Z = static_cast<float>(0.2 * std::sin(t.A.X * 0.7 + t.A.Y));
    holed.push_back(t);
  }
  const Case cases[] = {
      {"closed sphere", SphereTris(120, 60), 0, false},
      {"closed sphere smoothed", SphereTris(120, 60), 30, true},
      {"grid with holes, flips and materials", holed, 0, true},
  };
  auto build = [](const Case& c, int workers) {
    ResetProgramState();
    SetParallelWorkers(workers);
    g.Settings.Smooth_Angle = c.smooth_angle;
    const int f = AddFile(c.tris);
    if (c.smooth_angle > 0) CalcSmoothNormals(f, false);
    int k = 0;
    // Building the strips uses the facets' Shell field as scratch space. The values 0, 7, 14 and
    // so on show whether each facet gets its own value back, whatever the number of workers.
    if (c.own_shell_values)
      for (TFacet* x = g.Scene.Files[f].Shells[1].Facets; x; x = x->Next) x->Shell = 7 * k++;
    BuildStripsAndDrawOnce();
    SetParallelWorkers(0);
    return f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each sphere has 2 * 120 * 60 = 14400 triangles. The assertion stops the test should the
    // threshold grow to half of a case's count or more.
    ASSERT_GT(c.tris.size(), 2 * kParallelThreshold);
    // The result is taken down before the second build, which resets the program and with it the
    // nodes. The record holds positions and no pointers, so it outlives them.
    const TSeenStreams one = SeenStreams(build(c, 1), 1);
    const TSeenStreams all = SeenStreams(build(c, 8), 1);
    EXPECT_EQ(one.Units, all.Units);
    EXPECT_EQ(one.Facets, all.Facets);
    EXPECT_EQ(one.Vertices, all.Vertices);
  }
}

// A load leaves the streams due and each shell's first drawing builds it: the streams, bits and
// scratch fields must be those that building every stream at the load gives, with the joining
// rule of the load even when the smoothing angle has changed since.
TEST_F(ShellStrips, StreamsBuiltAtFirstDrawingAreThoseOfTheLoad) {
  struct Case {
    std::string name;
    std::vector<std::vector<SceneTri>> files;
    float smooth_angle;
  };
  // The sphere is moved by 20 along X, clear of the grid that ends at X = 6, so the file has two
  // separate pieces and each gets its own stream.
  std::vector<SceneTri> two_pieces = GridTris(6, 5, 9, 2);
  for (SceneTri t : SphereTris(10, 6)) {
    for (TVector3* p : {&t.A, &t.B, &t.C}) p->X += 20;
    two_pieces.push_back(t);
  }
  std::vector<Case> cases = {
      {"two pieces in one file", {two_pieces}, 0},
      {"two files, one smoothed", {GridTris(7, 4, 2, 3), SphereTris(16, 9)}, 30},
      {"large closed sphere", {SphereTris(120, 60)}, 0},
  };
  for (uint32_t seed = 1; seed <= 12; ++seed)
    cases.push_back({"random " + std::to_string(seed),
                     {RandomTris(seed), RandomTris(seed + 50)},
                     seed % 2 ? 0.f : 25.f});
  auto load = [](const Case& c) {
    ResetProgramState();
    g.Settings.Smooth_Angle = c.smooth_angle;
    for (const std::vector<SceneTri>& tris : c.files) {
      const int f = AddFile(tris);
      if (c.smooth_angle > 0) CalcSmoothNormals(f, false);
    }
    BuildTriangleStrips();
  };
  auto seen = [] {
    std::vector<TSeenStreams> out;
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) out.push_back(SeenStreams(f, s));
      // One more record per file carries its HasCornerNormals flag, so the flag is compared
      // together with the shells.
      out.push_back({{g.Scene.Files[f].HasCornerNormals}, {}, {}});
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c);
    // Building everything at once right after the load gives the reference. The second load below
    // starts again from a fresh state with the same input.
    BuildShellStrips(0, 0);
    const std::vector<TSeenStreams> at_load = seen();

    load(c);
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) {
        const TShell& shell = g.Scene.Files[f].Shells[s];
        EXPECT_TRUE(shell.Strips.empty());
        EXPECT_EQ(shell.StripSize, 0);
        // A shell is due exactly when it has facets; an empty one has nothing to build later.
        EXPECT_EQ(shell.StripsDue != 0, shell.Facets != nullptr);
      }
    }
    // The angle is moved across zero, from 0 to 45 or from 30 to 0, because that changes the
    // joining rule: without smoothing, creases are joined, with it they are not. A stream built by
    // the current angle would therefore come out differently.
    g.Settings.Smooth_Angle = c.smooth_angle > 0 ? 0 : 45;
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) {
        EnsureShellStrips(f, s);
        // The stamp is read after the first call, so an unchanged value means that the second call
        // found nothing due.
        const uint64_t stamp = g.Scene.Files[f].Shells[s].DisplayStamp;
        EnsureShellStrips(f, s);
        EXPECT_EQ(g.Scene.Files[f].Shells[s].DisplayStamp, stamp) << "built once";
      }
    }
    const std::vector<TSeenStreams> drawn = seen();
    ASSERT_EQ(drawn.size(), at_load.size());
    for (size_t k = 0; k < drawn.size(); ++k) {
      EXPECT_EQ(drawn[k].Units, at_load[k].Units) << k;
      EXPECT_EQ(drawn[k].Facets, at_load[k].Facets) << k;
      EXPECT_EQ(drawn[k].Vertices, at_load[k].Vertices) << k;
    }
    if (HasFailure()) break;
  }
}

// A freed stream is no longer due, and with strips off nothing becomes due.
TEST_F(ShellStrips, FreedOrSwitchedOffStreamsAreNotDue) {
  const int f = AddFile(GridTris(3, 3, 1, 1));
  BuildTriangleStrips();
  // The reference stays valid for the whole test, as no file or shell is added after it is taken.
  TShell& shell = g.Scene.Files[f].Shells[1];
  ASSERT_NE(shell.StripsDue, 0);
  FreeShellStrips(f, 1);
  EXPECT_EQ(shell.StripsDue, 0);
  EnsureShellStrips(f, 1);
  EXPECT_TRUE(shell.Strips.empty());
  g.Settings.DrawStrips = false;
  BuildTriangleStrips();
  EXPECT_EQ(shell.StripsDue, 0);
  for (int bad : {0, 2, -1}) EnsureShellStrips(f, bad);  // no such shell: nothing
  EnsureShellStrips(9, 1);
}

TEST_F(ShellStrips, JoiningFollowsOrientationMaterialAndSentNormals) {
  // Two facets over the edge (0,0,0)-(1,0,0); the second one tilted by `tilt` degrees.
  auto pair = [](double tilt, bool flip, int material2) {
    const double r = tilt * 3.14159265358979 / 180;
    const TVector3 a = P(0, 0, 0), b = P(1, 0, 0), c = P(0.5f, 1, 0);
    // With tilt r the second facet's normal is (0, -sin r, cos r), exactly r away from the first
    // one's (0, 0, 1).
    const TVector3 d = P(0.5f, -static_cast<float>(std::cos(r)), -static_cast<float>(std::sin(r)));
    // Two facets agree in orientation when they run along their common edge in opposite
    // directions: the first goes a to b, the second b to a. The flip makes both go a to b.
    std::vector<SceneTri> v = {{a, b, c, 1}, {b, a, d, material2}};
    if (flip) std::swap(v[1].A, v[1].B);
    return v;
  };
  struct Case {
    const char* name;
    std::vector<SceneTri> tris;
    float smooth_angle;
    bool smooth;
    int strips;
  };
  // The tilt stays at 10 degrees in most rows while the angle changes. At 30 the smoothed normals
  // on the edge are averaged and equal, so the facets join; at 5 each facet keeps its own and they
  // stay apart.
  const Case cases[] = {
      {"flat, no smoothing: joined across a crease", pair(10, false, 1), 0, false, 1},
      {"inconsistent orientation: never joined", pair(0, true, 1), 0, false, 2},
      {"coplanar, two materials: never joined", pair(0, false, 2), 0, false, 2},
      {"smoothing angle set, flat normals 10 degrees apart", pair(10, false, 1), 30, false, 2},
      {"smoothing angle set, normals half a degree apart", pair(0.5, false, 1), 30, false, 1},
      {"smoothed: both send the same corner normals", pair(10, false, 1), 30, true, 1},
      {"smoothed below the crease angle", pair(10, false, 1), 5, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    g.Settings.Smooth_Angle = c.smooth_angle;
    const int f = AddFile(c.tris);
    if (c.smooth) CalcSmoothNormals(f, false);
    BuildStripsAndDrawOnce();
    ASSERT_EQ(g.Scene.Files[f].ShellCount, 1);
    const TShell& shell = g.Scene.Files[f].Shells[1];
    ASSERT_FALSE(shell.Strips.empty());
    EXPECT_EQ(shell.Strips[0].Count, c.strips);
    // One unit counts the strips, each strip has a header, and the vertices follow. Joined, two
    // facets need 4 vertices: 1 + 1 + 4 = 6. Apart, they need 3 each: 1 + 2 + 6 = 9.
    EXPECT_EQ(shell.StripSize, 1 + c.strips + (c.strips == 1 ? 4 : 6));
    ExpectStreamsDrawTheFacets(f);
  }
}

TEST_F(ShellStrips, SwapSendsOneUnitMore) {
  // An open fan of four triangles: six records, one of them a swap, so seven vertex units.
  const int f = AddFile(FanTris(4));
  BuildStripsAndDrawOnce();
  const TShell& shell = g.Scene.Files[f].Shells[1];
  ASSERT_EQ(shell.StripSize, 1 + 1 + 7);
  EXPECT_EQ(shell.Strips[0].Count, 1);
  EXPECT_EQ(shell.Strips[1].Count, 7);
  // Units 0 and 1 are the strip count and the header, so the vertices start at 2. Seven vertices
  // make five triangles, one of them degenerate. The repeated vertex belongs to all four real
  // ones, so it is the centre of the fan.
  const TStripUnit* u = &shell.Strips[2];
  EXPECT_EQ(u[2].Vertex, u[4].Vertex) << "A, B, A, C, X";
  ExpectStreamsDrawTheFacets(f);
}

TEST_F(ShellStrips, NormalChangeBitsMarkWhatTheFacetDrawingSends) {
  const TVector3 up = P(0, 0, 1), side = P(1, 0, 0);
  const int f = AddFile({{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)},
                         {P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)},
                         {P(5, 0, 0), P(5, 1, 0), P(5, 0, 1)}});
  TShell* first = nullptr;
  // The lone facet at X = 5 forms a shell of its own. The pair is found by its facet count, so the
  // test does not depend on the order of the shells.
  for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
    if (g.Scene.Files[f].Shells[s].FacetCount == 2) first = &g.Scene.Files[f].Shells[s];
  ASSERT_NE(first, nullptr);
  TFacet* a = first->Facets;
  TFacet* b = a->Next;
  a->NormalChangeBits = 0xff;  // the feature-edge bits 4..7 stay, bits 0..3 are rebuilt
  b->NormalChangeBits = 0x00;
  b->NormalKind = kFacetCornerNormals;
  SetCornerNormal(*b, 1, side);  // corner 2 differs from corner 1; corner 3 from corner 2
  BuildTriangleStrips();
  struct Row {
    const char* name;
    const TFacet* facet;
    uint8_t bits;
  };
  // The first facet starts from 0xff, keeps the upper half and ends as 0xf3. The second starts
  // from 0 and ends as 0x0e: 0x01 stays clear because its normal repeats the one before, while
  // 0x04 and 0x08 mark the two differing corner pairs.
  const Row rows[] = {
      {"first facet: its normal differs from (0,0,0); equal corner normals", a, 0xf0 | 0x03},
      {"same normal as before; corners 1,2 and 2,3 differ", b, 0x02 | 0x04 | 0x08},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.facet->NormalChangeBits, r.bits);
  }
  EXPECT_TRUE(PointsEqual(a->Normal, up) || PointsEqual(a->Normal, P(0, 0, -1)));
  EXPECT_EQ(g.Scene.Files[f].HasCornerNormals, 1);
  // The last status text empties the line; the one before it names the step.
  EXPECT_EQ(hooks.StatusTexts.back(), "");
  EXPECT_EQ(hooks.StatusTexts[hooks.StatusTexts.size() - 2], "Build Triangle Strips");
}

TEST_F(ShellStrips, StripsOffBuildsTheBitsButNoStreams) {
  const int f = AddFile(GridTris(3, 3, 1, 1));
  BuildStripsAndDrawOnce();
  ASSERT_FALSE(g.Scene.Files[f].Shells[1].Strips.empty());
  g.Settings.DrawStrips = false;
  // Cleared by hand, so that the bits found afterwards can only come from the run with strips off.
  g.Scene.Files[f].Shells[1].Facets->NormalChangeBits = 0;
  BuildTriangleStrips();
  EXPECT_TRUE(g.Scene.Files[f].Shells[1].Strips.empty()) << "the old stream is freed";
  EXPECT_EQ(g.Scene.Files[f].Shells[1].StripSize, 0);
  EXPECT_EQ(g.Scene.Files[f].Shells[1].Facets->NormalChangeBits & 0x03, 0x03);
}

TEST_F(ShellStrips, EmptyShellGetsNoStreamAndScratchFieldsAreAsPromised) {
  const int f = AddFile(SphereTris(5, 3));
  TFileSet& file = g.Scene.Files[f];
  // Shells are counted from 1 too: with one shell the list grows to 3 entries, which makes index 2
  // valid for the empty shell.
  file.Shells.resize(file.ShellCount + 2);
  InitShell(f, file.ShellCount + 1);
  ++file.ShellCount;
  int k = 0;
  for (TFacet* x = file.Shells[1].Facets; x; x = x->Next) x->Shell = 1000 + k++;
  BuildStripsAndDrawOnce();
  EXPECT_TRUE(file.Shells[2].Strips.empty());
  EXPECT_EQ(file.Shells[2].StripSize, 0);
  k = 0;
  for (const TFacet* x = file.Shells[1].Facets; x; x = x->Next)
    EXPECT_EQ(x->Shell, 1000 + k++) << "the facets' own values are kept";
  k = 0;
  for (const TVertex* v = file.Shells[1].Vertices; v; v = v->Next)
    EXPECT_EQ(v->Owner, k++) << "vertices numbered by their place in the shell's list";
  EXPECT_EQ(file.HasCornerNormals, 0);
  ExpectStreamsDrawTheFacets(f);
}

TEST_F(ShellStrips, OneShellOfOneFileIsRebuiltAlone) {
  const int f1 = AddFile(GridTris(2, 2, 1, 1));
  const int f2 = AddFile(GridTris(2, 2, 2, 1));
  // Only the kind is set, on a single facet of the second file, and that is enough for the build
  // of this one shell to raise the file's HasCornerNormals.
  g.Scene.Files[f2].Shells[1].Facets->NormalKind = kFacetSmoothed;
  BuildShellStrips(f2, 1);
  EXPECT_TRUE(g.Scene.Files[f1].Shells[1].Strips.empty());
  EXPECT_FALSE(g.Scene.Files[f2].Shells[1].Strips.empty());
  EXPECT_EQ(g.Scene.Files[f2].HasCornerNormals, 1);
  BuildShellStrips(0, 0);
  EXPECT_FALSE(g.Scene.Files[f1].Shells[1].Strips.empty());
  BuildShellStrips(7, 0);  // no such file: nothing
  BuildShellStrips(-1, 0);
}

TEST(FastMoveDisplay, SimplifiedWhileMovingInSolidModesAndAlwaysForHiddenLine) {
  struct Row {
    bool fast;
    int mode;
    bool want;
  };
  // Modes 0 and 4 are simplified only with the fast setting, mode 10 with or without it, and 11
  // already without it. Modes 5, 6, 12 and -1 stay in full even when it is on.
  const Row rows[] = {{true, 0, true},   {true, 4, true},   {true, 5, false},  {true, 6, false},
                      {false, 0, false}, {false, 4, false}, {false, 10, true}, {false, 11, true},
                      {true, 10, true},  {true, 12, false}, {true, -1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.fast) + " mode " + std::to_string(r.mode));
    EXPECT_EQ(UseFastMoveDisplay(r.fast, r.mode), r.want);
  }
}

}  // namespace
}  // namespace vx
