// The weld and edge tables are open-addressing tables; the rule they must follow is written in
// terms of 9973 chained buckets walked oldest node first. This test renders that rule directly
// and checks that both give the same vertices, in the same order, and the same neighbour links.
#include "model/geometry.h"
#include "model/globals.h"
#include "model/mesh_build.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

namespace vx {
namespace {

struct TRefVertex {
  float X, Y, Z;
};

// Weld by walking PointHash buckets; returns the vertex numbers of every corner in input order
// and fills `vertices` in creation order.
std::vector<int> ReferenceWeld(const std::vector<test::TTriangle>& tris,
                               std::vector<TRefVertex>& vertices) {
  std::vector<std::vector<int>> buckets(kVertexHashBuckets + 1);
  std::vector<int> corners;
  for (const auto& t : tris) {
    for (const TVector3& p : t) {
      auto& bucket = buckets[PointHash(p, kVertexHashBuckets)];
      int found = -1;
      for (int v : bucket) {
        const TRefVertex& r = vertices[v];
        if (r.X == p.X && r.Y == p.Y && r.Z == p.Z) {
          found = v;
          break;
        }
      }
      if (found < 0) {
        found = static_cast<int>(vertices.size());
        vertices.push_back({p.X, p.Y, p.Z});
        bucket.push_back(found);
      }
      corners.push_back(found);
    }
  }
  return corners;
}

// Neighbour links by the chained edge hash: result[3*f + j] = facet across edge j, or -1.
std::vector<int> ReferenceNeighbours(const std::vector<int>& corners,
                                     const std::vector<TRefVertex>& vs) {
  struct Node {
    int facet, a, b, edge;
  };
  const size_t facets = corners.size() / 3;
  std::vector<std::vector<Node>> buckets(9973);
  std::vector<int> links(facets * 3, -1);
  auto pos = [&](int f, int c) -> const TRefVertex& { return vs[corners[3 * f + c]]; };
  auto same = [](const TRefVertex& p, const TRefVertex& q) {
    return p.X == q.X && p.Y == q.Y && p.Z == q.Z;
  };
  for (size_t f = 0; f < facets; ++f) {
    for (int j = 0; j < 3; ++j) {
      int first = j, second = (j + 1) % 3;
      const TRefVertex& p = pos(f, first);
      const TRefVertex& q = pos(f, second);
      const float dx = p.X - q.X, dy = p.Y - q.Y, dz = p.Z - q.Z;
      float m = std::fabs(dx) > std::fabs(dy) ? dx : dy;
      if (std::fabs(dz) > std::fabs(m)) m = dz;
      if (m < 0) std::swap(first, second);
      TVertex va, vb;
      va.X = pos(f, first).X, va.Y = pos(f, first).Y, va.Z = pos(f, first).Z;
      vb.X = pos(f, second).X, vb.Y = pos(f, second).Y, vb.Z = pos(f, second).Z;
      auto& bucket = buckets[EdgeHash(va, vb)];
      bool matched = false;
      for (size_t i = 0; i < bucket.size(); ++i) {
        const Node& n = bucket[i];
        if (same(pos(n.facet, n.a), pos(f, first)) && same(pos(n.facet, n.b), pos(f, second))) {
          links[3 * f + j] = n.facet;
          links[3 * n.facet + n.edge] = static_cast<int>(f);
          bucket.erase(bucket.begin() + i);
          matched = true;
          break;
        }
      }
      if (!matched) bucket.push_back({static_cast<int>(f), first, second, j});
    }
  }
  return links;
}

std::vector<test::TTriangle> RandomSoup(std::mt19937& rng, int count, int grid,
                                        bool shuffle_orientation) {
  std::uniform_int_distribution<int> coord(0, grid - 1);
  std::uniform_int_distribution<int> coin(0, 3);
  std::vector<test::TTriangle> tris;
  auto point = [&] {
    return TVector3{static_cast<float>(coord(rng)) * 0.5f, static_cast<float>(coord(rng)) - 1.5f,
                    static_cast<float>(coord(rng) % 2)};
  };
  while (static_cast<int>(tris.size()) < count) {
    test::TTriangle t{point(), point(), point()};
    if (!tris.empty() && coin(rng) == 0) {
      // Reuse an edge of an earlier triangle so that edges are shared by 2, 3 or more facets.
      const auto& o = tris[std::uniform_int_distribution<size_t>(0, tris.size() - 1)(rng)];
      t[0] = o[1];
      t[1] = o[0];
      if (shuffle_orientation && coin(rng) == 1) std::swap(t[0], t[1]);
    }
    const bool distinct = !(t[0].X == t[1].X && t[0].Y == t[1].Y && t[0].Z == t[1].Z) &&
                          !(t[1].X == t[2].X && t[1].Y == t[2].Y && t[1].Z == t[2].Z) &&
                          !(t[0].X == t[2].X && t[0].Y == t[2].Y && t[0].Z == t[2].Z);
    if (distinct) tris.push_back(t);
  }
  return tris;
}

// Each shell's vertex list holds the vertices its corners use, in the order of their first use
// along its facet list, every one owned by the shell.
void ExpectShellVertexListsInFirstUseOrder(int file) {
  const TFileSet& fs = g.Scene.Files[file];
  for (int sh = 1; sh <= fs.ShellCount; ++sh) {
    SCOPED_TRACE("shell " + std::to_string(sh));
    const TShell& shell = fs.Shells[sh];
    std::vector<const TVertex*> unique;
    std::unordered_map<const TVertex*, bool> seen;
    for (const TFacet* f = shell.Facets; f; f = f->Next)
      for (const TVertex* v : f->Vertex)
        if (!seen[v]) seen[v] = true, unique.push_back(v);
    std::vector<const TVertex*> list;
    for (const TVertex* v = shell.Vertices; v; v = v->Next) {
      list.push_back(v);
      EXPECT_EQ(v->Owner, sh);
    }
    ASSERT_EQ(list, unique);
    EXPECT_EQ(shell.VerticesTail, list.empty() ? nullptr : list.back());
    EXPECT_EQ(shell.VertexCount, static_cast<int>(list.size()));
  }
}

TEST(MeshReference, WeldAndNeighboursMatchTheBucketWalk) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 44; ++round) {
    SCOPED_TRACE(round);
    ResetProgramState();
    // The last rounds are long enough for the parallel passes of the builder.
    const int count = round < 40 ? 20 + round * 25 : 12000 + 3000 * (round - 40);
    const auto tris =
        RandomSoup(rng, count, 3 + round % 5 + (round >= 40 ? 12 : 0), round % 2 == 0);

    std::vector<TRefVertex> ref_vertices;
    const std::vector<int> corners = ReferenceWeld(tris, ref_vertices);
    const std::vector<int> ref_links = ReferenceNeighbours(corners, ref_vertices);

    const int file = test::NewTestFile();
    InitVertexHash();
    std::vector<TFacet*> facets;
    for (const auto& t : tris) facets.push_back(test::AddRawTriangle(file, t));
    FreeVertexHash();

    // Same vertices in the same order.
    std::vector<TVertex*> order;
    for (TVertex* v = g.Scene.Files[file].RawVertices; v; v = v->Next) order.push_back(v);
    ASSERT_EQ(order.size(), ref_vertices.size());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(order[i]->X, ref_vertices[i].X);
      EXPECT_EQ(order[i]->Y, ref_vertices[i].Y);
      EXPECT_EQ(order[i]->Z, ref_vertices[i].Z);
    }
    for (size_t c = 0; c < corners.size(); ++c)
      EXPECT_EQ(facets[c / 3]->Vertex[c % 3], order[corners[c]]);

