#include "import/obj/obj_reader.h"

#include "import/common/intake.h"
#include "import/common/polygon_split.h"
#include "import/common/text_input.h"
#include "import/obj/mtl_reader.h"
#include "import/obj/obj_parse.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/load_phases.h"
#include "model/materials.h"
#include "model/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include <malloc.h>

namespace vx {

namespace {

using obj::TChunk;
using obj::TEvent;
using obj::TEventKind;
using obj::TFace;

// OBJ number n (negative: counted back from the end) to a 0-based index; -1 when outside.
int64_t ResolveIndex(int64_t n, size_t count) {
  if (n < 1) n += static_cast<int64_t>(count) + 1;
  if (n < 1 || n > static_cast<int64_t>(count)) return -1;
  return n - 1;
}

float Quantise(float c) { return static_cast<float>(std::nearbyint(127.0 * c) / 127.0); }

// The whole text of a source.
std::string ReadAll(TByteSource& source) {
  std::string text;
  const int64_t size = source.Size();
  if (size > 0) text.reserve(static_cast<size_t>(size));
  char block[1 << 16];
  for (size_t got; (got = source.Read(block, sizeof block)) > 0;) text.append(block, got);
  return text;
}

// The triangles a face gives, as corner triples: the fan from the first corner, or for a concave
// face the cut of the polygon intake (AddFacePolygon).
void FaceTriangles(std::span<const TVector3> points, std::vector<std::array<int, 3>>& out) {
  out.clear();
  if (points.size() <= 3 || points.size() > kMaxEarClipCorners || IsConvexPolygon(points)) {
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) out.push_back({0, i, i + 1});
    return;
  }
  SplitPolygon(points, out);
}

constexpr uint32_t kUnset = 0xffffffffu;
constexpr uint32_t kPendingBit = 0x80000000u;

// Positions welded into vertices, as the weld table of the intake gives them: the first corner
// at a position makes its vertex, in corner order. The positions are split into hash classes,
// each with an open-addressing table of its own (small enough for the cache), so the classes
// are matched on all cores and each class still meets its corners in order.
class TPositionWeld {
 public:
  struct TPoint {
    TVector3 P;
    uint32_t Hash = 0;
  };

  explicit TPositionWeld(size_t expected) {
    classes_ = ParallelWorkers() > 1 ? 64 : 1;
    tables_.resize(classes_);
    for (TTable& t : tables_) Grow(t, expected / classes_ + 32);
  }

  // Numbers for points[0..n) (in order): the vertex number of an earlier batch, or, for the
  // first point at a new position, a new number from `next` on (counted up); a later point of
  // this batch at that position gets the same number. `fresh` receives the new points in order.
  // `made` holds the records of the numbers given so far.
  void Weld(const std::vector<TPoint>& points, const std::vector<TVertex*>& made,
            std::vector<uint32_t>& number, uint32_t& next, std::vector<uint32_t>& fresh) {
    const size_t n = points.size();
    number.resize(n);
    slot_.resize(n);
    BucketIndicesByClass(
        n, classes_, [&](size_t i) { return ClassOf(points[i].Hash); }, order_, begin_);
    ParallelForDynamic(classes_, [&](size_t cls) {
      TTable& table = tables_[cls];
      Grow(table, table.Count + (begin_[cls + 1] - begin_[cls]));
      const size_t mask = table.Slots.size() - 1;
      for (size_t k = begin_[cls]; k < begin_[cls + 1]; ++k) {
        const uint32_t i = order_[k];
        const TPoint& q = points[i];
        // -0 equals +0, as in the weld table; no NaN gets this far (the intake refuses it).
        for (size_t s = q.Hash & mask;; s = (s + 1) & mask) {
          TSlot& slot = table.Slots[s];
          if (slot.Ref == kUnset) {
            slot = {q.Hash, kPendingBit | i};
            ++table.Count;
            number[i] = kPendingBit | i;
            slot_[i] = static_cast<uint32_t>(s);
            break;
          }
          if (slot.Hash != q.Hash) continue;
          TVector3 there;
          if (slot.Ref & kPendingBit) {
            there = points[slot.Ref & ~kPendingBit].P;
          } else {
            const TVertex& v = *made[slot.Ref];
            there = {v.X, v.Y, v.Z};
          }
          if (!(there.X == q.P.X && there.Y == q.P.Y && there.Z == q.P.Z)) continue;
          number[i] = slot.Ref;  // a number, or the pending mark of this batch's first point
          break;
        }
      }
    });
    // New numbers in point order; the tables then hold them instead of the pending marks.
    fresh.clear();
    for (size_t i = 0; i < n; ++i) {
      if (number[i] == (kPendingBit | i)) {
        number[i] = next++;
        fresh.push_back(static_cast<uint32_t>(i));
      } else if (number[i] & kPendingBit) {
        number[i] = number[number[i] & ~kPendingBit];
      }
    }
    ParallelForDynamic(classes_, [&](size_t cls) {
      TTable& table = tables_[cls];
      for (size_t k = begin_[cls]; k < begin_[cls + 1]; ++k) {
        const uint32_t i = order_[k];
        TSlot& slot = table.Slots[slot_[i]];
        if (slot.Ref == (kPendingBit | i)) slot.Ref = number[i];
      }
    });
  }

