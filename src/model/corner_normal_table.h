// The side table of the facets' corner normals. Only facets that carry normals of their own at
// their corners have an entry (TFacet::CornerNormals); a flat facet, the common case of STL and
// most CAD meshes, has none, so its record stays small.
//
// An entry names its three normals; each distinct normal (equal bit for bit) is kept once, with
// the number of corners that name it, so the facets around a vertex of a smooth mesh share the
// normal they all send there. Entries and normals are numbered from 1 (0 names none); a freed
// number is handed out again. Normals never move while a corner names them: the strip streams
// point at them. Setting a corner names another normal and leaves the others' corners as they
// were, so every entry reads as if it held three normals of its own.
//
// Not thread-safe for Add, Set, Swap, Share and Free; reading live entries from several threads
// is.
#pragma once

#include "model/vector_types.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

class TCornerNormalTable {
 public:
  // A new entry holding a, b and c; returns its number.
  uint32_t Add(const TVector3& a, const TVector3& b, const TVector3& c) {
    const uint32_t entry = NewEntry();
    TEntry& e = EntryAt(entry);
    e.Normal[0] = Intern(a);
    e.Normal[1] = Intern(b);
    e.Normal[2] = Intern(c);
    ++live_;
    return entry;
  }

  // A new entry with the normals of a live entry.
  uint32_t Share(uint32_t entry) {
    const TEntry from = EntryAt(entry);
    const uint32_t copy = NewEntry();
    EntryAt(copy) = from;
    for (const uint32_t id : from.Normal) ++NormalAt(id).Corners;
    ++live_;
    return copy;
  }

  // Gives an entry back; 0 is ignored. The entry must be live.
  void Free(uint32_t entry) {
    if (entry == 0) return;
    assert(entry <= used_entries_ && live_ > 0 && "the entry is live");
    TEntry& e = EntryAt(entry);
    for (uint32_t& n : e.Normal) {
      Release(n);
      n = 0;
    }
    free_entries_.push_back(entry);
    --live_;
  }

  // Normal k (0..2) of a live entry.
  const TVector3& Get(uint32_t entry, int k) const { return NormalOf(EntryAt(entry).Normal[k]); }

  // Sets normal k of a live entry.
  void Set(uint32_t entry, int k, const TVector3& n) {
    uint32_t& slot = EntryAt(entry).Normal[k];
    const uint32_t next = Intern(n);
    Release(slot);
    slot = next;
  }

  // Exchanges normals j and k of a live entry.
  void Swap(uint32_t entry, int j, int k) {
    TEntry& e = EntryAt(entry);
    std::swap(e.Normal[j], e.Normal[k]);
  }

  // Live entries, and the distinct normals they name.
  size_t LiveCount() const { return live_; }
  size_t NormalCount() const { return normals_live_; }

  // Forgets every entry but keeps the blocks for the entries to come.
  void Recycle() {
    free_entries_.clear();
    free_normals_.clear();
    used_entries_ = used_normals_ = 0;
    live_ = normals_live_ = 0;
    std::fill(slots_.begin(), slots_.end(), 0u);
  }

  // Frees every entry and returns the memory.
  void Release() {
    entry_blocks_.clear();
    entry_blocks_.shrink_to_fit();
    normal_blocks_.clear();
    normal_blocks_.shrink_to_fit();
    std::vector<uint32_t>().swap(free_entries_);
    std::vector<uint32_t>().swap(free_normals_);
    std::vector<uint32_t>().swap(slots_);
    used_entries_ = used_normals_ = 0;
    live_ = normals_live_ = 0;
  }

 private:
  static constexpr size_t kBlock = 4096;

  struct TEntry {
    uint32_t Normal[3];
  };
  struct TNormal {
    TVector3 N;
    uint32_t Corners;  // corners that name it; 0: free
  };

  uint32_t NewEntry() {
    if (!free_entries_.empty()) {
      const uint32_t entry = free_entries_.back();
      free_entries_.pop_back();
      return entry;
    }
    if (used_entries_ == entry_blocks_.size() * kBlock)
      entry_blocks_.push_back(std::make_unique<TEntry[]>(kBlock));
    return ++used_entries_;
  }

