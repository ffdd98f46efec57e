// Memory for the large temporary arrays of loading and mesh building.
//
// A load runs a dozen passes over arrays of millions of entries, one after the other. Taken from
// malloc, each such array is mapped afresh and every one of its pages is faulted in and zeroed by
// the system again, pass after pass. Blocks from here are kept when they are given back and
// handed out again to the next array that fits, so a page is faulted in once rather than once
// per pass, and the large ones lie on huge pages where the system allows it. Kept blocks count in
// the program's memory like blocks in use: a block that has to be mapped anew first returns kept
// blocks of as many bytes, and TrimScratch() returns them all where a run of passes ends (a
// load's passes run on in the memory its reader gave back).
//
// TScratchVector<T> is a std::vector whose large allocations come from here. Safe from several
// threads.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vx {

// A block of at least `bytes` (aligned for any type), kept or new; nullptr when the system has
// no memory left. Smaller requests than kScratchMinBytes go to malloc.
void* AcquireScratch(size_t bytes);
// Gives back a block from AcquireScratch with the size asked for it; it is kept for reuse.
void ReleaseScratch(void* block, size_t bytes);
// Returns every kept block to the system.
void TrimScratch();
// Bytes held in kept blocks (for tests).
size_t KeptScratchBytes();

constexpr size_t kScratchMinBytes = size_t{256} << 10;

// Writes one byte of every page of [block, block + bytes) on all cores, so that an array filled
// afterwards on one thread (a walk along a list) does not take each fresh page's fault there.
// The bytes may hold anything afterwards.
void TouchPages(void* block, size_t bytes);

// Long-lived blocks in whole huge pages, for the scene's node pools: `bytes` rounded up to whole
// huge pages (kHugePageBytes) and mapped on a huge-page boundary, with huge pages asked for.
// UnmapHugeBlock gives the block straight back to the system, so a freed scene does not stay in the
// program's memory as heap that the next one may not fit. nullptr when the system has no memory
// left.
constexpr size_t kHugePageBytes = size_t{2} << 20;
void* MapHugeBlock(size_t bytes);
void UnmapHugeBlock(void* block, size_t bytes);

template <class T>
struct TScratchAllocator {
  using value_type = T;
  TScratchAllocator() = default;
  template <class U>
  TScratchAllocator(const TScratchAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = AcquireScratch(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { ReleaseScratch(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TScratchAllocator<U>&) const {
    return true;
  }
};

template <class T>
using TScratchVector = std::vector<T, TScratchAllocator<T>>;

// The same memory, but growing a vector leaves the new elements uninitialised: for buffers that
// are written right after they grow, so that no page is touched before it is filled and the
// pages a buffer never fills are never touched at all.
template <class T>
struct TFillLaterAllocator : TScratchAllocator<T> {
  TFillLaterAllocator() = default;
  template <class U>
  TFillLaterAllocator(const TFillLaterAllocator<U>&) {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using TFillLaterVector = std::vector<T, TFillLaterAllocator<T>>;

}  // namespace vx