 private:
  struct TSlot {
    uint32_t Hash = 0;
    uint32_t Ref = kUnset;  // vertex number, or kPendingBit | the batch point that made it
  };
  struct TTable {
    std::vector<TSlot> Slots;
    size_t Count = 0;
  };
  unsigned ClassOf(uint32_t hash) const { return (hash >> 20) % classes_; }
  // Tables stay at most two thirds full, so a probe ends soon and always ends.
  static void Grow(TTable& t, size_t entries) {
    size_t capacity = 64;
    while (capacity * 2 < entries * 3) capacity <<= 1;
    if (capacity <= t.Slots.size()) return;
    std::vector<TSlot> old;
    old.swap(t.Slots);
    t.Slots.assign(capacity, TSlot{});
    const size_t mask = capacity - 1;
    for (const TSlot& s : old) {
      if (s.Ref == kUnset) continue;
      size_t i = s.Hash & mask;
      while (t.Slots[i].Ref != kUnset) i = (i + 1) & mask;
      t.Slots[i] = s;
    }
  }

  unsigned classes_ = 1;
  std::vector<TTable> tables_;
  std::vector<uint32_t> order_, slot_;
  std::vector<size_t> begin_;
};

// One triangle of a slice of faces.
struct TTriangle {
  TPreparedTriangle Prepared;
  uint32_t Vertex[3] = {0, 0, 0};  // OBJ vertices (0-based)
  TVector3 Normal[3];              // unit corner normals (faces with normals)
  int32_t Material = 0;
};

enum : uint8_t { kFaceAdded, kFaceSkipped };

// A face of a slice with what resolving its numbers gave.
struct TSliceFace {
  uint32_t Chunk = 0, Index = 0;
  uint32_t FirstTriangle = 0, Triangles = 0;
  uint8_t Status = kFaceAdded;
  bool Normals = false;
};

class TObjRead {
 public:
  // `text` stays readable until the parse calls release_text.
  TObjRead(std::string_view text, std::function<void()> release_text, const std::string& folder,
           size_t chunk_bytes)
      : text_(text),
        release_text_(std::move(release_text)),
        folder_(folder),
        chunk_bytes_(chunk_bytes) {}

  void Run(TReadRun& run);

 private:
  bool Parse();
  bool Walk(TReadRun& run);
  void ResolveSlice();
  bool WalkSlice(TReadRun& run, size_t first_chunk, size_t last_chunk);
  void CommitSlice();
  bool Event(const TEvent& e);
  void UseMaterial(const std::string& name);
  void DefaultMaterial();

  std::string_view text_;
  std::function<void()> release_text_;
  std::string folder_;
  size_t chunk_bytes_;
  int64_t size_ = 0;
  std::vector<TChunk> chunks_;
  std::vector<uint32_t> vertex_base_, normal_base_;
  int64_t failure_line_ = 0;  // of the first failure
  // The reader's arrays are its own (not scratch blocks kept for the passes), so they are gone
  // when the passes after the read allocate theirs.
  std::vector<TVector3> vertices_, normals_;
  std::vector<TObjMaterial> materials_;
  bool material_set_ = false;
  int skipped_faces_ = 0;