    // Same links.
    BuildFacetNeighbours(file, -1);
    std::unordered_map<const TFacet*, int> index;
    for (size_t i = 0; i < facets.size(); ++i) index[facets[i]] = static_cast<int>(i);
    for (size_t f = 0; f < facets.size(); ++f) {
      for (int j = 0; j < 3; ++j) {
        const TFacet* n = facets[f]->Neighbour[j];
        EXPECT_EQ(n ? index[n] : -1, ref_links[3 * f + j]) << "facet " << f << " edge " << j;
      }
    }
    // Shells: pieces numbered in the order of their first facet in the list, as a flood from
    // each first unassigned facet numbers them.
    std::vector<int> expected_shell(facets.size(), 0);
    int pieces = 0;
    for (size_t f0 = 0; f0 < facets.size(); ++f0) {
      if (expected_shell[f0]) continue;
      expected_shell[f0] = ++pieces;
      std::vector<size_t> queue{f0};
      for (size_t q = 0; q < queue.size(); ++q)
        for (int j = 0; j < 3; ++j) {
          const int nb = ref_links[3 * queue[q] + j];
          if (nb >= 0 && !expected_shell[nb]) {
            expected_shell[nb] = pieces;
            queue.push_back(static_cast<size_t>(nb));
          }
        }
    }
    BuildMesh(file);
    ASSERT_EQ(g.Scene.Files[file].ShellCount, pieces);
    ExpectShellVertexListsInFirstUseOrder(file);
    for (int sh = 1; sh <= pieces; ++sh) {
      std::vector<size_t> members;
      for (const TFacet* f = g.Scene.Files[file].Shells[sh].Facets; f; f = f->Next)
        members.push_back(index[f]);
      for (size_t k = 0; k < members.size(); ++k) {
        EXPECT_EQ(expected_shell[members[k]], sh);
        if (k) {
          EXPECT_LT(members[k - 1], members[k]);  // list order kept
        }
      }
    }
    // Boxes, volumes and areas equal a plain walk over each shell's list.
    for (int sh = 1; sh <= g.Scene.Files[file].ShellCount; ++sh) {
      const TShell& shell = g.Scene.Files[file].Shells[sh];
      TVector3 lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
      for (const TFacet* f = shell.Facets; f; f = f->Next)
        for (const TVertex* v : f->Vertex) {
          lo = {std::min(lo.X, v->X), std::min(lo.Y, v->Y), std::min(lo.Z, v->Z)};
          hi = {std::max(hi.X, v->X), std::max(hi.Y, v->Y), std::max(hi.Z, v->Z)};
        }
      EXPECT_EQ(shell.BoxMin.X, lo.X);
      EXPECT_EQ(shell.BoxMin.Z, lo.Z);
      EXPECT_EQ(shell.BoxMax.Y, hi.Y);
      TVector3 centre;
      VectorMidpoint(shell.BoxMin, shell.BoxMax, centre);
      long double volume = 0, area = 0;
      for (const TFacet* f = shell.Facets; f; f = f->Next) {
        long double v, a;
        FacetAreaVolumeAbout(*f, centre, v, a);
        volume += v;
        area += a;
      }
      EXPECT_EQ(shell.Volume, static_cast<float>(volume));
      EXPECT_EQ(shell.Area, static_cast<float>(area));
    }
  }
  ResetProgramState();
}

