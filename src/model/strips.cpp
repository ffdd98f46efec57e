#include "model/strips.h"

#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/load_phases.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scene_files.h"
#include "model/scratch.h"
#include "model/smoothing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

namespace vx {

namespace {

using TTri = std::array<int32_t, 3>;

inline bool HasCorner(const TTri& t, int32_t v) { return t[0] == v || t[1] == v || t[2] == v; }

// First corner of a that is not a corner of b, or -1 when a has none.
inline int FirstCornerNotIn(const TTri& a, const TTri& b) {
  for (int i = 0; i < 3; ++i)
    if (!HasCorner(b, a[i])) return i;
  return -1;
}

inline bool SameCorners(const TTri& t, int32_t a, int32_t b, int32_t c) {
  TTri x = t, y = {a, b, c};
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

// True when (a, b, c) is t turned cyclically: the same corners with the same winding.
inline bool SameWinding(const TTri& t, int32_t a, int32_t b, int32_t c) {
  return (t[0] == a && t[1] == b && t[2] == c) || (t[1] == a && t[2] == b && t[0] == c) ||
         (t[2] == a && t[0] == b && t[1] == c);
}

}  // namespace

std::array<int32_t, 3> TStripDecoder::Open(int32_t a, int32_t b, int32_t c) {
  // Slots (a, b, c) with P = 0, then the step after every triangle: S := A, A := C, P := 1.
  B = b;
  T = 0;
  S = a;
  A = c;
  P = 1;
  return {a, b, c};
}

std::array<int32_t, 3> TStripDecoder::Next(int32_t v, bool swap) {
  if (swap) {
    std::swap(A, B);
    (T == 0 ? A : B) = S;
    P ^= 1;
  }
  const std::array<int32_t, 3> t = {A, B, v};
  if (P == 1) {
    T = 1;
    S = B;
    B = v;
  } else {
    T = 0;
    S = A;
    A = v;
  }
  P ^= 1;
  return t;
}

void TMesh::Clear() {
  TriangleCount = 0;
  StripCount = 0;
  RecordCount = 0;
  Swapped = false;
  SwapRun = 0;
  std::vector<TTri>().swap(Triangles);
  std::vector<TStripRecord>().swap(Records);
  std::vector<int32_t>().swap(StripStarts);
}

void TMesh::Write(int32_t vertex, int32_t triangle, uint8_t flags) {
  Records.push_back({vertex, triangle, flags});
  ++RecordCount;
}

TMesh::TStep TMesh::AddStep(const std::vector<int32_t>& order, int32_t strip_first,
                            int32_t strip_last, int32_t k, int32_t strip_record_start) {
  const int32_t cur = order[k], next = order[k + 1];
  const TTri& c = Triangles[cur];
  const TTri& n = Triangles[next];

  if (RecordCount == strip_record_start) {
    // Opening step: cur's corners from the one next lacks, so that the shared edge comes last.
    int32_t v;
    const int vi = FirstCornerNotIn(c, n);
    if (vi >= 0) {
      v = c[vi];
    } else {
      v = c[0];
      if (strip_last - strip_first + 1 > 2) {
        const TTri& third = Triangles[order[strip_first + 2]];
        const int zi = FirstCornerNotIn(third, n);
        if (zi >= 0) v = zi != 0 ? third[0] : third[1];
      }
    }
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
      if (c[i] == v) {
        pos = i;
        break;
      }
    }
    const int32_t a = c[pos], b = c[(pos + 1) % 3], d = c[(pos + 2) % 3];
    const int wi = FirstCornerNotIn(n, c);
    const int32_t w = wi >= 0 ? n[wi] : a;
    TStripDecoder probe;
    probe.Open(a, b, d);
    const TTri second = probe.Next(w, false);
    if (!SameWinding(n, second[0], second[1], second[2])) {
      // next is no proper neighbour (wrong winding or no shared edge): cur stands alone.
      for (int i = 0; i < 3; ++i) Write(c[i], cur, kStripRecordStart);
      Swapped = false;
      return TStep::Break;
    }
    Write(a, cur, kStripRecordStart);
    Write(b, cur, kStripRecordStart);
    Write(d, cur, kStripRecordStart);
    Write(w, next, 0);
    decoder_ = probe;
    Swapped = false;
    return TStep::Continue;
  }

