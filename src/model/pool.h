// Block pool for the linked scene nodes (facets, vertices, edges, hash nodes).
//
// Nodes are carved from large blocks, so building a mesh of millions of facets costs a few
// allocations instead of one per node, and freeing a whole scene releases the blocks at once.
// A freed node goes to a free list and is handed out again by the next Alloc. Under
// AddressSanitizer freed nodes and unused block space are poisoned, so a stale pointer into a
// freed facet fails as loudly as it would with one heap allocation per node.
#pragma once

#include "model/parallel.h"
#include "model/scratch.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ASAN 1
#endif
#endif
#ifdef VX_ASAN
#include <sanitizer/asan_interface.h>
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#define VX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vx {

// Called for every node that goes back to its pool, before it is reused: a node kind that owns
// something outside the pool declares an overload of its own beside its record.
template <class T>
inline void ReleaseNodeExtras(T*) {}

template <class T>
class TNodePool {
  static_assert(std::is_trivially_destructible_v<T>, "pool nodes are plain records");

 public:
  // Blocks of 2 MiB and more are allocated in whole huge pages (below): such a block gets as many
  // nodes as its pages hold, so no page is left partly unused.
  explicit TNodePool(size_t nodes_per_block = 16384)
      : block_nodes_(nodes_per_block * sizeof(Slot) >= kHugePageBytes
                         ? (nodes_per_block * sizeof(Slot) + kHugePageBytes - 1) / kHugePageBytes *
                               kHugePageBytes / sizeof(Slot)
                         : nodes_per_block) {}
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;
  ~TNodePool() { Release(); }

  // A value-initialised node (all fields at their defaults).
  T* Alloc() { return ::new (TakeSlot()) T(); }

  // n value-initialised nodes into out[0 .. n), the ones n calls of Alloc would give, in that
  // order; each is constructed and handed to fill(k, node) on several threads, so fill may only
  // write the node it is given.
  template <class Fill>
  void AllocMany(size_t n, T** out, Fill&& fill) {
    size_t k = 0;
    while (k < n && free_) out[k++] = static_cast<T*>(TakeSlot());
    // The rest is carved from the blocks in order, a run of consecutive slots per block.
    struct TRun {
      Slot* First;
      size_t At, Count;
    };
    std::vector<TRun> runs;
    while (k < n) {
      if (blocks_.empty() || used_ == block_nodes_) NextBlock();
      const size_t take = std::min(n - k, block_nodes_ - used_);
      Slot* first = blocks_[current_] + used_;
      VX_UNPOISON(first, take * sizeof(Slot));
      runs.push_back({first, k, take});
      used_ += take;
      live_ += take;
      k += take;
    }
    ParallelForDynamic(runs.size(), [&](size_t r) {
      for (size_t j = 0; j < runs[r].Count; ++j)
        out[runs[r].At + j] = reinterpret_cast<T*>(runs[r].First + j);
    });
    ParallelFor(n, [&](size_t i) { fill(i, ::new (static_cast<void*>(out[i])) T()); });
  }

  // Gives a node back; nullptr is ignored. The node must come from this pool and be live.
  void Free(T* node) {
    if (!node) return;
    assert(live_ > 0 && Owns(node) && "the node comes from this pool");
    ReleaseNodeExtras(node);
    Slot* s = reinterpret_cast<Slot*>(node);
    s->next = free_;
    free_ = s;
    --live_;
    VX_POISON(s, sizeof(Slot));
  }

  // Makes room for n more nodes before they are needed and touches the new memory on several
  // threads, so that a large load does not take every page fault on the reading thread. Freed
  // nodes count as room: they are handed out first.
  void Reserve(size_t n) {
    const size_t carved = blocks_.empty() ? 0 : current_ * block_nodes_ + used_;
    size_t room = carved - live_;
    room += blocks_.empty() ? 0 : block_nodes_ - used_;
    room += (blocks_.size() - (blocks_.empty() ? 0 : current_ + 1)) * block_nodes_;
    std::vector<Slot*> fresh;
    while (room < n) {
      fresh.push_back(AllocateBlock(blocks_.size() + fresh.size()));
      room += block_nodes_;
    }
    const size_t bytes = block_nodes_ * sizeof(Slot);
    const size_t pages = (bytes + 4095) / 4096;
    ParallelFor(fresh.size() * pages, [&](size_t i) {
      char* page = reinterpret_cast<char*>(fresh[i / pages]) + (i % pages) * 4096;
      VX_UNPOISON(page, 1);
      *static_cast<volatile char*>(page) = 0;
      VX_POISON(page, 1);
    });
    blocks_.insert(blocks_.end(), fresh.begin(), fresh.end());
    if (blocks_.size() == fresh.size()) {
      current_ = 0;
      used_ = 0;
    }
  }