  // The slice being handled.
  std::vector<TSliceFace> faces_;
  std::vector<TTriangle> triangles_;
  std::vector<uint32_t> accepted_;  // its accepted triangles, in order
  size_t walked_ = 0;               // faces of the slice the walk got through

  // Welding: per OBJ vertex its vertex number once a kept corner used it.
  std::vector<uint32_t> number_;
  std::optional<TPositionWeld> weld_;
  std::vector<TVertex*> made_;    // vertex records by number
  std::vector<uint32_t> firsts_;  // the slice's corners that use an OBJ vertex first
  std::vector<TPositionWeld::TPoint> first_points_;
  std::vector<uint32_t> first_number_, fresh_;
  std::vector<TFacet*> facets_;
  TVertex* vertex_tail_ = nullptr;
};

bool TObjRead::Parse() {
  TPhaseScope phase(kPhaseRead);
  const std::string_view text = text_;
  const std::vector<size_t> starts = obj::ChunkStarts(text, chunk_bytes_);
  chunks_.resize(starts.size());
  for (size_t c = 0; c < starts.size(); ++c) {
    chunks_[c].Begin = starts[c];
    chunks_[c].End = c + 1 < starts.size() ? starts[c + 1] : text.size();
  }
  ParallelForDynamic(chunks_.size(), [&](size_t c) { obj::ParseChunk(text, chunks_[c]); });
  // Counts before each chunk, up to the first failure (nothing after it is read).
  size_t vertices = 0, normals = 0;
  vertex_base_.resize(chunks_.size());
  normal_base_.resize(chunks_.size());
  for (size_t c = 0; c < chunks_.size(); ++c) {
    vertex_base_[c] = static_cast<uint32_t>(vertices);
    normal_base_[c] = static_cast<uint32_t>(normals);
    vertices += chunks_[c].Vertices.size();
    normals += chunks_[c].Normals.size();
    const bool failure =
        !chunks_[c].Events.empty() && chunks_[c].Events.back().Kind == TEventKind::Failure;
    if (failure) failure_line_ = obj::LineNumberAt(text, chunks_[c].Events.back().LineStart);
    if (vertices >= INT32_MAX || normals >= INT32_MAX) {
      ReportLoadError(
          "Error while loading File!\r\nThe File holds more vertices than can be read.");
      return false;
    }
    if (failure) {
      chunks_.resize(c + 1);
      break;
    }
  }
  vertices_.resize(vertices);
  normals_.resize(normals);
  ParallelForDynamic(chunks_.size(), [&](size_t c) {
    TChunk& k = chunks_[c];
    std::copy(k.Vertices.begin(), k.Vertices.end(), vertices_.begin() + vertex_base_[c]);
    std::copy(k.Normals.begin(), k.Normals.end(), normals_.begin() + normal_base_[c]);
    obj::TChunkVector<TVector3>().swap(k.Vertices);
    obj::TChunkVector<TVector3>().swap(k.Normals);
  });
  text_ = {};
  release_text_();
  return true;
}

void TObjRead::DefaultMaterial() {
  if (material_set_) return;
  AddMaterial(0.7f, 0.825f, 0.825f, 1.0f);
  material_set_ = true;
}

void TObjRead::UseMaterial(const std::string& name) {
  for (const TObjMaterial& m : materials_) {
    if (m.Name != name) continue;
    AddMaterial(m.Diffuse.X, m.Diffuse.Y, m.Diffuse.Z, 1.0f);
    material_set_ = true;
  }
}

bool TObjRead::Event(const TEvent& e) {
  switch (e.Kind) {
    case TEventKind::Library:
      return LoadMaterialLibrary(e.Text, folder_, materials_);
    case TEventKind::Switch:
      UseMaterial(e.Text);
      return true;
    case TEventKind::Failure:
      if (e.InFace) DefaultMaterial();
      ReportLoadError(e.Text, failure_line_);
      if (e.AtEnd) g.Mesh.OperationFailed = true;
      return false;
  }
  return true;
}

// Corner numbers to vertices and normals, and the face to triangles with their intake steps that
// need no order (rounding, range and area checks, normal), on all cores.
void TObjRead::ResolveSlice() {
  const size_t n = faces_.size();
  auto corners_of = [&](const TSliceFace& sf, size_t& first, size_t& count) {
    const TChunk& k = chunks_[sf.Chunk];
    first = k.Faces[sf.Index].Corner;
    const size_t end =
        sf.Index + 1 < k.Faces.size() ? k.Faces[sf.Index + 1].Corner : k.Corners.size();
    count = end - first;
  };
  // Returns false when a number names nothing; else the points and corner normals.
  auto resolve = [&](const TSliceFace& sf, std::vector<uint32_t>& vertex,
                     std::vector<TVector3>& points, std::vector<TVector3>& normals,
                     bool& with_normals) {
    const TChunk& k = chunks_[sf.Chunk];
    const TFace& f = k.Faces[sf.Index];
    size_t first, count;
    corners_of(sf, first, count);
    const size_t vertices = vertex_base_[sf.Chunk] + f.Vertices;
    vertex.resize(count);
    points.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const int64_t v = ResolveIndex(k.Corners[first + i], vertices);
      if (v < 0) return false;
      vertex[i] = static_cast<uint32_t>(v);
      points[i] = vertices_[v];
    }
    normals.assign(count, TVector3{});
    with_normals = false;
    if (f.Normals == obj::kNoNormals) return true;
    const size_t known = normal_base_[sf.Chunk] + static_cast<size_t>(k.NormalNumbers[f.Normals]);
    if (known == 0) return true;
    with_normals = true;
    for (size_t i = 0; i < count; ++i) {
      const int32_t number = k.NormalNumbers[f.Normals + 1 + i];
      if (number == 0) continue;  // a corner without a normal number: zero normal
      const int64_t ni = ResolveIndex(number, known);
      if (ni < 0) return false;
      const TVector3& src = normals_[ni];
      normals[i] = {Quantise(src.X), Quantise(src.Y), Quantise(src.Z)};
    }
    return true;
  };
  // Triangles per face: one for three corners; a polygon is resolved and cut once to count
  // them and again below to fill them (polygons are rare).
  ParallelFor(
      n,
      [&](size_t i) {
        thread_local std::vector<uint32_t> vertex;
        thread_local std::vector<TVector3> points, normals;
        thread_local std::vector<std::array<int, 3>> cut;
        TSliceFace& sf = faces_[i];
        size_t first, count;
        corners_of(sf, first, count);
        sf.Status = kFaceAdded;
        if (count <= 3) {
          sf.Triangles = count == 3 ? 1 : 0;
          return;
        }
        bool with_normals = false;
        if (!resolve(sf, vertex, points, normals, with_normals)) {
          sf.Status = kFaceSkipped;
          sf.Triangles = 0;
          return;
        }
        FaceTriangles(points, cut);
        sf.Triangles = static_cast<uint32_t>(cut.size());
      },
      256);
  uint32_t total = 0;
  for (TSliceFace& sf : faces_) {
    sf.FirstTriangle = total;
    total += sf.Triangles;
  }
  triangles_.resize(total);
  ParallelFor(
      n,
      [&](size_t i) {
        thread_local std::vector<uint32_t> vertex;
        thread_local std::vector<TVector3> points, normals;
        thread_local std::vector<std::array<int, 3>> cut;
        TSliceFace& sf = faces_[i];
        if (sf.Status == kFaceSkipped) return;
        bool with_normals = false;
        if (!resolve(sf, vertex, points, normals, with_normals)) {
          sf.Status = kFaceSkipped;
          return;
        }
        sf.Normals = with_normals;
        if (sf.Triangles == 0) return;
        FaceTriangles(points, cut);
        for (uint32_t t = 0; t < sf.Triangles; ++t) {
          TTriangle& tri = triangles_[sf.FirstTriangle + t];
          TImportFacet facet;
          facet.Vertex1 = points[cut[t][0]];
          facet.Vertex2 = points[cut[t][1]];
          facet.Vertex3 = points[cut[t][2]];
          PrepareTriangle(facet, tri.Prepared);
          for (int c = 0; c < 3; ++c) {
            tri.Vertex[c] = vertex[cut[t][c]];
            if (with_normals) VectorNormalize(normals[cut[t][c]], tri.Normal[c]);
          }
        }
      },
      256);
}

