#include "import/common/batch_intake.h"

#include "model/globals.h"
#include "model/load_phases.h"
#include "model/mesh_build.h"
#include "model/parallel.h"

#include <algorithm>
#include <optional>

namespace vx {

namespace {

constexpr uint32_t kNotNew = 0xffffffffu;
constexpr uint32_t kEmptyRef = 0xffffffffu;
constexpr uint32_t kPendingBit = 0x80000000u;
constexpr unsigned kClasses = 64;  // more classes than workers, so a busy core delays little

inline unsigned ClassOf(uint32_t hash, unsigned classes) { return (hash >> 20) % classes; }
inline bool SamePosition(const TVector3& a, const TVector3& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;  // -0 equals +0; NaN never equals
}

}  // namespace

TBatchIntake::TBatchIntake(int file_index, size_t expected_vertices) : file_(file_index) {
  classes_ = ParallelWorkers() > 1 ? kClasses : 1;
  tables_.resize(classes_);
  // Each class gets its share of the expected positions, with a margin.
  for (TClassTable& t : tables_)
    Grow(t, expected_vertices / classes_ + expected_vertices / (classes_ * 4) + 32);
  positions_.reserve(expected_vertices);
  vertices_.reserve(expected_vertices);
  for (TVertex* v = g.Scene.Files[file_].RawVertices; v; v = v->Next) tail_ = v;
}

TBatchIntake::~TBatchIntake() = default;

void TBatchIntake::Grow(TClassTable& t, size_t entries) {
  // Tables stay at most half full, so a probe ends soon and always ends.
  size_t capacity = 64;
  while (capacity < entries * 2) capacity <<= 1;
  if (capacity <= t.Slots.size()) return;
  std::vector<TSlot> old;
  old.swap(t.Slots);
  t.Slots.assign(capacity, TSlot{0, kEmptyRef});
  const size_t mask = capacity - 1;
  for (const TSlot& s : old) {
    if (s.Ref == kEmptyRef) continue;
    size_t i = s.Hash & mask;
    while (t.Slots[i].Ref != kEmptyRef) i = (i + 1) & mask;
    t.Slots[i] = s;
  }
}

void TBatchIntake::Commit(std::span<const TPreparedTriangle> batch,
                          std::span<const int32_t> colours) {
  accepted_.clear();
  for (size_t r = 0; r < batch.size(); ++r)
    if (batch[r].Accepted) accepted_.push_back(static_cast<uint32_t>(r));
  const size_t n = accepted_.size();
  if (n == 0) return;
  std::optional<TPhaseScope> phase(std::in_place, kPhaseWeld);
  corner_vertex_.resize(n * 3);
  first_of_.resize(n * 3);
  slot_of_.resize(n * 3);

  // 1. Weld by class; a position met for the first time in this batch stays pending. Corners
  //    are bucketed by class first (in order), so each class walks only its own corners.
  auto corner_point = [&](size_t i) -> const TVector3& {
    return batch[accepted_[i / 3]].Corner[i % 3];
  };
  auto corner_hash = [&](size_t i) { return batch[accepted_[i / 3]].Hash[i % 3]; };
  const unsigned classes = classes_;
  BucketIndicesByClass(
      n * 3, classes, [&](size_t i) { return ClassOf(corner_hash(i), classes); }, order_, begin_);
  auto weld_class = [&](size_t cls) {
    TClassTable& table = tables_[cls];
    // Every corner of the class may name a new position.
    Grow(table, table.Count + (begin_[cls + 1] - begin_[cls]));
    const size_t mask = table.Slots.size() - 1;
    for (size_t k = begin_[cls]; k < begin_[cls + 1]; ++k) {
      const uint32_t i = order_[k];
      const uint32_t h = corner_hash(i);
      const TVector3& p = corner_point(i);
      for (size_t s = h & mask;; s = (s + 1) & mask) {
        TSlot& slot = table.Slots[s];
        if (slot.Ref == kEmptyRef) {
          slot = {h, kPendingBit | i};
          ++table.Count;
          first_of_[i] = i;
          slot_of_[i] = static_cast<uint32_t>(s);
          corner_vertex_[i] = nullptr;
          break;
        }
        if (slot.Hash != h) continue;
        if (slot.Ref & kPendingBit) {
          const uint32_t first = slot.Ref & ~kPendingBit;
          if (!SamePosition(corner_point(first), p)) continue;
          first_of_[i] = first;
          corner_vertex_[i] = nullptr;
          break;
        }
        if (!SamePosition(positions_[slot.Ref], p)) continue;
        first_of_[i] = kNotNew;
        corner_vertex_[i] = vertices_[slot.Ref];
        break;
      }
    }
  };
  ParallelForDynamic(classes, weld_class);

  // 2. New vertices in the order of their first corner, at the tail of the raw list.
  TFileSet& file = g.Scene.Files[file_];
  for (size_t i = 0; i < n * 3; ++i) {
    if (first_of_[i] != i) continue;
    TVertex* v = gPools.Vertices.Alloc();
    const TVector3& p = corner_point(i);
    v->X = p.X;
    v->Y = p.Y;
    v->Z = p.Z;
    if (tail_)
      tail_->Next = v;
    else
      file.RawVertices = v;
    tail_ = v;
    corner_vertex_[i] = v;
    // The slot's pending mark becomes the vertex number.
    const uint32_t number = static_cast<uint32_t>(vertices_.size());
    tables_[ClassOf(corner_hash(i), classes)].Slots[slot_of_[i]].Ref = number;
    positions_.push_back(p);
    vertices_.push_back(v);
  }

  // 3. Every corner gets its vertex.
  ParallelFor(n * 3, [&](size_t i) {
    if (first_of_[i] != kNotNew && first_of_[i] != i)
      corner_vertex_[i] = corner_vertex_[first_of_[i]];
  });

  // 4. Facets: taken from the pool in order, filled in parallel, linked in order.
  phase.emplace(kPhaseIntake);
  std::vector<TFacet*> facets(n);
  for (size_t k = 0; k < n; ++k) facets[k] = gPools.Facets.Alloc();
  ParallelFor(n, [&](size_t k) {
    const TPreparedTriangle& t = batch[accepted_[k]];
    TFacet* f = facets[k];
    f->NormalKind = kFacetFlat;
    f->Material = colours[accepted_[k]];
    f->Normal = t.Normal;
    for (int c = 0; c < 3; ++c) f->Vertex[c] = corner_vertex_[3 * k + c];
    f->Next = k + 1 < n ? facets[k + 1] : nullptr;
  });
  if (file.RawFacets)
    file.RawFacetsTail->Next = facets[0];
  else
    file.RawFacets = facets[0];
  file.RawFacetsTail = facets[n - 1];
  g.Load.FacetsAdded = true;
  g.Scene.Data3DLoaded = true;
}

}  // namespace vx