  const int32_t l1 = Records[RecordCount - 1].Vertex;
  const int32_t l2 = Records[RecordCount - 2].Vertex;
  const int32_t l3 = Records[RecordCount - 3].Vertex;
  const int vi = FirstCornerNotIn(n, c);
  const int32_t v = vi >= 0 ? n[vi] : (Swapped ? l2 : l3);

  if (SameCorners(n, v, l2, l1)) {
    TStripDecoder probe = decoder_;
    const TTri t = probe.Next(v, false);
    if (!SameWinding(n, t[0], t[1], t[2])) return TStep::Break;
    Write(v, next, 0);
    decoder_ = probe;
    Swapped = false;
    return TStep::Continue;
  }
  const int32_t back = Swapped ? 3 + SwapRun : 3;
  if (RecordCount - back < strip_record_start) return TStep::Break;
  const int32_t q = Records[RecordCount - back].Vertex;
  if (SameCorners(n, v, q, l1)) {
    TStripDecoder probe = decoder_;
    const TTri t = probe.Next(v, true);
    if (!SameWinding(n, t[0], t[1], t[2])) return TStep::Break;
    Write(v, next, kStripRecordSwap);
    decoder_ = probe;
    SwapRun = Swapped ? SwapRun + 1 : 1;
    Swapped = true;
    return TStep::Continue;
  }
  return TStep::Break;
}

void TMesh::ConvertStrips(const std::vector<int32_t>& order, const std::vector<int32_t>& offsets,
                          int32_t run_count) {
  Records.clear();
  // One record per triangle and two more per strip; breaks add a few strips beyond the runs.
  Records.reserve(static_cast<size_t>(TriangleCount) + 2 * static_cast<size_t>(run_count) +
                  static_cast<size_t>(TriangleCount) / 32);
  StripStarts.assign(1, 0);
  RecordCount = 0;
  StripCount = 0;
  for (int32_t r = 0; r < run_count; ++r) {
    const int32_t last = offsets[r + 1] - 1;
    int32_t first = offsets[r];
    // A break ends the strip at cur and starts the next one at next, within the same run.
    while (first <= last) {
      const int32_t record_start = RecordCount;
      int32_t next_first = last + 1;
      if (first == last) {
        const TTri& t = Triangles[order[first]];
        for (int i = 0; i < 3; ++i) Write(t[i], order[first], kStripRecordStart);
        Swapped = false;
      } else {
        for (int32_t k = first; k < last; ++k) {
          if (AddStep(order, first, last, k, record_start) == TStep::Break) {
            next_first = k + 1;
            break;
          }
        }
      }
      StripStarts.push_back(RecordCount);
      ++StripCount;
      first = next_first;
    }
  }
}

void TSGIMesh::BuildStrips(int /*mode*/) {
  const int32_t n = static_cast<int32_t>(
      std::clamp<int64_t>(TriangleCount, 0, static_cast<int64_t>(Triangles.size())));
  TriangleCount = n;
  std::vector<int32_t> order;
  std::vector<int32_t> offsets(1, 0);
  order.reserve(n);
  {
    // The walk's work state lives only in this block, so it is gone before the records are
    // written. What the walk reads of one triangle shares one record, so that a step costs one
    // memory access per triangle it looks at; the bucket numbers are bytes of their own.
    const int32_t sentinel = n;
    // Consumed triangles and the sentinel keep a degree far above 3 (every decrement included),
    // so only the comparisons with 0..4 ever see them.
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    constexpr int32_t kNone = -1;
    struct TNode {
      int32_t Adj[3];  // neighbours; a missing one is the sentinel
      int32_t Degree;
      int32_t Prev, Next;  // links within the degree bucket
    };
    static_assert(sizeof(TNode) == 24);
    // The sentinel's degree never gets small; its neighbours are itself.
    std::vector<TNode> node(static_cast<size_t>(n) + 1);
    node[sentinel] = {{sentinel, sentinel, sentinel}, kHuge, kNone, kNone};
    std::vector<int8_t> bucket(static_cast<size_t>(n), kNone);  // 0..3 by degree, 4 consumed
    const int32_t rows = static_cast<int32_t>(std::min<size_t>(Adjacency.size(), n));
    ParallelFor(static_cast<size_t>(n), [&](size_t i) {
      const int32_t t = static_cast<int32_t>(i);
      TNode& x = node[i];
      int32_t count = 0;
      for (int j = 0; j < 3; ++j) {
        int32_t a = t < rows ? Adjacency[t][j] : -1;
        if (a < 0 || a >= n)
          a = sentinel;
        else
          ++count;
        x.Adj[j] = a;
      }
      x.Degree = count;
      x.Prev = x.Next = kNone;
    });
    std::vector<std::array<int32_t, 4>>().swap(Adjacency);  // consumed: the nodes hold it now

    // Degree buckets 0..3 of the unconsumed triangles, 4 of the consumed ones; doubly linked,
    // every move goes to the head of its target bucket.
    int32_t head[5] = {kNone, kNone, kNone, kNone, kNone};
    auto unlink = [&](int32_t t) {
      TNode& x = node[t];
      if (bucket[t] == kNone) return;
      if (x.Prev != kNone)
        node[x.Prev].Next = x.Next;
      else
        head[bucket[t]] = x.Next;
      if (x.Next != kNone) node[x.Next].Prev = x.Prev;
      x.Prev = x.Next = kNone;
      bucket[t] = kNone;
    };
    auto push = [&](int32_t t, int b) {
      unlink(t);
      TNode& x = node[t];
      x.Prev = kNone;
      x.Next = head[b];
      if (head[b] != kNone) node[head[b]].Prev = t;
      head[b] = t;
      bucket[t] = static_cast<int8_t>(b);
    };
    for (int32_t t = n - 1; t >= 0; --t) push(t, node[t].Degree);

    auto consume = [&](int32_t t) {
      order.push_back(t);
      node[t].Degree = kHuge;
      push(t, 4);
      for (int j = 0; j < 3; ++j) {
        const int32_t a = node[t].Adj[j];
        const int32_t d = --node[a].Degree;
        if (a != sentinel && d >= 0 && d <= 4) push(a, d);
      }
    };
    auto next_triangle = [&](int32_t t) -> int32_t {
      const int32_t* adj = node[t].Adj;
      const int32_t d[3] = {node[adj[0]].Degree, node[adj[1]].Degree, node[adj[2]].Degree};
      const int32_t m = std::min({d[0], d[1], d[2]});
      const int ties = (d[0] == m) + (d[1] == m) + (d[2] == m);
      if (ties == 1) return adj[d[0] == m ? 0 : d[1] == m ? 1 : 2];
      int32_t best = 4;
      int32_t choice = kNone;
      for (int j = 0; j < 3; ++j) {
        if (d[j] != m) continue;
        const int32_t a = adj[j];
        if (choice == kNone && node[a].Degree < 4) choice = a;
        int32_t k = kHuge;
        for (int i = 0; i < 3; ++i) {
          int32_t e = node[node[a].Adj[i]].Degree - 1;
          if (e < 1) e = 4;
          k = std::min(k, e);
        }
        if (k < best) {
          best = k;
          choice = a;
        }
      }
      return choice == kNone ? sentinel : choice;
    };

    while (static_cast<int32_t>(order.size()) < n) {
      int32_t start = kNone;
      for (int b = 0; b < 4 && start == kNone; ++b) start = head[b];
      // Cannot happen: every unconsumed triangle is in a bucket.
      if (start == kNone || node[start].Degree >= 4) break;
      for (int32_t cur = start; node[cur].Degree < 4; cur = next_triangle(cur)) consume(cur);
      offsets.push_back(static_cast<int32_t>(order.size()));
    }
  }
  ConvertStrips(order, offsets, static_cast<int32_t>(offsets.size()) - 1);
  Records.shrink_to_fit();
}

// ---- Strip streams of the shells -------------------------------------------------------------

namespace {

// The normal a facet sends at corner c.
inline const TVector3& SentNormal(const TFacet& f, int c) { return CornerNormalOf(f, c); }

// StripsDue values: the stream is due, built with or without the normal test of the joins.
constexpr uint8_t kStripsDue = 1;
constexpr uint8_t kStripsDueCheckingNormals = 2;

// Units the records of one strip become: its header, one per record, and one more per swap
// record that finds three units of the strip before it.
size_t StripUnitCount(const TSGIMesh& mesh, int32_t s) {
  const int32_t first = mesh.StripStarts[s], end = mesh.StripStarts[s + 1];
  size_t units = 0;
  for (int32_t r = first; r < end; ++r) {
    const TStripRecord& rec = mesh.Records[r];
    if (rec.Flags & kStripRecordStart) {
      const int32_t stop = std::min(r + 3, end);
      units += static_cast<size_t>(stop - r);
      r = stop - 1;
      continue;
    }
    if ((rec.Flags & kStripRecordSwap) && units >= 3) ++units;
    ++units;
  }
  return units + 1;
}

// check_normals: two facets are joined only where the normals sent at both shared corners are
// less than 1 degree apart.
void BuildOneShellStream(TShell& shell, TSGIMesh& mesh, bool check_normals) {
  FreeShellStream(shell);
  if (!shell.Facets) return;

  std::vector<TVertex*> vertices;
  for (TVertex* v = shell.Vertices; v; v = v->Next) {
    v->Owner = static_cast<int32_t>(vertices.size());
    vertices.push_back(v);
  }
  const TFacetArray facets = ShellFacetArray(shell);
  const int32_t nv = static_cast<int32_t>(vertices.size());
  const int32_t nt = static_cast<int32_t>(facets.size());
  // Shell holds each facet's position while the stream is built; the facets' own values come
  // back at the end (one value for the whole shell, as after a split, is kept only once).
  const int32_t common_shell = facets[0]->Shell;
  std::atomic<bool> uniform{true};
  ParallelFor(static_cast<size_t>(nt), [&](size_t t) {
    if (facets[t]->Shell != common_shell) uniform.store(false, std::memory_order_relaxed);
  });
  std::vector<int32_t> saved_shell;
  if (!uniform) {
    saved_shell.resize(static_cast<size_t>(nt));
    ParallelFor(static_cast<size_t>(nt), [&](size_t t) { saved_shell[t] = facets[t]->Shell; });
  }
  ParallelFor(static_cast<size_t>(nt),
              [&](size_t t) { facets[t]->Shell = static_cast<int32_t>(t); });

  // A facet whose corners are not all in this shell's vertex list gets numbers of its own, so
  // it can never be confused with another facet's corners; it is joined with nothing.
  mesh.Clear();
  mesh.TriangleCount = nt;
  mesh.Triangles.resize(static_cast<size_t>(nt));
  std::vector<uint8_t> sound(static_cast<size_t>(nt), 1);
  ParallelFor(static_cast<size_t>(nt), [&](size_t t) {
    const TFacet& f = *facets[t];
    for (int c = 0; c < 3; ++c) {
      const TVertex* v = f.Vertex[c];
      if (!v || v->Owner < 0 || v->Owner >= nv || vertices[v->Owner] != v) sound[t] = 0;
    }
    if (sound[t])
      for (int c = 0; c < 3; ++c) mesh.Triangles[t][c] = f.Vertex[c]->Owner;
  });
  std::vector<TVertex*>().swap(vertices);  // the numbers are in the triangles now
  // The spare numbers follow the facets' order, as one walk over the facets gives them.
  int32_t spare = nv;
  for (int32_t t = 0; t < nt; ++t)
    if (!sound[t])
      for (int c = 0; c < 3; ++c) mesh.Triangles[t][c] = spare++;
  mesh.VertexCount = spare;

  mesh.Adjacency.resize(static_cast<size_t>(nt));
  ParallelFor(static_cast<size_t>(nt), [&](size_t t) {
    mesh.Adjacency[t] = {-1, -1, -1, 0};
    if (!sound[t]) return;
    const TFacet& f = *facets[t];
    int32_t count = 0;
    for (int k = 0; k < 3; ++k) {
      const TFacet* nb = f.Neighbour[k];
      if (!nb || nb == &f || nb->Shell < 0 || nb->Shell >= nt || facets[nb->Shell] != nb) continue;
      if (!sound[nb->Shell] || nb->Material != f.Material) continue;
      const TVertex* a = f.Vertex[k];
      const TVertex* b = f.Vertex[NextCorner(k)];
      int i = 0;
      while (i < 3 && !(nb->Vertex[i] == b && nb->Vertex[NextCorner(i)] == a)) ++i;
      if (i == 3) continue;  // runs the edge the same way, or does not share it
      if (check_normals &&
          !(NormalAngleDegrees(SentNormal(f, k), SentNormal(*nb, NextCorner(i))) < 1.0f &&
            NormalAngleDegrees(SentNormal(f, NextCorner(k)), SentNormal(*nb, i)) < 1.0f))
        continue;
      mesh.Adjacency[t][k] = nb->Shell;
      ++count;
    }
    mesh.Adjacency[t][3] = count;
  });
  std::vector<uint8_t>().swap(sound);

  mesh.BuildStrips(1);

  // Each strip's place in the stream is known beforehand, so the strips are written in parallel.
  std::vector<size_t> strip_at(static_cast<size_t>(mesh.StripCount) + 1);
  size_t total = 1;
  for (int32_t s = 0; s < mesh.StripCount; ++s) {
    strip_at[s] = total;
    total += StripUnitCount(mesh, s);
  }
  strip_at[mesh.StripCount] = total;
  shell.StripSize = static_cast<int32_t>(total);
  shell.Strips.resize(total);
  std::vector<TStripUnit>& units = shell.Strips;
  units[0].Count = mesh.StripCount;

  auto vertex_unit = [&](const TStripRecord& r) {
    const TFacet& f = *facets[r.Triangle];
    int c = 0;
    while (c < 2 && mesh.Triangles[r.Triangle][c] != r.Vertex) ++c;
    TStripUnit u;
    u.Vertex = f.Vertex[c];
    u.Normal = &SentNormal(f, c);
    u.FacetNormal = &f.Normal;
    return u;
  };
  ParallelFor(static_cast<size_t>(mesh.StripCount), [&](size_t s) {
    const int32_t first = mesh.StripStarts[s], end = mesh.StripStarts[s + 1];
    const size_t header = strip_at[s];
    size_t pos = header + 1;
    for (int32_t r = first; r < end; ++r) {
      const TStripRecord& rec = mesh.Records[r];
      if (rec.Flags & kStripRecordStart) {
        const int32_t stop = std::min(r + 3, end);
        for (int32_t e = r; e < stop; ++e) units[pos++] = vertex_unit(mesh.Records[e]);
        r = stop - 1;
        continue;
      }
      if ((rec.Flags & kStripRecordSwap) && pos - header > 3) {
        // A, B, C + X -> A, B, A, C, X: the degenerate triangle turns the winding.
        const TStripUnit a = units[pos - 3], c = units[pos - 1];
        units[pos - 1] = a;
        units[pos++] = c;
      }
      units[pos++] = vertex_unit(rec);
    }
    units[header].Count = static_cast<int32_t>(pos - header - 1);
    units[header].Material = facets[mesh.Records[first].Triangle]->Material;
  });

  ParallelFor(static_cast<size_t>(nt), [&](size_t t) {
    facets[t]->Shell = saved_shell.empty() ? common_shell : saved_shell[t];
  });
}

}  // namespace

namespace {

// HasCornerNormals of the taken files, from the taken shells (file 0: every file; shell 0: every
// shell of the file).
void UpdateHasCornerNormals(int file_index, int shell_index) {
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.Scene.FileCount : file_index;
  for (int f = std::max(first, 1); f <= last; ++f) {
    if (!ValidFileIndex(f)) continue;
    TFileSet& file = FileAt(f);
    file.HasCornerNormals = 0;
    ForEachSelectedShell(f, file_index == 0 ? 0 : shell_index, [&file](int, int s) {
      if (file.HasCornerNormals) return;
      for (const TFacet* facet = file.Shells[s].Facets; facet; facet = facet->Next) {
        if (facet->NormalKind != kFacetFlat) {
          file.HasCornerNormals = 1;
          return;
        }
      }
    });
  }
}

bool JoinsCheckNormals(const TFileSet& file) {
  return file.HasCornerNormals || g.Settings.Smooth_Angle > 0;
}

}  // namespace

void FreeShellStream(TShell& shell) {
  std::vector<TStripUnit>().swap(shell.Strips);
  shell.StripSize = 0;
  shell.StripsDue = 0;
  MarkShellDisplayChanged(shell);
}

void BuildShellStrips(int file_index, int shell_index) {
  if (!g.Settings.DrawStrips) return;
  if (file_index < 0) return;
  TPhaseScope phase(kPhaseStrips);
  UpdateHasCornerNormals(file_index, shell_index);
  TSGIMesh mesh;
  ForEachSelectedShell(file_index, shell_index, [&mesh](int f, int s) {
    BuildOneShellStream(g.Scene.Files[f].Shells[s], mesh, JoinsCheckNormals(g.Scene.Files[f]));
  });
}

void EnsureShellStrips(int file_index, int shell_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = FileAt(file_index);
  if (shell_index < 1 || shell_index > file.ShellCount ||
      shell_index >= static_cast<int>(file.Shells.size()))
    return;
  TShell& shell = file.Shells[shell_index];
  if (!shell.StripsDue) return;
  TPhaseScope phase(kPhaseStrips);
  TSGIMesh mesh;
  BuildOneShellStream(shell, mesh, shell.StripsDue == kStripsDueCheckingNormals);
  TrimScratch();
}

namespace {

// The stream freed and the normal-change bits made again. A facet's bits depend only on the
// facet before it in the list (the first one is compared with a zero normal), so they are
// computed for all facets at once. True when some facet of the shell is not flat.
bool RenewNormalChangeBits(TShell& shell) {
  FreeShellStream(shell);
  const TFacetArray facets = ShellFacetArray(shell);
  std::atomic<bool> not_flat{false};
  ParallelFor(facets.size(), [&facets, &not_flat](size_t i) {
    TFacet* facet = facets[i];
    if (facet->NormalKind != kFacetFlat) not_flat.store(true, std::memory_order_relaxed);
    const TVector3 prev_normal = i > 0 ? facets[i - 1]->Normal : TVector3{0, 0, 0};
    uint8_t bits = facet->NormalChangeBits & 0xf0;
    if (!PointsEqual(facet->Normal, prev_normal)) bits |= 0x01;
    bits |= 0x02;
    for (int k = 1; k < 3; ++k)
      if (!PointsEqual(CornerNormalOf(*facet, k), CornerNormalOf(*facet, k - 1)))
        bits |= 1 << (k + 1);
    facet->NormalChangeBits = bits;
  });
  return not_flat.load();
}

}  // namespace

void RebuildShellStrips(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index,
                       [](int f, int s) { RenewNormalChangeBits(g.Scene.Files[f].Shells[s]); });
  BuildShellStrips(file_index, shell_index);
}

