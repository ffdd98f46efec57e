#include "model/scratch.h"

#include "model/parallel.h"
#include "model/pool.h"  // VX_ASAN

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__) && !defined(VX_ASAN)
#include <sys/mman.h>
#define VX_SCRATCH_MAPS 1
#endif

namespace vx {

namespace {

struct TKeptBlock {
  void* Block;
  size_t Capacity;
};

std::mutex kept_mutex;
std::vector<TKeptBlock> kept;
std::vector<TKeptBlock> handed_out;  // mapped blocks in use, with their whole capacity
size_t kept_bytes = 0;

#ifdef VX_SCRATCH_MAPS
// Kept blocks beyond this many bytes go back to the system at once: kept memory counts in the
// program's peak like memory in use.
constexpr size_t kKeptLimit = size_t{128} << 20;

// Blocks of this size and more lie on huge pages; the rounding then costs at most an eighth.
constexpr size_t kHugeBlockBytes = size_t{16} << 20;

size_t CapacityFor(size_t bytes) {
  const size_t unit = bytes >= kHugeBlockBytes ? kHugePageBytes : size_t{4096};
  return (bytes + unit - 1) / unit * unit;
}

void Unmap(void* block, size_t capacity) { munmap(block, capacity); }
#endif

size_t WholeHugePages(size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void TouchPages(void* block, size_t bytes) {
  constexpr size_t kPage = 4096;
  if (!block || bytes == 0) return;
  char* const first = static_cast<char*>(block);
  const size_t pages = (bytes + kPage - 1) / kPage;
  ParallelFor(
      pages,
      [first, bytes](size_t i) {
        *static_cast<volatile char*>(first + std::min(i * kPage, bytes - 1)) = 0;
      },
      /*threshold=*/64);
}

void* MapHugeBlock(size_t bytes) {
  bytes = WholeHugePages(bytes);
#ifdef VX_SCRATCH_MAPS
  // Huge pages need a block that starts on a huge-page boundary: a little more is mapped and the
  // ends beyond the aligned block are given back.
  void* mapped = mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (aligned > start) munmap(mapped, aligned - start);
  if (aligned + bytes < start + bytes + kHugePageBytes)
    munmap(reinterpret_cast<void*>(aligned + bytes), start + kHugePageBytes - aligned);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
#else
  return std::aligned_alloc(kHugePageBytes, bytes);
#endif
}

void UnmapHugeBlock(void* block, size_t bytes) {
  if (!block) return;
#ifdef VX_SCRATCH_MAPS
  munmap(block, WholeHugePages(bytes));
#else
  (void)bytes;
  std::free(block);
#endif
}

void* AcquireScratch(size_t bytes) {
  if (bytes == 0) bytes = 1;
#ifdef VX_SCRATCH_MAPS
  if (bytes < kScratchMinBytes) return std::malloc(bytes);
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    size_t best = kept.size();
    for (size_t i = 0; i < kept.size(); ++i)
      if (kept[i].Capacity >= bytes &&
          (best == kept.size() || kept[i].Capacity < kept[best].Capacity))
        best = i;
    if (best < kept.size()) {
      const TKeptBlock b = kept[best];
      kept_bytes -= b.Capacity;
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(best));
      handed_out.push_back(b);
      return b.Block;
    }
  }
  // None fits: kept blocks of as many bytes go back first (the largest first), so that keeping
  // blocks for reuse does not add to the program's memory when they do not serve.
  const size_t capacity = CapacityFor(bytes);
  std::vector<TKeptBlock> gone;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    for (size_t freed = 0; freed < capacity && !kept.empty(); freed += gone.back().Capacity) {
      auto largest = std::max_element(
          kept.begin(), kept.end(),
          [](const TKeptBlock& a, const TKeptBlock& b) { return a.Capacity < b.Capacity; });
      gone.push_back(*largest);
      kept_bytes -= largest->Capacity;
      kept.erase(largest);
    }
  }
  for (const TKeptBlock& b : gone) Unmap(b.Block, b.Capacity);
  void* block;
  if (capacity >= kHugeBlockBytes) {
    block = MapHugeBlock(capacity);
    if (!block) return nullptr;
  } else {
    block = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
  }
  std::lock_guard<std::mutex> lock(kept_mutex);
  handed_out.push_back({block, capacity});
  return block;
#else
  return std::malloc(bytes);
#endif
}

void ReleaseScratch(void* block, size_t bytes) {
  if (!block) return;
#ifdef VX_SCRATCH_MAPS
  if (bytes == 0) bytes = 1;
  if (bytes < kScratchMinBytes) {
    std::free(block);
    return;
  }
  size_t capacity = 0;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    // A block may be larger than this request asked for: it keeps the capacity it was mapped with.
    for (size_t i = 0; i < handed_out.size(); ++i) {
      if (handed_out[i].Block != block) continue;
      capacity = handed_out[i].Capacity;
      handed_out[i] = handed_out.back();
      handed_out.pop_back();
      break;
    }
    if (kept_bytes + capacity <= kKeptLimit) {
      kept.push_back({block, capacity});
      kept_bytes += capacity;
      return;
    }
  }
  Unmap(block, capacity);
#else
  (void)bytes;
  std::free(block);
#endif
}

void TrimScratch() {
  std::vector<TKeptBlock> gone;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    gone.swap(kept);
    kept_bytes = 0;
  }
#ifdef VX_SCRATCH_MAPS
  for (const TKeptBlock& b : gone) Unmap(b.Block, b.Capacity);
#endif
}

size_t KeptScratchBytes() {
  std::lock_guard<std::mutex> lock(kept_mutex);
  return kept_bytes;
}

}  // namespace vx