// Long lists are matched over vertex numbers. Their vertex lists need not hold one vertex per
// position (a list re-split after an edit, or welded in several runs: here each half of the soup
// is welded on its own, and the second half spells zeros as -0.0), and a shell is matched over its
// own vertex list: the links must still be those of the positions.
TEST(MeshReference, LongListsWithRepeatedPositionsLinkAsThePositionsDo) {
  std::mt19937 rng(99);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ResetProgramState();
    // Odd rounds: a connected grid (with some facets flipped), so the shell is long too.
    std::vector<test::TTriangle> tris;
    if (round % 2 == 0) {
      tris = RandomSoup(rng, 9000 + 4000 * round, 14 + round, true);
    } else {
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80 + 20 * round; ++x) {
          const TVector3 a{x * 0.5f, y - 20.0f, 0}, b{x * 0.5f + 0.5f, y - 20.0f, 0},
              c{x * 0.5f + 0.5f, y - 19.0f, 0}, d{x * 0.5f, y - 19.0f, 0};
          tris.push_back({a, b, c});
          tris.push_back(rng() % 7 ? test::TTriangle{a, c, d} : test::TTriangle{a, d, c});
        }
      std::shuffle(tris.begin(), tris.end(), rng);
    }
    std::vector<TRefVertex> ref_vertices;
    const std::vector<int> corners = ReferenceWeld(tris, ref_vertices);
    const std::vector<int> ref_links = ReferenceNeighbours(corners, ref_vertices);

    const int file = test::NewTestFile();
    std::vector<TFacet*> facets;
    for (size_t half = 0; half < 2; ++half) {
      InitVertexHash();
      for (size_t i = half * tris.size() / 2; i < (half + 1) * tris.size() / 2; ++i) {
        test::TTriangle t = tris[i];
        if (half == 1)
          for (TVector3& p : t)
            for (float* c : {&p.X, &p.Y, &p.Z})
              if (*c == 0) *c = -0.0f;
        facets.push_back(test::AddRawTriangle(file, t));
      }
      FreeVertexHash();
    }
    std::unordered_map<const TFacet*, int> index;
    for (size_t i = 0; i < facets.size(); ++i) index[facets[i]] = static_cast<int>(i);
    auto expect_reference_links = [&] {
      for (size_t f = 0; f < facets.size(); ++f) {
        for (int j = 0; j < 3; ++j) {
          const TFacet* n = facets[f]->Neighbour[j];
          EXPECT_EQ(n ? index[n] : -1, ref_links[3 * f + j]) << "facet " << f << " edge " << j;
        }
      }
    };
    int owner = 0;
    for (TVertex* v = g.Scene.Files[file].RawVertices; v; v = v->Next) v->Owner = 3 * owner++;
    BuildFacetNeighbours(file, -1);
    expect_reference_links();
    owner = 0;
    for (const TVertex* v = g.Scene.Files[file].RawVertices; v; v = v->Next)
      EXPECT_EQ(v->Owner, 3 * owner++) << "scratch values given back";
    if (HasFailure()) break;

    // Shells: rebuilt over each shell's own vertex list, links stay within the pieces. In the
    // last round the raw vertex list runs backwards, so its order is not that of first use.
    if (round == 3) {
      TVertex* reversed = nullptr;
      for (TVertex* v = g.Scene.Files[file].RawVertices; v;) {
        TVertex* next = v->Next;
        v->Next = reversed;
        reversed = v;
        v = next;
      }
      g.Scene.Files[file].RawVertices = reversed;
    }
    BuildMesh(file);
    if (round % 2 == 1) {
      ASSERT_EQ(g.Scene.Files[file].ShellCount, 1);
    }
    ExpectShellVertexListsInFirstUseOrder(file);
    for (TFacet* f : facets) f->Neighbour[0] = f->Neighbour[1] = f->Neighbour[2] = nullptr;
    BuildFacetNeighbours(file, 0);
    expect_reference_links();
    if (HasFailure()) break;
  }
  ResetProgramState();
}

}  // namespace
}  // namespace vx