  // Frees every node and returns the blocks to the system.
  void Release() {
    for (Slot* b : blocks_) {
      VX_UNPOISON(b, BlockBytes());
      if (HugeBlocks())
        UnmapHugeBlock(b, BlockBytes());
      else
        std::free(b);
    }
    blocks_.clear();
    sorted_blocks_.clear();
    free_ = nullptr;
    current_ = 0;
    used_ = 0;
    live_ = 0;
  }

  // Forgets every node but keeps the blocks, poisoned again, for the nodes to come.
  void Recycle() {
    for (Slot* b : blocks_) VX_POISON(b, block_nodes_ * sizeof(Slot));
    free_ = nullptr;
    current_ = 0;
    used_ = 0;
    live_ = 0;
  }

  size_t LiveCount() const { return live_; }
  // Nodes the blocks hold, live, free and not yet handed out.
  size_t CapacityCount() const { return blocks_.size() * block_nodes_; }

  // True when `node` lies on a node boundary inside one of this pool's blocks (live or not).
  bool Owns(const T* node) const { return SlotNumber(node) != kNoSlot; }
  // The number of `node`'s slot, 0 .. CapacityCount() - 1 (block after block), or NoSlot() when
  // the node is not one of this pool's. A slot keeps its number while the pool keeps its blocks:
  // arrays indexed by it hold data beside the nodes.
  size_t SlotOf(const T* node) const { return SlotNumber(node); }
  static constexpr size_t NoSlot() { return kNoSlot; }

  // Appends to `out` the nodes of the list that starts at `head` and goes on through `link`
  // (nullptr ends it), in list order: what a walk along the list appends. A list made in one go
  // has its nodes one after the other in the blocks, block after block in the order they were
  // made; such a stretch is taken at once, its links checked on all cores instead of followed one
  // by one. Nodes of other pools are followed one by one. `out` is a vector of T*.
  template <class Out>
  void AppendList(T* head, T* T::*link, Out& out) const {
    constexpr size_t kWalked = 64;  // links followed one by one before a stretch is checked
    // The stretch checked at once doubles while the links hold, so no more than about as many
    // links are checked past the end of a run as the run has.
    size_t stretch = kWalked;
    const size_t all = CapacityCount();
    T* node = head;
    while (node) {
      // The run: the nodes in slots first .. first + run - 1, each the next of the one before.
      const size_t first = SlotNumber(node);
      size_t run = 1;
      if (first != kNoSlot) {
        const size_t room = all - first;
        while (run < room && run < kWalked && Held(first + run - 1, link)) ++run;
        if (run < kWalked) stretch = kWalked;
        while (run >= kWalked && run < room) {
          const size_t want = std::min(stretch, room - run);
          const size_t held = LinksHeld(first + run - 1, want, link);
          run += held;
          if (held < want) {
            stretch = kWalked;
            break;
          }
          stretch *= 2;
        }
      }
      const size_t from = out.size();
      out.resize(from + run);
      if (first == kNoSlot)
        out[from] = node;
      else
        ParallelFor(run, [&](size_t i) { out[from + i] = NodeAt(first + i); });
      node = out.back()->*link;
    }
  }

 private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  static constexpr size_t kNoSlot = ~size_t{0};

