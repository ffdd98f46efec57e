// The first point at each position among n points, for the weld and the readers that hand over
// points already welded: what FirstVertexAtEachPosition (model/flat_mesh.h) gives, for points
// that `position_of(i)` gives as a TPointKey.
#pragma once

#include "model/exact_hash.h"
#include "model/flat_mesh.h"
#include "model/parallel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

template <class PositionOf>
TNumbers FirstAtEachPosition(size_t nv, PositionOf&& position_of) {
  // The points are split into classes by hash, and each class is entered in order into an
  // open-addressing table of its own (small enough to stay in the cache), so every class finds
  // its first points as one walk over them would.
  TNumbers hashes(nv);
  ParallelFor(nv, [&](size_t i) { hashes[i] = TPointKey::Hash(position_of(i)); });
  constexpr unsigned kClasses = 64;
  TNumbers order;
  std::vector<size_t> begin;
  BucketIndicesByClass(
      nv, kClasses, [&](size_t i) { return hashes[i] % kClasses; }, order, begin);
  TNumbers number(nv);
  ParallelForDynamic(kClasses, [&](size_t cls) {
    size_t capacity = 16;
    while (capacity < (begin[cls + 1] - begin[cls]) * 2) capacity <<= 1;
    const size_t mask = capacity - 1;
    TNumbers slots(capacity, kNoNumber);
    for (size_t k = begin[cls]; k < begin[cls + 1]; ++k) {
      const uint32_t i = order[k];
      const TPointKey v = position_of(i);
      if (std::isnan(v.X) || std::isnan(v.Y) || std::isnan(v.Z)) {
        number[i] = kNoNumber;
        continue;
      }
      for (size_t s = (hashes[i] / kClasses) & mask;; s = (s + 1) & mask) {
        const uint32_t there = slots[s];
        if (there == kNoNumber) {
          slots[s] = i;
          number[i] = i;
          break;
        }
        if (position_of(there) == v) {
          number[i] = there;
          break;
        }
      }
    }
  });
  return number;
}

}  // namespace vx