  TEntry& EntryAt(uint32_t entry) {
    assert(entry >= 1 && entry <= used_entries_);
    return entry_blocks_[(entry - 1) / kBlock][(entry - 1) % kBlock];
  }
  const TEntry& EntryAt(uint32_t entry) const {
    assert(entry >= 1 && entry <= used_entries_);
    return entry_blocks_[(entry - 1) / kBlock][(entry - 1) % kBlock];
  }
  TNormal& NormalAt(uint32_t id) { return normal_blocks_[(id - 1) / kBlock][(id - 1) % kBlock]; }
  const TVector3& NormalOf(uint32_t id) const {
    assert(id >= 1 && id <= used_normals_);
    return normal_blocks_[(id - 1) / kBlock][(id - 1) % kBlock].N;
  }

  static std::array<uint32_t, 3> Bits(const TVector3& n) {
    std::array<uint32_t, 3> b;
    std::memcpy(b.data(), &n.X, 4);
    std::memcpy(b.data() + 1, &n.Y, 4);
    std::memcpy(b.data() + 2, &n.Z, 4);
    return b;
  }
  static size_t HashOf(const std::array<uint32_t, 3>& b) {
    uint64_t h = b[0] * 0x9E3779B97F4A7C15ull;
    h ^= (b[1] + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= (b[2] + 0x165667B19E3779F9ull) * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  bool SameBits(uint32_t id, const std::array<uint32_t, 3>& b) const {
    return Bits(NormalOf(id)) == b;
  }

  // The number of the normal equal to n, with one more corner naming it; a new one when there is
  // none.
  uint32_t Intern(const TVector3& n) {
    const std::array<uint32_t, 3> b = Bits(n);
    if (!slots_.empty()) {
      const size_t mask = slots_.size() - 1;
      for (size_t s = HashOf(b) & mask; slots_[s] != 0; s = (s + 1) & mask) {
        if (SameBits(slots_[s], b)) {
          ++NormalAt(slots_[s]).Corners;
          return slots_[s];
        }
      }
    }
    uint32_t id;
    if (!free_normals_.empty()) {
      id = free_normals_.back();
      free_normals_.pop_back();
    } else {
      if (used_normals_ == normal_blocks_.size() * kBlock)
        normal_blocks_.push_back(std::make_unique<TNormal[]>(kBlock));
      id = ++used_normals_;
    }
    NormalAt(id) = {n, 1};
    ++normals_live_;
    if (2 * normals_live_ > slots_.size()) Rehash(std::max<size_t>(1024, slots_.size() * 2));
    Place(id);
    return id;
  }

  // One corner less names normal `id`; a normal no corner names is given back.
  void Release(uint32_t id) {
    if (id == 0) return;
    TNormal& normal = NormalAt(id);
    if (--normal.Corners > 0) return;
    // Out of the hash, closing the gap behind it (linear probing).
    const size_t mask = slots_.size() - 1;
    size_t s = HashOf(Bits(normal.N)) & mask;
    while (slots_[s] != id) s = (s + 1) & mask;
    for (size_t next = (s + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
      const size_t home = HashOf(Bits(NormalOf(slots_[next]))) & mask;
      // The entry at `next` may fill the gap when its home does not lie in (s, next].
      const bool between = s <= next ? (home > s && home <= next) : (home > s || home <= next);
      if (!between) {
        slots_[s] = slots_[next];
        s = next;
      }
    }
    slots_[s] = 0;
    free_normals_.push_back(id);
    --normals_live_;
  }

  void Place(uint32_t id) {
    const size_t mask = slots_.size() - 1;
    size_t s = HashOf(Bits(NormalOf(id))) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = id;
  }

  void Rehash(size_t capacity) {
    std::vector<uint32_t> old;
    old.swap(slots_);
    slots_.assign(capacity, 0);
    for (const uint32_t id : old)
      if (id != 0) Place(id);
  }

  std::vector<std::unique_ptr<TEntry[]>> entry_blocks_;
  std::vector<std::unique_ptr<TNormal[]>> normal_blocks_;
  std::vector<uint32_t> free_entries_, free_normals_;
  std::vector<uint32_t> slots_;  // normal numbers by hash of their bits; 0: empty
  uint32_t used_entries_ = 0;    // numbers handed out from the blocks so far, freed ones included
  uint32_t used_normals_ = 0;
  size_t live_ = 0;
  size_t normals_live_ = 0;
};

}  // namespace vx