// The faces and lines of the slice's chunks in file order, on this thread: materials, the
// window's turn and the Esc question before each triangle, and the first use of each OBJ vertex.
// False when the read ends in the slice (a line that cannot be read, a cancel).
bool TObjRead::WalkSlice(TReadRun& run, size_t first_chunk, size_t last_chunk) {
  TPhaseScope phase(kPhaseIntake);
  accepted_.clear();
  firsts_.clear();
  walked_ = 0;
  size_t i = 0;
  for (size_t c = first_chunk; c <= last_chunk; ++c) {
    const TChunk& k = chunks_[c];
    g.Load.BytesRead = static_cast<int64_t>(k.Begin);
    run.Continue(size_);
    size_t e = 0;
    for (; i < faces_.size() && faces_[i].Chunk == c; ++i) {
      const TSliceFace& sf = faces_[i];
      while (e < k.Events.size() && k.Events[e].Face <= sf.Index)
        if (!Event(k.Events[e++])) return false;
      DefaultMaterial();
      walked_ = i + 1;
      if (sf.Status == kFaceSkipped) {
        ++skipped_faces_;
        continue;
      }
      const int32_t material = g.Scene.MaterialCount;
      for (uint32_t t = sf.FirstTriangle; t < sf.FirstTriangle + sf.Triangles; ++t) {
        PumpLoadMessages();
        TTriangle& tri = triangles_[t];
        tri.Material = material;
        if (!tri.Prepared.Accepted) continue;
        accepted_.push_back(t);
        for (int corner = 0; corner < 3; ++corner) {
          uint32_t& number = number_[tri.Vertex[corner]];
          if (number != kUnset) continue;
          number = kPendingBit | static_cast<uint32_t>(firsts_.size());
          firsts_.push_back(3 * t + static_cast<uint32_t>(corner));
        }
      }
      // Cancelling ends the read at the next line, when there is one.
      const bool last_line =
          c + 1 == chunks_.size() && sf.Index + 1 == k.Faces.size() && k.LastIsFace;
      if (g.Load.LoadCancelled && !last_line) return false;
    }
    while (e < k.Events.size())
      if (!Event(k.Events[e++])) return false;
  }
  return true;
}

