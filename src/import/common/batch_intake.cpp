#include "import/common/batch_intake.h"

#include "import/common/intake.h"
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

}  // namespace

TBatchIntake::TBatchIntake(int file_index, size_t expected_vertices) : file_(file_index) {
  classes_ = ParallelWorkers() > 1 ? kClasses : 1;
  tables_.resize(classes_);
  // Each class gets its share of the expected positions, with a margin.
  for (TClassTable& t : tables_)
    Grow(t, expected_vertices / classes_ + expected_vertices / (classes_ * 4) + 32, 0);
  vertices_.reserve(expected_vertices);
  for (TVertex* v = g.Scene.Files[file_].RawVertices; v; v = v->Next) tail_ = v;
}

TBatchIntake::~TBatchIntake() = default;

void TBatchIntake::Grow(TClassTable& t, size_t entries, size_t at_most) {
  // Tables are at most two thirds full with the entries they hold, so a probe ends soon, and
  // keep an eighth free even if every corner of a batch names a new position, so it always ends.
  size_t capacity = 64;
  while (capacity * 2 < entries * 3 || capacity * 7 < at_most * 8) capacity <<= 1;
  if (capacity <= t.Slots.size()) return;
  TScratchVector<TSlot> old;
  old.swap(t.Slots);
  t.Slots.assign(capacity, TSlot{});
  const size_t mask = capacity - 1;
  for (const TSlot& s : old) {
    if (s.Ref == kEmptyRef) continue;
    size_t i = WeldHash({s.X, s.Y, s.Z}) & mask;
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

  // 1. Weld by class; a position met for the first time in this batch stays pending. The
  //    corners are copied out by class first (each class in batch order), so each worker walks
  //    its own corners in order and compares them with its table's positions alone.
  auto corner_point = [&](size_t i) -> const TVector3& {
    return batch[accepted_[i / 3]].Corner[i % 3];
  };
  auto corner_hash = [&](size_t i) { return batch[accepted_[i / 3]].Hash[i % 3]; };
  const unsigned classes = classes_;
  const size_t corners = n * 3;
  items_.resize(corners);
  BucketByClass(
      corners, classes, [&](size_t i) { return ClassOf(corner_hash(i), classes); },
      [&](size_t i, size_t place) {
        const TVector3& p = corner_point(i);
        items_[place] = {p.X, p.Y, p.Z, corner_hash(i), static_cast<uint32_t>(i)};
      },
      begin_, chunk_offset_);
  ParallelForDynamic(classes, [&](size_t cls) {
    TClassTable& table = tables_[cls];
    // Every corner of the class may name a new position.
    Grow(table, table.Count, table.Count + (begin_[cls + 1] - begin_[cls]));
    TSlot* const slots = table.Slots.data();
    const size_t mask = table.Slots.size() - 1;
    for (size_t k = begin_[cls]; k < begin_[cls + 1]; ++k) {
      const TCornerItem& c = items_[k];
      const uint32_t i = c.Corner;
      // -0 equals +0 (and hashes alike); no NaN gets this far (the intake refuses it).
      for (size_t s = c.Hash & mask;; s = (s + 1) & mask) {
        TSlot& slot = slots[s];
        if (slot.Ref == kEmptyRef) {
          slot = {c.X, c.Y, c.Z, kPendingBit | i};
          ++table.Count;
          first_of_[i] = i;
          slot_of_[i] = static_cast<uint32_t>(s);
          break;
        }
        if (!(slot.X == c.X && slot.Y == c.Y && slot.Z == c.Z)) continue;
        if (slot.Ref & kPendingBit) {
          first_of_[i] = slot.Ref & ~kPendingBit;
        } else {
          first_of_[i] = kNotNew;
          corner_vertex_[i] = vertices_[slot.Ref];
        }
        break;
      }
    }
  });

  // 2. New vertices in the order of their first corner, at the tail of the raw list.
  constexpr size_t kChunks = 64;
  std::vector<size_t> chunk_firsts(kChunks + 1, 0);
  auto first_range = [&](size_t c, size_t& lo, size_t& hi) {
    lo = corners * c / kChunks;
    hi = corners * (c + 1) / kChunks;
  };
  ParallelFor(
      kChunks,
      [&](size_t c) {
        size_t lo, hi, count = 0;
        first_range(c, lo, hi);
        for (size_t i = lo; i < hi; ++i) count += first_of_[i] == i;
        chunk_firsts[c + 1] = count;
      },
      2);
  for (size_t c = 0; c < kChunks; ++c) chunk_firsts[c + 1] += chunk_firsts[c];
  const size_t fresh = chunk_firsts[kChunks];
  firsts_.resize(fresh);
  ParallelFor(
      kChunks,
      [&](size_t c) {
        size_t lo, hi;
        first_range(c, lo, hi);
        size_t at = chunk_firsts[c];
        for (size_t i = lo; i < hi; ++i)
          if (first_of_[i] == i) firsts_[at++] = static_cast<uint32_t>(i);
      },
      2);
  TFileSet& file = g.Scene.Files[file_];
  const size_t base = vertices_.size();
  vertices_.resize(base + fresh);
  TVertex** made = vertices_.data() + base;
  gPools.Vertices.AllocMany(fresh, made, [&](size_t k, TVertex* v) {
    const TVector3& p = corner_point(firsts_[k]);
    v->X = p.X;
    v->Y = p.Y;
    v->Z = p.Z;
    v->Next = k + 1 < fresh ? made[k + 1] : nullptr;
    const uint32_t i = firsts_[k];
    // The slot's pending mark becomes the vertex number.
    tables_[ClassOf(corner_hash(i), classes)].Slots[slot_of_[i]].Ref =
        static_cast<uint32_t>(base + k);
    corner_vertex_[i] = v;
  });
  if (fresh > 0) {
    if (tail_)
      tail_->Next = made[0];
    else
      file.RawVertices = made[0];
    tail_ = made[fresh - 1];
  }

  // 3. Every corner gets its vertex.
  ParallelFor(n * 3, [&](size_t i) {
    if (first_of_[i] != kNotNew && first_of_[i] != i)
      corner_vertex_[i] = corner_vertex_[first_of_[i]];
  });

  // 4. Facets: taken from the pool in order, filled in parallel, linked in order.
  phase.emplace(kPhaseIntake);
  facets_.resize(n);
  TFacet** facets = facets_.data();
  gPools.Facets.AllocMany(n, facets, [&](size_t k, TFacet* f) {
    const TPreparedTriangle& t = batch[accepted_[k]];
    f->NormalKind = kFacetFlat;
    f->Material = colours[accepted_[k]];
    f->Normal = t.Normal;
    for (int c = 0; c < 3; ++c) f->Vertex[c] = corner_vertex_[3 * k + c];
    f->Next = k + 1 < n ? facets[k + 1] : nullptr;
  });
  AppendRawFacets(file, facets[0], facets[n - 1]);
}

}  // namespace vx
