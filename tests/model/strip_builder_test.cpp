// The strip builder: its output records must decode, by the native scene file's triangle-record
// rule, into exactly the triangles handed in, each with its own winding; and it must produce
// the same records as a plain rendering of the walk and conversion rules.
#include "model/strips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

using Tri = std::array<int32_t, 3>;
using Adj = std::array<int32_t, 4>;

// ---- Test meshes -----------------------------------------------------------------------------

struct TestMesh {
  std::string Name;
  std::vector<Tri> Tris;
  std::vector<int> Materials;  // empty: one material
};

// Neighbours as the scene links them (an edge pairs with the oldest unpaired edge of the same
// two vertices), kept only when the neighbour runs the edge the other way with the same material.
std::vector<Adj> ConsistentAdjacency(const TestMesh& m) {
  // Each row holds the neighbour over edges 0-1, 1-2 and 2-0, or -1, and then their count. For {0,
  // 1, 2} and {2, 1, 3} the shared edge is edge 1 of the first and edge 0 of the second, so the
  // rows become {-1, 1, -1, 1} and {0, -1, -1, 1}.
  const int n = static_cast<int>(m.Tris.size());
  std::vector<Adj> adj(n, Adj{-1, -1, -1, 0});
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> open;
  std::vector<std::array<int, 3>> link(n, {-1, -1, -1});
  for (int t = 0; t < n; ++t) {
    for (int k = 0; k < 3; ++k) {
      const int a = m.Tris[t][k], b = m.Tris[t][(k + 1) % 3];
      auto key = std::minmax(a, b);
      auto& list = open[{key.first, key.second}];
      if (!list.empty()) {
        auto [u, j] = list.front();
        // A paired edge leaves the list even if the link is rejected below, so a third triangle on
        // the same two vertices opens a new pair.
        list.erase(list.begin());
        link[t][k] = u;
        link[u][j] = t;
        const bool opposite = m.Tris[u][j] == b && m.Tris[u][(j + 1) % 3] == a;
        const bool same_material = m.Materials.empty() || m.Materials[t] == m.Materials[u];
        // A triangle with a repeated corner, such as {0, 1, 0}, runs 0-1 and then 1-0 and so pairs
        // with itself. The last test keeps it from becoming its own neighbour.
        if (opposite && same_material && u != t) {
          adj[t][k] = u;
          adj[u][j] = t;
        }
      } else {
        list.push_back({t, k});
      }
    }
  }
  for (auto& a : adj) a[3] = (a[0] >= 0) + (a[1] >= 0) + (a[2] >= 0);
  return adj;
}

TestMesh Fan(int n, bool closed) {
  TestMesh m{"fan" + std::to_string(n) + (closed ? "c" : "o"), {}, {}};
  // Both forms give n triangles around vertex 0. With n = 3 the closed fan ends in {0, 3, 1},
  // because i % n wraps to 0, while the open one ends in {0, 3, 4}.
  for (int i = 1; i < n + (closed ? 1 : 0); ++i) m.Tris.push_back({0, i, i % n + 1});
  if (!closed) m.Tris.push_back({0, n, n + 1});
  return m;
}

TestMesh Grid(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  TestMesh m{"grid" + std::to_string(w) + "x" + std::to_string(h), {}, {}};
  auto id = [w](int x, int y) { return y * (w + 1) + x; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = id(x, y), b = id(x + 1, y), c = id(x + 1, y + 1), d = id(x, y + 1);
      // The diagonal is random, but both splits run the quad's outline as a, b, c, d. Edges
      // between quads therefore stay opposite whichever diagonals meet.
      if (rng() & 1) {
        m.Tris.push_back({a, b, c});
        m.Tris.push_back({a, c, d});
      } else {
        m.Tris.push_back({a, b, d});
        m.Tris.push_back({b, c, d});
      }
    }
  }
  return m;
}