// The slice's new vertices in the order of their first corners, and its facets in order.
void TObjRead::CommitSlice() {
  const size_t n = accepted_.size();
  if (n == 0) return;
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  uint32_t next = static_cast<uint32_t>(made_.size());
  {
    TPhaseScope phase(kPhaseWeld);
    first_points_.resize(firsts_.size());
    ParallelFor(firsts_.size(), [&](size_t i) {
      const uint32_t corner = firsts_[i];
      const TPreparedTriangle& p = triangles_[corner / 3].Prepared;
      first_points_[i] = {p.Corner[corner % 3], p.Hash[corner % 3]};
    });
    weld_->Weld(first_points_, made_, first_number_, next, fresh_);
    const size_t base = made_.size();
    const size_t count = fresh_.size();
    made_.resize(base + count);
    TVertex** made = made_.data() + base;
    gPools.Vertices.AllocMany(count, made, [&](size_t k, TVertex* v) {
      const TVector3& p = first_points_[fresh_[k]].P;
      v->X = p.X;
      v->Y = p.Y;
      v->Z = p.Z;
      v->Next = k + 1 < count ? made[k + 1] : nullptr;
    });
    if (count > 0) {
      if (vertex_tail_)
        vertex_tail_->Next = made[0];
      else
        file.RawVertices = made[0];
      vertex_tail_ = made[count - 1];
    }
    ParallelFor(firsts_.size(), [&](size_t i) {
      const uint32_t corner = firsts_[i];
      number_[triangles_[corner / 3].Vertex[corner % 3]] = first_number_[i];
    });
  }
  TPhaseScope phase(kPhaseIntake);
  facets_.resize(n);
  TFacet** facets = facets_.data();
  gPools.Facets.AllocMany(n, facets, [&](size_t k, TFacet* f) {
    const TTriangle& t = triangles_[accepted_[k]];
    f->NormalKind = kFacetFlat;
    f->Material = t.Material;
    f->Normal = t.Prepared.Normal;
    for (int c = 0; c < 3; ++c) f->Vertex[c] = made_[number_[t.Vertex[c]]];
    f->Next = k + 1 < n ? facets[k + 1] : nullptr;
  });
  // Faces with normals: corner normals in facet order, on this thread (the table's entries
  // are handed out in that order).
  size_t k = 0;
  for (size_t i = 0; i < walked_ && k < n; ++i) {
    const TSliceFace& sf = faces_[i];
    for (uint32_t t = sf.FirstTriangle; t < sf.FirstTriangle + sf.Triangles && k < n; ++t) {
      if (accepted_[k] != t) continue;
      if (sf.Normals) {
        TFacet& f = *facets[k];
        const TTriangle& tri = triangles_[t];
        f.NormalKind = kFacetForcedSmooth;
        SetCornerNormals(f, tri.Normal[0], tri.Normal[1], tri.Normal[2]);
      }
      ++k;
    }
  }
  AppendRawFacets(file, facets[0], facets[n - 1]);
}

