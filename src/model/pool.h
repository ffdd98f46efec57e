// Block pool for the linked scene nodes (facets, vertices, edges, hash nodes).
//
// Nodes are carved from large blocks, so building a mesh of millions of facets costs a few
// allocations instead of one per node, and freeing a whole scene releases the blocks at once.
// A freed node goes to a free list and is handed out again by the next Alloc. Under
// AddressSanitizer freed nodes and unused block space are poisoned, so a stale pointer into a
// freed facet fails as loudly as it would with one heap allocation per node.
#pragma once

#include <cassert>
#include <cstddef>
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

template <class T>
class TNodePool {
  static_assert(std::is_trivially_destructible_v<T>, "pool nodes are plain records");

 public:
  explicit TNodePool(size_t nodes_per_block = 16384) : block_nodes_(nodes_per_block) {}
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;
  ~TNodePool() { Release(); }

  // A value-initialised node (all fields at their defaults).
  T* Alloc() {
    void* p;
    if (free_) {
      p = free_;
      VX_UNPOISON(p, sizeof(Slot));
      free_ = free_->next;
    } else {
      if (used_ == block_nodes_ || blocks_.empty()) NewBlock();
      p = blocks_.back() + used_++;
      VX_UNPOISON(p, sizeof(Slot));
    }
    ++live_;
    return ::new (p) T();
  }

  // Gives a node back; nullptr is ignored. The node must come from this pool.
  void Free(T* node) {
    if (!node) return;
    Slot* s = reinterpret_cast<Slot*>(node);
    s->next = free_;
    free_ = s;
    --live_;
    VX_POISON(s, sizeof(Slot));
  }

  // Frees every node and returns the blocks to the system.
  void Release() {
    for (Slot* b : blocks_) {
      VX_UNPOISON(b, block_nodes_ * sizeof(Slot));
      std::free(b);
    }
    blocks_.clear();
    free_ = nullptr;
    used_ = 0;
    live_ = 0;
  }

  size_t LiveCount() const { return live_; }

 private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  void NewBlock() {
    void* b = std::malloc(block_nodes_ * sizeof(Slot));
    if (!b) throw std::bad_alloc();
    VX_POISON(b, block_nodes_ * sizeof(Slot));
    blocks_.push_back(static_cast<Slot*>(b));
    used_ = 0;
  }

  size_t block_nodes_;
  std::vector<Slot*> blocks_;
  Slot* free_ = nullptr;
  size_t used_ = 0;
  size_t live_ = 0;
};

}  // namespace vx
