// Data-parallel loops for the large passes of loading and mesh building, on a small pool of
// worker threads that sleep between loops (they never spin, so a busy machine loses nothing).
// Each index is handled exactly once and a loop returns when all are done; bodies only write
// what belongs to their own index, so results never depend on the number of workers. A loop
// started inside another loop's body runs on the calling thread.
//
// A body may throw: the loop then hands out no further ranges, waits for the ranges under way,
// and throws the first exception on the thread that started it; the pool stays usable. Loops
// may be started from any thread (a worker behind the progress bar too); they run one at a time,
// a second thread's loop waiting until the running one has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// Below this many items a loop runs on the calling thread.
constexpr size_t kParallelThreshold = 4096;

// Number of threads a loop may use (the caller included).
int ParallelWorkers();
// Sets the number of threads (at least 1); 0 returns to the machine's default. For tests.
void SetParallelWorkers(int workers);

// Runs body(begin, end) over consecutive ranges covering 0..count-1, `grain` indices at a time.
void RunParallel(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body);

template <class Fn>
void ParallelFor(size_t n, Fn&& fn, size_t threshold = kParallelThreshold) {
  const int workers = n < threshold ? 1 : ParallelWorkers();
  if (workers < 2) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  const size_t grain = n / (static_cast<size_t>(workers) * 8) + 1;
  RunParallel(n, grain, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) fn(i);
  });
}

// Runs fn(0) .. fn(count - 1) one index at a time as workers become free (for uneven work).
template <class Fn>
void ParallelForDynamic(size_t count, Fn&& fn) {
  if (ParallelWorkers() < 2) {
    for (size_t i = 0; i < count; ++i) fn(i);
    return;
  }
  RunParallel(count, 1, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) fn(i);
  });
}

// Spreads the indices 0..n-1 over `classes` buckets by class_of(i) (below `classes`), keeping
// index order within a bucket: emit(i, place) is called once for each index with its place in
// the bucketed order, and bucket c takes the places begin[c] .. begin[c + 1]. The indices are
// counted, then placed, chunk by chunk on all cores; `offsets` is the chunks' working memory
// (its type, as begin's, must hold n).
template <class Index, class ClassOf, class Emit>
void BucketByClass(size_t n, size_t classes, ClassOf&& class_of, Emit&& emit,
                   std::vector<Index>& begin, std::vector<Index>& offsets) {
  const size_t chunks = n < kParallelThreshold ? 1 : 64;
  auto chunk_range = [&](size_t c, size_t& lo, size_t& hi) {
    lo = n * c / chunks;
    hi = n * (c + 1) / chunks;
  };
  offsets.assign(chunks * classes, 0);
  ParallelFor(
      chunks,
      [&](size_t c) {
        size_t lo, hi;
        chunk_range(c, lo, hi);
        Index* row = &offsets[c * classes];
        for (size_t i = lo; i < hi; ++i) ++row[class_of(i)];
      },
      2);
  // Offsets bucket by bucket, chunk by chunk, so each bucket keeps index order.
  begin.assign(classes + 1, 0);
  Index at = 0;
  for (size_t k = 0; k < classes; ++k) {
    begin[k] = at;
    for (size_t c = 0; c < chunks; ++c) {
      const Index count = offsets[c * classes + k];
      offsets[c * classes + k] = at;
      at += count;
    }
  }
  begin[classes] = at;
  ParallelFor(
      chunks,
      [&](size_t c) {
        size_t lo, hi;
        chunk_range(c, lo, hi);
        Index* row = &offsets[c * classes];
        for (size_t i = lo; i < hi; ++i) emit(i, row[class_of(i)]++);
      },
      2);
}

// BucketByClass of the indices themselves: on return bucket c is order[begin[c] .. begin[c + 1]).
template <class ClassOf, class Order>
void BucketIndicesByClass(size_t n, unsigned classes, ClassOf&& class_of, Order& order,
                          std::vector<size_t>& begin) {
  order.resize(n);
  std::vector<size_t> offsets;
  BucketByClass(
      n, classes, class_of,
      [&](size_t i, size_t place) { order[place] = static_cast<uint32_t>(i); }, begin, offsets);
}

}  // namespace vx