bool TObjRead::Walk(TReadRun& run) {
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  for (TVertex* v = file.RawVertices; v; v = v->Next) vertex_tail_ = v;
  number_.assign(vertices_.size(), kUnset);
  weld_.emplace(vertices_.size());
  constexpr size_t kSliceFaces = size_t{1} << 16;
  for (size_t chunk = 0; chunk < chunks_.size();) {
    // A slice: whole chunks, until it holds enough faces.
    faces_.clear();
    size_t last = chunk;
    for (size_t c = chunk; c < chunks_.size() && (c == chunk || faces_.size() < kSliceFaces); ++c) {
      last = c;
      for (size_t i = 0; i < chunks_[c].Faces.size(); ++i)
        faces_.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(i)});
    }
    {
      TPhaseScope phase(kPhaseRead);
      ResolveSlice();
    }
    const bool go_on = WalkSlice(run, chunk, last);
    CommitSlice();
    if (!go_on) return false;
    // The slice's chunks are done: their arrays go before the next slice's facets come.
    for (size_t c = chunk; c <= last; ++c) {
      TChunk& k = chunks_[c];
      obj::TChunkVector<TFace>().swap(k.Faces);
      obj::TChunkVector<int32_t>().swap(k.Corners);
      obj::TChunkVector<int32_t>().swap(k.NormalNumbers);
      std::vector<TEvent>().swap(k.Events);
    }
    chunk = last + 1;
  }
  return true;
}

void TObjRead::Run(TReadRun& run) {
  size_ = static_cast<int64_t>(text_.size());
  if (!Parse()) return;
  if (!Walk(run)) return;
  g.Load.BytesRead = size_;
  g.Mesh.OperationFailed = true;  // the line reader's mark of a read that reached the end
  if (skipped_faces_ > 0) {
    ReportReadWarning(std::to_string(skipped_faces_) +
                      " faces refer to vertices or normals that do not exist and were not "
                      "loaded.");
  }
  g.Load.LoadSucceeded = true;
  // Every corner went through the weld: no two vertices of the file share a position.
  g.Load.PrebuiltVerticesDistinct = true;
}

// Reads `text` and gives back the memory of the read.
void ReadObjText(std::string_view text, std::function<void()> release_text,
                 const std::string& folder, size_t chunk_bytes, TReadRun& run) {
  TObjRead(text, std::move(release_text), folder, chunk_bytes).Run(run);
  // The parse's arrays came from the workers' malloc arenas, which keep what is freed: it goes
  // back to the system before the mesh passes take their memory.
  malloc_trim(0);
}

}  // namespace

TStatus ImportOBJFrom(TByteSource& source, const std::string& folder, size_t chunk_bytes) {
  TTextRead read(source, "Loading OBJ File");
  if (read.Refused()) return read.Run().Outcome();
  std::string text;
  {
    TPhaseScope phase(kPhaseRead);
    text = ReadAll(read.Text());
  }
  ReadObjText(
      text, [&text] { std::string().swap(text); }, folder, chunk_bytes, read.Run());
  return read.Run().Outcome();
}

TStatus ImportOBJ(const std::string& file_name) {
  const std::filesystem::path p(file_name);
  std::string folder = p.parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // The text is read into memory rather than mapped: a file that another program shortens
  // while it is read then ends early instead of faulting.
  TFileSource src;
  if (!src.Open(file_name)) {
    return LoadError("Error while loading File!", TStatusCode::IoError);
  }
  return ImportOBJFrom(src, folder);
}

}  // namespace vx