// A closed UV sphere: two pole fans and bands of quads.
TestMesh Sphere(int around, int bands) {
  TestMesh m{"sphere" + std::to_string(around) + "x" + std::to_string(bands), {}, {}};
  const int top = 0, bottom = 1;
  // The modulo closes the ring, so i + 1 at the last segment returns to its first vertex. The
  // argument bands counts rings, which leaves bands - 1 rows of quads between them.
  auto ring = [around](int r, int i) { return 2 + r * around + (i % around); };
  for (int i = 0; i < around; ++i) m.Tris.push_back({top, ring(0, i), ring(0, i + 1)});
  for (int r = 0; r + 1 < bands; ++r) {
    for (int i = 0; i < around; ++i) {
      m.Tris.push_back({ring(r, i), ring(r + 1, i), ring(r + 1, i + 1)});
      m.Tris.push_back({ring(r, i), ring(r + 1, i + 1), ring(r, i + 1)});
    }
  }
  for (int i = 0; i < around; ++i)
    m.Tris.push_back({bottom, ring(bands - 1, i + 1), ring(bands - 1, i)});
  return m;
}

std::vector<TestMesh> FixedMeshes() {
  std::vector<TestMesh> v;
  v.push_back({"one", {{0, 1, 2}}, {}});
  v.push_back({"pair", {{0, 1, 2}, {2, 1, 3}}, {}});
  v.push_back({"loose", {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {}});
  // Neither triangle has a corner the other lacks, which exercises the fallback choices in
  // AddStep.
  v.push_back({"two-sided", {{0, 1, 2}, {0, 2, 1}}, {}});
  v.push_back({"two-sided quad", {{0, 1, 2}, {0, 2, 3}, {0, 3, 2}, {0, 2, 1}}, {}});
  v.push_back({"tetra", {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}, {}});
  v.push_back(
      {"octa",
       {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}},
       {}});
  TestMesh cube{"cube", {}, {}};
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                       {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (auto& f : q) {
    cube.Tris.push_back({f[0], f[1], f[2]});
    cube.Tris.push_back({f[0], f[2], f[3]});
  }
  v.push_back(cube);
  for (int n : {2, 3, 4, 5, 8, 13}) v.push_back(Fan(n, false));
  for (int n : {3, 4, 6, 9}) v.push_back(Fan(n, true));
  for (int w : {1, 2, 3, 7})
    for (int h : {1, 2, 5}) v.push_back(Grid(w, h, 17 * w + h));
  v.push_back(Sphere(6, 4));
  v.push_back(Sphere(11, 7));
  // A strip of quads whose two halves keep turning, and a mesh with two materials.
  TestMesh mixed = Grid(6, 4, 99);
  // The material changes after every three triangles, so triangles 2 and 3, the two halves of one
  // quad, differ and lose their link.
  for (size_t i = 0; i < mixed.Tris.size(); ++i) mixed.Materials.push_back((i / 3) % 2);
  mixed.Name = "grid two materials";
  v.push_back(mixed);
  return v;
}

// Random meshes: grids and spheres with holes, flipped triangles (inconsistent orientation),
// materials, turned corner order and shuffled triangle order.
TestMesh RandomMesh(uint32_t seed) {
  std::mt19937 rng(seed);
  TestMesh base = (rng() % 3 == 0) ? Sphere(3 + rng() % 9, 2 + rng() % 6)
                                   : Grid(1 + rng() % 9, 1 + rng() % 7, rng());
  TestMesh m{"random" + std::to_string(seed) + " " + base.Name, {}, {}};
  const int materials = 1 + rng() % 3;
  for (Tri t : base.Tris) {
    if (rng() % 10 == 0) continue;
    // Exchanging two corners reverses the winding, so links to unflipped neighbours are dropped by
    // ConsistentAdjacency. The rotation below changes only which corner comes first, not the
    // winding.
    if (rng() % 12 == 0) std::swap(t[1], t[2]);
    std::rotate(t.begin(), t.begin() + rng() % 3, t.end());
    m.Tris.push_back(t);
    m.Materials.push_back(rng() % 5 == 0 ? static_cast<int>(rng() % materials) : 0);
  }
  if (rng() % 8 == 0 && !m.Tris.empty()) {  // a two-sided copy of one triangle
    const Tri t = m.Tris[rng() % m.Tris.size()];
    m.Tris.push_back({t[0], t[2], t[1]});
    m.Materials.push_back(0);
  }
  std::vector<size_t> perm(m.Tris.size());
  for (size_t i = 0; i < perm.size(); ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  TestMesh out{m.Name, {}, {}};
  // Material and triangle move under the same permutation, or the adjacency would compare the
  // wrong materials.
  for (size_t i : perm) {
    out.Tris.push_back(m.Tris[i]);
    out.Materials.push_back(m.Materials[i]);
  }
  return out;
}

// ---- The native file's triangle records and their decoder ------------------------------------

struct FileRecord {
  uint8_t Flags;
  std::vector<int32_t> Indices;  // three at a strip start, else one
  int32_t Triangle;              // the builder's triangle, for the check
};

// As the scene writer emits them: a strip start and the two entries after it make one record.
std::vector<FileRecord> ToFileRecords(const TSGIMesh& mesh) {
  std::vector<FileRecord> out;
  for (int32_t s = 0; s < mesh.StripCount; ++s) {
    for (int32_t r = mesh.StripStarts[s]; r < mesh.StripStarts[s + 1]; ++r) {
      const TStripRecord& e = mesh.Records[r];
      if (e.Flags & 0x80) {
        EXPECT_LE(r + 2, mesh.StripStarts[s + 1] - 1);
        // A strip start without two more entries has already failed the check above. Returning
        // early avoids reading past the strip, and the short result then fails the count in
        // ExpectRoundTrip.
        if (r + 2 >= mesh.StripStarts[s + 1]) return out;
        out.push_back({e.Flags,
                       {e.Vertex, mesh.Records[r + 1].Vertex, mesh.Records[r + 2].Vertex},
                       e.Triangle});
        r += 2;
      } else {
        out.push_back({e.Flags, {e.Vertex}, e.Triangle});
      }
    }
  }
  return out;
}

// Slots A, B, C, parity P, saved index S and saved slot T, all zero at the start of a shell.
std::vector<Tri> DecodeFileRecords(const std::vector<FileRecord>& records) {
  // For records {1, 2, 0}, 3, 4 and a swapped 5, the triangles come out as (1, 2, 0), (0, 2, 3),
  // (0, 3, 4) and (0, 4, 5). The swap brings vertex 0 back after it was overwritten.
  int32_t A = 0, B = 0, C = 0, S = 0;
  int P = 0, T = 0;
  std::vector<Tri> tris;
  for (const FileRecord& rec : records) {
    if (rec.Flags & 0x80) {
      A = rec.Indices[0];
      B = rec.Indices[1];
      C = rec.Indices[2];
      P = S = T = 0;
    } else {
      C = rec.Indices[0];
    }
    // A swap keeps the newest corner and replaces the other kept one with the corner saved in S. T
    // tells which slot was overwritten last, and so which slot takes S after the exchange.
    // Flipping P keeps the later replacements in step with the new slot order.
    if (rec.Flags & 0x40) {
      std::swap(A, B);
      if (T == 0)
        A = S;
      else
        B = S;
      P ^= 1;
    }
    tris.push_back({A, B, C});
    // Parity alternates the slot that the newest corner takes over, which keeps the winding the
    // same along the strip. The overwritten corner must be saved before the assignment, since a
    // swap in the next record needs it.
    if (P == 1) {
      T = 1;
      S = B;
      B = C;
    } else {
      T = 0;
      S = A;
      A = C;
    }
    P ^= 1;
  }
  return tris;
}

// Picks the smallest of the three rotations, so (2, 0, 1) and (0, 1, 2) compare equal while (0, 2,
// 1) stays different. Sorting the corners instead would hide a reversed winding.
Tri Canonical(Tri t) {
  Tri best = t;
  for (int i = 0; i < 2; ++i) {
    std::rotate(t.begin(), t.begin() + 1, t.end());
    best = std::min(best, t);
  }
  return best;
}

std::vector<Tri> CanonicalSorted(std::vector<Tri> v) {
  for (Tri& t : v) t = Canonical(t);
  std::sort(v.begin(), v.end());
  return v;
}

// Structure of the output and the round trip through the file decoder.
void ExpectRoundTrip(const TSGIMesh& mesh, const std::vector<Tri>& input) {
  const int32_t n = static_cast<int32_t>(input.size());
  ASSERT_EQ(mesh.StripStarts.size(), static_cast<size_t>(mesh.StripCount) + 1);
  ASSERT_EQ(mesh.Records.size(), static_cast<size_t>(mesh.RecordCount));
  EXPECT_EQ(mesh.StripStarts.front(), 0);
  EXPECT_EQ(mesh.StripStarts.back(), mesh.RecordCount);
  // A strip of k triangles takes k + 2 records, so the worst case is one strip per triangle with
  // three records each.
  EXPECT_LE(mesh.RecordCount, 3 * n);
  for (int32_t s = 0; s < mesh.StripCount; ++s) {
    const int32_t a = mesh.StripStarts[s], b = mesh.StripStarts[s + 1];
    ASSERT_GE(b - a, 3) << "strip " << s;
    for (int32_t r = a; r < b; ++r) {
      // The first three records must carry exactly 0x80. Later ones may carry 0x40 or nothing,
      // because masking the wanted value makes any other bit a mismatch.
      const uint8_t want = r < a + 3 ? 0x80 : mesh.Records[r].Flags & 0x40;
      EXPECT_EQ(mesh.Records[r].Flags, want) << "strip " << s << " record " << r;
    }
  }
  const std::vector<FileRecord> file = ToFileRecords(mesh);
  // This has to stop the function on failure, as the loop below pairs decoded triangles with file
  // records by position.
  ASSERT_EQ(static_cast<int32_t>(file.size()), n) << "one file record per triangle";
  const std::vector<Tri> decoded = DecodeFileRecords(file);
  std::vector<int> seen(n, 0);
  for (size_t i = 0; i < decoded.size(); ++i) {
    const int32_t t = file[i].Triangle;
    ASSERT_TRUE(t >= 0 && t < n);
    ++seen[t];
    EXPECT_EQ(Canonical(decoded[i]), Canonical(input[t]))
        << "record " << i << " of triangle " << t << " decodes with another winding or corners";
  }
  // Together with the range check above, this catches both a lost and a repeated triangle, even
  // where two input triangles have equal corners.
  for (int32_t t = 0; t < n; ++t) EXPECT_EQ(seen[t], 1) << "triangle " << t;
  EXPECT_EQ(CanonicalSorted(decoded), CanonicalSorted(input));
}

// Clears first, so that a mesh reused between cases carries no strips or tables over.
void BuildOn(TSGIMesh& mesh, const std::vector<Tri>& tris, const std::vector<Adj>& adj) {
  mesh.Clear();
  mesh.TriangleCount = static_cast<int32_t>(tris.size());
  mesh.Triangles = tris;
  mesh.Adjacency = adj;
  mesh.BuildStrips(1);
}

// ---- A plain rendering of the walk and the conversion, node by node --------------------------

struct RefRecord {
  int32_t Vertex, Triangle;
  uint8_t Flags;
  bool operator==(const RefRecord&) const = default;
};

// The list heads are nodes too, so unlinking the first real node needs no special case.
struct RefNode {
  RefNode* Prev = nullptr;
  RefNode* Next = nullptr;
  int TriangleIndex = -1;
};

// Build first orders the triangles greedily by how many unused neighbours they have left, then
// AddStep turns that order into records. It takes neighbour indices and the first step of a strip
// on trust, so it needs tables like those from ConsistentAdjacency. Index TriangleCount stands for
// "no neighbour".
struct RefBuilder {
  int TriangleCount = 0;
  std::vector<Tri> Triangles;
  std::vector<Adj> Adjacency;
  int StripCount = 0, RecordCount = 0;
  std::vector<RefRecord> Records;
  std::vector<int> StripStarts;
  bool Swapped = false;
  int SwapRun = 0;

  std::vector<int> Order, StripOffsets;
  int Consumed = 0;
  std::vector<RefNode> Nodes;
  RefNode Buckets[5];
  std::vector<std::array<int, 3>> Work;
  std::vector<long long> Degree;

  static void Unlink(RefNode* n) {
    if (n->Prev) n->Prev->Next = n->Next;
    if (n->Next) n->Next->Prev = n->Prev;
    n->Prev = n->Next = nullptr;
  }
  void InsertHead(int b, RefNode* n) {
    n->Next = Buckets[b].Next;
    n->Prev = &Buckets[b];
    if (Buckets[b].Next) Buckets[b].Next->Prev = n;
    Buckets[b].Next = n;
  }
  void Move(int t, int b) {
    Unlink(&Nodes[t]);
    InsertHead(b, &Nodes[t]);
  }
  void Consume(int t) {
    Order[Consumed++] = t;
    // Anything from 4 up means used, and the value is large enough that later decrements never
    // bring it back into range. Bucket 4 holds the used nodes, while buckets 0 to 3 match the
    // remaining degree.
    Degree[t] = INT_MAX;
    Move(t, 4);
    for (int j = 0; j < 3; ++j) {
      const int n = Work[t][j];
      --Degree[n];
      // The "no neighbour" entry is decremented like the rest but has no node, so it must not be
      // moved. Used neighbours are kept out by the upper bound.
      if (n < TriangleCount && Degree[n] >= 0 && Degree[n] <= 4)
        Move(n, static_cast<int>(Degree[n]));
    }
  }
  int NextTriangle(int t) {
    long long m = LLONG_MAX;
    for (int j = 0; j < 3; ++j) m = std::min(m, Degree[Work[t][j]]);
    // Slots are counted, not distinct triangles, so one neighbour that fills two slots with the
    // minimum goes through the tie rule.
    int c = 0, single = -1;
    for (int j = 0; j < 3; ++j)
      if (Degree[Work[t][j]] == m) {
        ++c;
        single = Work[t][j];
      }
    // This may return a used triangle or TriangleCount. Both have a degree of 4 or more, which
    // ends the walk in Build.
    if (c == 1) return single;
    long long best = 4;
    int choice = -1;
    for (int j = 0; j < 3; ++j) {
      const int n = Work[t][j];
      if (Degree[n] != m) continue;
      if (choice == -1 && Degree[n] < 4) choice = n;
      long long k = LLONG_MAX;
      for (int i = 0; i < 3; ++i) {
        long long d = Degree[Work[n][i]] - 1;
        // A neighbour's neighbour with degree 1 gives 0 and is ranked last, as 4, while one with
        // degree 2 gives 1 and ranks best. Since best starts at 4, a candidate with nothing better
        // than 4 never displaces the first tied one.
        if (d < 1) d = 4;
        k = std::min(k, d);
      }
      if (k < best) {
        best = k;
        choice = n;
      }
    }
    return choice == -1 ? TriangleCount : choice;
  }
  void Write(int v, int t, uint8_t f) { Records[RecordCount++] = {v, t, f}; }
  static bool Has(const Tri& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }
  static bool Exactly(const Tri& t, int a, int b, int c) {
    Tri x = t, y = {a, b, c};
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
  }
  // False when the strip breaks.
  bool AddStep(int k, int s) {
    const Tri& cur = Triangles[Order[k]];
    const Tri& next = Triangles[Order[k + 1]];
    // The first step writes four records. The first triangle is rotated so that its unshared
    // corner leads and the shared edge lies next to the new vertex. For {0, 1, 2} followed by {0,
    // 2, 3} the records are 1, 2, 0, 3.
    if (RecordCount == StripStarts[s]) {
      int v = -1;
      for (int i = 0; i < 3 && v < 0; ++i)
        if (!Has(next, cur[i])) v = cur[i];
      if (v < 0) {
        v = cur[0];
        // With no unshared corner, the lead corner is written again as the fourth record. Every
        // later step uses the newest record, so a corner that the third triangle shares is chosen
        // to let the strip go on.
        if (StripOffsets[s + 1] - StripOffsets[s] > 2) {
          const Tri& third = Triangles[Order[StripOffsets[s] + 2]];
          int found = -1;
          for (int i = 0; i < 3 && found < 0; ++i)
            if (!Has(next, third[i])) found = third[i];
          if (found >= 0) v = third[0] != found ? third[0] : third[1];
        }
      }
      int pos = 0;
      for (int i = 0; i < 3; ++i)
        if (cur[i] == v) {
          pos = i;
          break;
        }
      for (int i = 0; i < 3; ++i) Write(cur[(pos + i) % 3], Order[k], 0x80);
      int w = -1;
      for (int i = 0; i < 3 && w < 0; ++i)
        if (!Has(cur, next[i])) w = next[i];
      if (w < 0) w = Records[StripStarts[s]].Vertex;
      Write(w, Order[k + 1], 0);
      Swapped = false;
      return true;
    }
    const int L1 = Records[RecordCount - 1].Vertex, L2 = Records[RecordCount - 2].Vertex,
              L3 = Records[RecordCount - 3].Vertex;
    int v = -1;
    for (int i = 0; i < 3 && v < 0; ++i)
      if (!Has(cur, next[i])) v = next[i];
    // The next triangle has the same corners as the current one, so the corner to repeat is the
    // one that completes it. After a swap the current triangle no longer contains L3, hence L2.
    if (v < 0) v = Swapped ? L2 : L3;
    // A plain step works only if the next triangle is the new vertex plus the last two records.
    if (Exactly(next, v, L2, L1)) {
      Write(v, Order[k + 1], 0);
      Swapped = false;
      return true;
    }
    const int P = L1;
    // Each swap in a row adds one record, so the corner being turned around lies one further back.
    // With records 1, 2, 0, 3, 4, 5, where 5 was swapped, the run is 1 and index 6 - 4 = 2 finds
    // vertex 0 again.
    const int Q = Swapped ? Records[RecordCount - (3 + SwapRun)].Vertex : L3;
    if (Exactly(next, v, Q, P)) {
      Write(v, Order[k + 1], 0x40);
      SwapRun = Swapped ? SwapRun + 1 : 1;
      Swapped = true;
      return true;
    }
    // Neither form fits, so the strip is cut after triangle k. A strip with offsets 0 and 5 that
    // breaks at k = 2 becomes 0, 3, 5, and the outer loop in Build then picks up the remainder as
    // its own strip.
    ++StripCount;
    StripOffsets.insert(StripOffsets.begin() + s + 1, k + 1);
    return false;
  }
  void Build() {
    const int n = TriangleCount;
    Order.assign(n, -1);
    StripOffsets.assign(n + 1, 0);
    Consumed = 0;
    Nodes.assign(n, RefNode{});
    // The extra row lets NextTriangle look at the neighbours of "no neighbour" without a range
    // check.
    Work.assign(n + 1, {n, n, n});
    Degree.assign(n + 1, INT_MAX);
    for (int t = 0; t < n; ++t) {
      Nodes[t].TriangleIndex = t;
      for (int j = 0; j < 3; ++j) Work[t][j] = Adjacency[t][j] < 0 ? n : Adjacency[t][j];
      Degree[t] = Adjacency[t][3];
    }
    // Inserting at the head from the last triangle to the first leaves the lowest index in front,
    // which settles which triangle starts a strip among equal degrees.
    for (int t = n - 1; t >= 0; --t) InsertHead(static_cast<int>(Degree[t]), &Nodes[t]);
    int strip = 0;
    while (Consumed < n) {
      // The search ends before bucket 4 because an unused triangle remains and sits in one of the
      // lower buckets. Starting with the fewest neighbours picks up isolated triangles first.
      int b = 0;
      while (!Buckets[b].Next) ++b;
      int cur = Buckets[b].Next->TriangleIndex;
      while (Degree[cur] < 4) {
        Consume(cur);
        cur = NextTriangle(cur);
      }
      StripOffsets[++strip] = Consumed;
    }
    StripCount = strip;
    StripOffsets.resize(strip + 1);
    Records.assign(3 * n, {});
    StripStarts.assign(1, 0);
    RecordCount = 0;
    // StripCount is read again on each pass, since AddStep raises it when it breaks a strip.
    for (int s = 0; s < StripCount; ++s) {
      const int first = StripOffsets[s], last = StripOffsets[s + 1] - 1;
      if (first == last) {
        for (int i = 0; i < 3; ++i) Write(Triangles[Order[first]][i], Order[first], 0x80);
        Swapped = false;
      } else {
        for (int k = first; k < last; ++k)
          if (!AddStep(k, s)) break;
      }
      StripStarts.push_back(RecordCount);
    }
    Records.resize(RecordCount);
  }
};

// Compares record by record, so a different but equally valid strip order fails too.
void ExpectSameAsReference(const TSGIMesh& mesh, const std::vector<Tri>& tris,
                           const std::vector<Adj>& adj) {
  RefBuilder ref;
  ref.TriangleCount = static_cast<int>(tris.size());
  ref.Triangles = tris;
  ref.Adjacency = adj;
  ref.Build();
  EXPECT_EQ(mesh.StripCount, ref.StripCount);
  EXPECT_EQ(mesh.StripStarts, ref.StripStarts);
  ASSERT_EQ(mesh.RecordCount, ref.RecordCount);
  for (int r = 0; r < ref.RecordCount; ++r) {
    const RefRecord got{mesh.Records[r].Vertex, mesh.Records[r].Triangle, mesh.Records[r].Flags};
    EXPECT_EQ(got, ref.Records[r]) << "record " << r;
  }
}

// ---- Tests -----------------------------------------------------------------------------------

struct RecordRow {
  int32_t Vertex, Triangle;
  uint8_t Flags;
};

TEST(StripBuilder, SmallCasesGiveTheDocumentedRecords) {
  struct Case {
    const char* name;
    std::vector<Tri> tris;
    std::vector<int32_t> starts;
    std::vector<RecordRow> records;
  };
  const Case cases[] = {
      {"one triangle: three opening records",
       {{4, 5, 6}},
       {0, 3},
       {{4, 0, 0x80}, {5, 0, 0x80}, {6, 0, 0x80}}},
      {"two triangles: unshared corner of the first first, then that of the second",
       {{0, 1, 2}, {2, 1, 3}},
       {0, 4},
       {{0, 0, 0x80}, {1, 0, 0x80}, {2, 0, 0x80}, {3, 1, 0}}},
      // Four triangles around vertex 0: three opening records, two plain ones, one swap. That
      // is six records; the stream sends seven units for them (the swap adds one).
      {"open fan of four",
       {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}},
       {0, 6},
       {{1, 0, 0x80}, {2, 0, 0x80}, {0, 0, 0x80}, {3, 1, 0}, {4, 2, 0}, {5, 3, 0x40}}},
      {"no neighbours: one strip each",
       {{0, 1, 2}, {3, 4, 5}},
       {0, 3, 6},
       {{0, 0, 0x80}, {1, 0, 0x80}, {2, 0, 0x80}, {3, 1, 0x80}, {4, 1, 0x80}, {5, 1, 0x80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSGIMesh mesh;
    TestMesh m{c.name, c.tris, {}};
    BuildOn(mesh, c.tris, ConsistentAdjacency(m));
    // The start table has one entry more than there are strips, because its last entry is the
    // record total.
    EXPECT_EQ(mesh.StripCount, static_cast<int32_t>(c.starts.size()) - 1);
    EXPECT_EQ(mesh.StripStarts, c.starts);
    ASSERT_EQ(mesh.RecordCount, static_cast<int32_t>(c.records.size()));
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(mesh.Records[i].Vertex, c.records[i].Vertex) << i;
      EXPECT_EQ(mesh.Records[i].Triangle, c.records[i].Triangle) << i;
      EXPECT_EQ(mesh.Records[i].Flags, c.records[i].Flags) << i;
    }
    ExpectRoundTrip(mesh, c.tris);
  }
}

TEST(StripBuilder, EmptyInputGivesNoStrips) {
  TSGIMesh mesh;
  mesh.BuildStrips(1);
  EXPECT_EQ(mesh.StripCount, 0);
  EXPECT_EQ(mesh.RecordCount, 0);
  // Even without strips the table keeps its single end entry.
  EXPECT_EQ(mesh.StripStarts, std::vector<int32_t>{0});
}

TEST(StripBuilder, FixedMeshesRoundTripAndMatchTheRules) {
  TSGIMesh mesh;  // reused: Clear must leave nothing behind
  for (const TestMesh& m : FixedMeshes()) {
    SCOPED_TRACE(m.Name);
    const auto adj = ConsistentAdjacency(m);
    BuildOn(mesh, m.Tris, adj);
    ExpectRoundTrip(mesh, m.Tris);
    ExpectSameAsReference(mesh, m.Tris, adj);
  }
}

TEST(StripBuilder, ClosedAndGridMeshesFormLongStrips) {
  // A regular grid strips well: far fewer strips than triangles.
  TSGIMesh mesh;
  const TestMesh grid = Grid(20, 20, 5);
  BuildOn(mesh, grid.Tris, ConsistentAdjacency(grid));
  // The grid has 20 * 20 * 2 = 800 triangles, so fewer than 200 strips are required.
  EXPECT_LT(mesh.StripCount, static_cast<int32_t>(grid.Tris.size()) / 4);
  ExpectRoundTrip(mesh, grid.Tris);
}

TEST(StripBuilder, RandomMeshesRoundTripAndMatchTheRules) {
  TSGIMesh mesh;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    const TestMesh m = RandomMesh(seed);
    SCOPED_TRACE(m.Name);
    const auto adj = ConsistentAdjacency(m);
    BuildOn(mesh, m.Tris, adj);
    ExpectRoundTrip(mesh, m.Tris);
    ExpectSameAsReference(mesh, m.Tris, adj);
    // Stops at the first failing seed, whose number is part of the traced mesh name.
    if (HasFailure()) break;
  }
}

TEST(StripBuilder, WrongAdjacencyStillGivesEveryTriangleOnce) {
  // Neighbour tables a caller could get wrong: neighbours that share no edge, neighbours with
  // the other winding, indices out of range, a triangle naming itself, wrong counts, missing
  // rows, degenerate triangles. None may lose, repeat or turn a triangle.
  std::mt19937 rng(7);
  TSGIMesh mesh;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const TestMesh m = RandomMesh(1000 + round);
    std::vector<Tri> tris = m.Tris;
    // Every fifth round copies a corner of the first triangle into another one, which can give it
    // a repeated corner.
    if (round % 5 == 0 && !tris.empty()) tris[rng() % tris.size()][1] = tris[0][0];
    const int n = static_cast<int>(tris.size());
    std::vector<Adj> adj(n);
    for (int t = 0; t < n; ++t) {
      for (int j = 0; j < 3; ++j) {
        // Half of the picks are arbitrary triangles in range. The others are no neighbour, one
        // past the end, one below -1 and the triangle itself.
        const int pick = static_cast<int>(rng() % 8);
        adj[t][j] = pick == 0   ? -1
                    : pick == 1 ? n + 5
                    : pick == 2 ? -7
                    : pick == 3 ? t
                                : static_cast<int32_t>(rng() % n);
      }
      // The count is drawn separately, so it usually disagrees with the three entries beside it.
      adj[t][3] = static_cast<int32_t>(rng() % 4);
    }
    // Triangles in the upper half then have no row at all.
    if (round % 7 == 0) adj.resize(n / 2);
    mesh.Clear();
    mesh.TriangleCount = n;
    mesh.Triangles = tris;
    mesh.Adjacency = adj;
    mesh.BuildStrips(1);
    ExpectRoundTrip(mesh, tris);
    if (HasFailure()) break;
  }
}

TEST(StripBuilder, DegenerateTrianglesLinkedAsTheSceneLinksThemRoundTrip) {
  // A triangle with a repeated corner shares "edges" with its neighbours that no strip step can
  // continue over correctly; following the steps blindly would emit other triangles.
  std::mt19937 rng(11);
  TSGIMesh mesh;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    TestMesh m = RandomMesh(seed);
    SCOPED_TRACE(m.Name);
    // Corners are damaged before the adjacency is built, so the links come from the repeated
    // corners themselves. Both indices may be equal, which leaves the triangle as it was.
    for (Tri& t : m.Tris)
      if (rng() % 6 == 0) t[rng() % 3] = t[rng() % 3];
    BuildOn(mesh, m.Tris, ConsistentAdjacency(m));
    ExpectRoundTrip(mesh, m.Tris);
    if (HasFailure()) break;
  }
}

TEST(StripBuilder, TriangleCountBeyondTheTableIsCut) {
  TSGIMesh mesh;
  // The count claims 50 triangles while the table has two and no neighbour rows are given. The
  // count must come down to the table size.
  mesh.TriangleCount = 50;
  mesh.Triangles = {{0, 1, 2}, {2, 1, 3}};
  mesh.BuildStrips(1);
  EXPECT_EQ(mesh.TriangleCount, 2);
  ExpectRoundTrip(mesh, mesh.Triangles);
}

}  // namespace
}  // namespace vx
