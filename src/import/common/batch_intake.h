// Bulk facet intake for readers of large binary files. It gives exactly what AddTriangle gives
// for the same facets in the same order (the same vertices in the same creation order, the same
// facets in the same list order) but welds and fills on all cores:
// - corners are welded by hash class, one worker per class, each walking the batch in order, so
//   the first corner of every new position is known without a shared table;
// - the new vertices are then created on the reading thread in the order of their first corner;
// - facet records are filled in parallel and linked in batch order.
#pragma once

#include "import/common/intake.h"
#include "model/exact_hash.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vx {

class TBatchIntake {
 public:
  // Welds into Files[file_index]; `expected_vertices` sizes the tables.
  TBatchIntake(int file_index, size_t expected_vertices);
  ~TBatchIntake();

  // Appends the accepted facets of `batch` (kind 1, flat) with their colours to the raw list.
  void Commit(std::span<const TPreparedTriangle> batch, std::span<const int32_t> colours);

 private:
  using TTable = TExactHashTable<TPointKey, TVertex*>;
  int file_;
  unsigned classes_;
  std::vector<std::unique_ptr<TTable>> tables_;
  std::vector<TVertex*> corner_vertex_;  // per corner of the batch
  std::vector<uint32_t> first_of_;       // per corner: index of the first corner at its position
  std::vector<uint32_t> accepted_;       // batch indices of the accepted facets
  std::vector<uint32_t> order_;          // corners bucketed by hash class
  std::vector<size_t> begin_;            // start of each class in order_
  TVertex* tail_ = nullptr;              // last vertex of the raw list
};

}  // namespace vx