void BuildTriangleStrips() {
  TPhaseScope phase(kPhaseStrips);
  // The walk over the facets tells which files hold facets that are not flat.
  std::vector<uint8_t> not_flat(static_cast<size_t>(g.Scene.FileCount) + 1, 0);
  ForEachFileShell([&not_flat](int f, int, TShell& shell) {
    if (RenewNormalChangeBits(shell)) not_flat[static_cast<size_t>(f)] = 1;
  });
  TUiHooks& ui = Ui();
  ui.StatusBusy();
  ui.StatusBarText("Build Triangle Strips");
  if (g.Settings.DrawStrips) {
    ForEachFile([&not_flat](int f, TFileSet& file) {
      file.HasCornerNormals = not_flat[static_cast<size_t>(f)];
    });
    ForEachFileShell([](int f, int, TShell& shell) {
      if (shell.Facets)
        shell.StripsDue =
            JoinsCheckNormals(g.Scene.Files[f]) ? kStripsDueCheckingNormals : kStripsDue;
    });
  }
  TrimScratch();
  ui.StatusReady();
  ui.StatusBarText("");
}

void MarkShellDisplayChanged(TShell& shell) {
  static std::atomic<uint64_t> last_stamp{0};
  shell.DisplayStamp = last_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

void MarkShellsDisplayChanged(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index,
                       [](int f, int s) { MarkShellDisplayChanged(g.Scene.Files[f].Shells[s]); });
}

bool UseFastMoveDisplay(bool fast_move_active, int render_mode) {
  return (fast_move_active && render_mode >= kModeShadedEdges && render_mode <= kModePoints) ||
         render_mode == kModeHiddenLine || render_mode == kModeHiddenLineBW;
}

}  // namespace vx