  // Slots are numbered block after block in the order the blocks were made (the order nodes are
  // handed out in); kNoSlot when `node` is not on a node boundary of one of the blocks.
  size_t SlotNumber(const T* node) const {
    const auto p = reinterpret_cast<uintptr_t>(node);
    auto it = std::upper_bound(sorted_blocks_.begin(), sorted_blocks_.end(), p,
                               [](uintptr_t a, const TSortedBlock& b) { return a < b.Base; });
    if (it == sorted_blocks_.begin()) return kNoSlot;
    --it;
    const uintptr_t offset = p - it->Base;
    if (offset >= BlockBytes() || offset % sizeof(Slot) != 0) return kNoSlot;
    return it->Index * block_nodes_ + offset / sizeof(Slot);
  }
  T* NodeAt(size_t slot) const {
    return reinterpret_cast<T*>(blocks_[slot / block_nodes_] + slot % block_nodes_);
  }

  // Whether the node in slot `slot` links to the one in the next slot. The node may be free or
  // never used, past the end of a run: its link is read, never followed.
#ifdef VX_ASAN
  __attribute__((no_sanitize("address")))
#endif
  bool
  Held(size_t slot, T* T::*link) const {
    return NodeAt(slot)->*link == NodeAt(slot + 1);
  }

  // How many links hold in a row from slot `from` on: slot j links to slot j + 1 for every j
  // from `from` below `from` + the count returned (at most `count`; that slot exists).
  size_t LinksHeld(size_t from, size_t count, T* T::*link) const {
    constexpr size_t kChunk = 4096;
    if (count < 4 * kChunk) {
      size_t j = 0;
      while (j < count && Held(from + j, link)) ++j;
      return j;
    }
    std::atomic<size_t> broken{count};
    ParallelForDynamic((count + kChunk - 1) / kChunk, [&](size_t c) {
      const size_t end = std::min(count, (c + 1) * kChunk);
      for (size_t j = c * kChunk; j < end && j < broken.load(std::memory_order_relaxed); ++j) {
        if (Held(from + j, link)) continue;
        size_t seen = broken.load(std::memory_order_relaxed);
        while (j < seen && !broken.compare_exchange_weak(seen, j, std::memory_order_relaxed)) {
        }
        break;
      }
    });
    return broken.load();
  }

  // The memory of the next node, not yet constructed.
  void* TakeSlot() {
    void* p;
    if (free_) {
      p = free_;
      VX_UNPOISON(p, sizeof(Slot));
      free_ = free_->next;
    } else {
      if (blocks_.empty() || used_ == block_nodes_) NextBlock();
      p = blocks_[current_] + used_++;
      VX_UNPOISON(p, sizeof(Slot));
    }
    ++live_;
    return p;
  }

  // Moves on to the next reserved block, or a new one.
  void NextBlock() {
    if (!blocks_.empty() && current_ + 1 < blocks_.size()) {
      ++current_;
    } else {
      blocks_.push_back(AllocateBlock(blocks_.size()));
      current_ = blocks_.size() - 1;
    }
    used_ = 0;
  }

  size_t BlockBytes() const { return block_nodes_ * sizeof(Slot); }
  // Blocks of a huge page and more are mapped in whole huge pages of their own (the constructor
  // sized them to fill their pages): a mesh of millions of facets then costs a few hundred page
  // faults instead of tens of thousands, and a released block goes straight back to the system.
  bool HugeBlocks() const { return BlockBytes() >= kHugePageBytes; }

  // A new block, to be blocks_[index].
  Slot* AllocateBlock(size_t index) {
    const size_t bytes = BlockBytes();
    void* b = HugeBlocks() ? MapHugeBlock(bytes) : std::malloc(bytes);
    if (!b) throw std::bad_alloc();
    const TSortedBlock entry{reinterpret_cast<uintptr_t>(b), index};
    sorted_blocks_.insert(std::upper_bound(sorted_blocks_.begin(), sorted_blocks_.end(), entry,
                                           [](const TSortedBlock& a, const TSortedBlock& c) {
                                             return a.Base < c.Base;
                                           }),
                          entry);
    VX_POISON(b, bytes);
    return static_cast<Slot*>(b);
  }

  size_t block_nodes_;
  std::vector<Slot*> blocks_;
  struct TSortedBlock {
    uintptr_t Base;
    size_t Index;  // in blocks_
  };
  std::vector<TSortedBlock> sorted_blocks_;  // the blocks in ascending order of address
  Slot* free_ = nullptr;
  size_t current_ = 0;  // block that Alloc carves from; later blocks are reserved
  size_t used_ = 0;
  size_t live_ = 0;
};

}  // namespace vx
