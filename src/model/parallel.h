// Data-parallel loops for the large passes of loading and mesh building. Each index is handled
// exactly once and the loop returns when all are done; bodies must only write what belongs to
// their own index, so results never depend on the number of threads.
#pragma once

#include <cstddef>

namespace vx {

// Below this many items a loop runs on the calling thread.
constexpr size_t kParallelThreshold = 4096;

template <class Fn>
void ParallelFor(size_t n, Fn&& fn, size_t threshold = kParallelThreshold) {
  if (n < threshold) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
#pragma omp parallel for schedule(static)
  for (size_t i = 0; i < n; ++i) fn(i);
}

// Runs fn(0) .. fn(count - 1) at the same time, one call per worker.
template <class Fn>
void ParallelForEachWorker(unsigned count, Fn&& fn) {
#pragma omp parallel for schedule(static, 1) num_threads(count)
  for (unsigned i = 0; i < count; ++i) fn(i);
}

// Number of worker threads ParallelFor may use.
int ParallelWorkers();

}  // namespace vx
