// The side table of the facets' corner normals. Only facets that carry normals of their own at
// their corners have an entry (TFacet::CornerNormals); a flat facet, the common case of STL and
// most CAD meshes, has none, so its record stays small.
//
// Entries are numbered from 1 (0 names none) and never move while they are live: the strip
// streams point at them. A freed number is handed out again. Not thread-safe for Add and Free;
// reading live entries from several threads is.
#pragma once

#include "model/vector_types.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

struct TCornerNormals {
  TVector3 N[3];
};

class TCornerNormalTable {
 public:
  // A new entry holding a, b and c; returns its number.
  uint32_t Add(const TVector3& a, const TVector3& b, const TVector3& c) {
    uint32_t entry;
    if (!free_.empty()) {
      entry = free_.back();
      free_.pop_back();
    } else {
      if (used_ == blocks_.size() * kBlockEntries)
        blocks_.push_back(std::make_unique<TCornerNormals[]>(kBlockEntries));
      entry = ++used_;
    }
    TVector3* n = At(entry);
    n[0] = a;
    n[1] = b;
    n[2] = c;
    ++live_;
    return entry;
  }

  // Gives an entry back; 0 is ignored. The entry must be live.
  void Free(uint32_t entry) {
    if (entry == 0) return;
    assert(entry <= used_ && live_ > 0 && "the entry is live");
    free_.push_back(entry);
    --live_;
  }

  // The three normals of a live entry.
  TVector3* At(uint32_t entry) {
    assert(entry >= 1 && entry <= used_);
    return blocks_[(entry - 1) / kBlockEntries][(entry - 1) % kBlockEntries].N;
  }
  const TVector3* At(uint32_t entry) const {
    assert(entry >= 1 && entry <= used_);
    return blocks_[(entry - 1) / kBlockEntries][(entry - 1) % kBlockEntries].N;
  }

  size_t LiveCount() const { return live_; }

  // Forgets every entry but keeps the blocks for the entries to come.
  void Recycle() {
    free_.clear();
    used_ = 0;
    live_ = 0;
  }

  // Frees every entry and returns the memory.
  void Release() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    std::vector<uint32_t>().swap(free_);
    used_ = 0;
    live_ = 0;
  }

 private:
  static constexpr size_t kBlockEntries = 4096;
  std::vector<std::unique_ptr<TCornerNormals[]>> blocks_;
  std::vector<uint32_t> free_;
  uint32_t used_ = 0;  // numbers handed out from the blocks so far, freed ones included
  size_t live_ = 0;
};

}  // namespace vx
