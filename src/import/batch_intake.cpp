#include "import/batch_intake.h"

#include "model/globals.h"
#include "model/load_phases.h"
#include "model/mesh_build.h"
#include "model/parallel.h"

#include <algorithm>
#include <optional>

namespace vx {

namespace {

constexpr uint32_t kNotNew = 0xffffffffu;
constexpr unsigned kClasses = 64;  // more classes than workers, so a busy core delays little

// Marks a table entry whose vertex is created at the end of the running batch: the pointer
// value stores the batch corner that first named the position.
inline TVertex* PendingMark(uint32_t corner) {
  return reinterpret_cast<TVertex*>((static_cast<uintptr_t>(corner) << 1) | 1);
}
inline bool IsPending(const TVertex* v) { return reinterpret_cast<uintptr_t>(v) & 1; }
inline uint32_t PendingCorner(const TVertex* v) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v) >> 1);
}

}  // namespace

TBatchIntake::TBatchIntake(int file_index, size_t expected_vertices) : file_(file_index) {
  classes_ = ParallelWorkers() > 1 ? kClasses : 1;
  for (unsigned c = 0; c < classes_; ++c) {
    tables_.push_back(std::make_unique<TTable>(1024));
    tables_.back()->Reserve(expected_vertices / classes_ + 16);
  }
  for (TVertex* v = g.Scene.Files[file_].RawVertices; v; v = v->Next) tail_ = v;
}

TBatchIntake::~TBatchIntake() = default;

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

  // 1. Weld by class; a position met for the first time in this batch stays pending. Corners
  //    are bucketed by class first (in order), so each class walks only its own corners.
  auto corner_point = [&](size_t i) -> const TVector3& {
    return batch[accepted_[i / 3]].Corner[i % 3];
  };
  auto corner_hash = [&](size_t i) { return batch[accepted_[i / 3]].Hash[i % 3]; };
  const unsigned classes = classes_;
  BucketIndicesByClass(
      n * 3, classes, [&](size_t i) { return (corner_hash(i) >> 20) % classes; }, order_, begin_);
  auto weld_class = [&](size_t cls) {
    TTable& table = *tables_[cls];
    for (size_t k = begin_[cls]; k < begin_[cls + 1]; ++k) {
      const uint32_t i = order_[k];
      const uint32_t h = corner_hash(i);
      const TVector3& p = corner_point(i);
      auto [slot, inserted] = table.FindOrInsertHashed({p.X, p.Y, p.Z}, h, PendingMark(i));
      if (inserted) {
        first_of_[i] = i;
        corner_vertex_[i] = nullptr;
      } else if (IsPending(*slot)) {
        first_of_[i] = PendingCorner(*slot);
        corner_vertex_[i] = nullptr;
      } else {
        first_of_[i] = kNotNew;
        corner_vertex_[i] = *slot;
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
  }

  // 3. Every corner gets its vertex; the tables forget the pending marks.
  ParallelFor(n * 3, [&](size_t i) {
    if (first_of_[i] != kNotNew && first_of_[i] != i)
      corner_vertex_[i] = corner_vertex_[first_of_[i]];
  });
  ParallelForDynamic(classes, [&](size_t cls) {
    TTable& table = *tables_[cls];
    for (size_t k = begin_[cls]; k < begin_[cls + 1]; ++k) {
      const uint32_t i = order_[k];
      if (first_of_[i] != i) continue;
      const TVector3& p = corner_point(i);
      *table.FindOrInsertHashed({p.X, p.Y, p.Z}, corner_hash(i), nullptr).first = corner_vertex_[i];
    }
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
    f->CornerNormal[0] = f->CornerNormal[1] = f->CornerNormal[2] = t.Normal;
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
