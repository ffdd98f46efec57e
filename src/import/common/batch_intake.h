// Bulk facet intake for readers of large binary files. It gives exactly what AddTriangle gives
// for the same facets in the same order (the same vertices in the same creation order, the same
// facets in the same list order) but welds and fills on all cores:
// - corners are welded by hash class, one worker per class, each walking the batch in order
//   through an open-addressing table of its own that holds positions and vertex numbers, so the
//   first corner of every new position is known without a shared table; the corners of each
//   class are copied out together first, so a worker reads its corners and its table in order
//   and compares positions without reaching back into the batch or the vertex records;
// - the new vertices are numbered in the order of their first corner and created in that order;
// - facet records are filled in parallel and linked in batch order.
#pragma once

#include "import/common/intake.h"
#include "model/scratch.h"
#include "model/vector_types.h"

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
  // One slot of a class table: a position and either its vertex number (creation order in this
  // intake) or, with kPendingBit, the batch corner that first named it; kEmptyRef: free.
  struct TSlot {
    float X = 0, Y = 0, Z = 0;
    uint32_t Ref = 0xffffffffu;
  };
  // A corner of the batch as its class walks it.
  struct TCornerItem {
    float X, Y, Z;
    uint32_t Hash;
    uint32_t Corner;
  };
  struct TClassTable {
    TScratchVector<TSlot> Slots;
    size_t Count = 0;
  };
  // Makes room in the table for `entries` positions held, and for `at_most` in the worst case.
  static void Grow(TClassTable& t, size_t entries, size_t at_most);

  int file_;
  unsigned classes_;
  std::vector<TClassTable> tables_;
  TScratchVector<TVertex*> vertices_;       // per vertex number: its record
  TScratchVector<TVertex*> corner_vertex_;  // per corner of the batch
  TScratchVector<uint32_t> first_of_;       // per corner: first corner at its position, or kNotNew
  TScratchVector<uint32_t> slot_of_;        // per first corner: its slot in its class table
  TScratchVector<uint32_t> firsts_;         // the first corners in order: new vertex k's corner
  TScratchVector<uint32_t> accepted_;       // batch indices of the accepted facets
  TScratchVector<TCornerItem> items_;       // corners bucketed by hash class, in batch order
  std::vector<size_t> begin_;               // start of each class in items_
  std::vector<size_t> chunk_offset_;        // per chunk and class: where its corners go
  TScratchVector<TFacet*> facets_;          // the batch's new facets
  TVertex* tail_ = nullptr;                 // last vertex of the raw list
};

}  // namespace vx
