#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vx {

namespace {

thread_local bool inside_loop = false;

class TWorkerPool {
 public:
  explicit TWorkerPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  }
  ~TWorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }
  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  void Run(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = &body;
      count_ = count;
      grain_ = std::max<size_t>(1, grain);
      next_.store(0);
      busy_ = static_cast<int>(workers_.size());
      ++generation_;
    }
    wake_.notify_all();
    Work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    body_ = nullptr;
  }

 private:
  void Work() {
    inside_loop = true;
    for (;;) {
      const size_t begin = next_.fetch_add(grain_);
      if (begin >= count_) break;
      (*body_)(begin, std::min(count_, begin + grain_));
    }
    inside_loop = false;
  }

  void WorkerLoop() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
      }
      Work();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--busy_ == 0) done_.notify_one();
      }
    }
  }

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t, size_t)>* body_ = nullptr;
  size_t count_ = 0, grain_ = 1;
  std::atomic<size_t> next_{0};
  int busy_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

// The processors this process may run on (taskset, cgroups), not all the machine has: more
// threads than that only take turns.
int DefaultThreads() {
  unsigned cpus = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return static_cast<int>(std::clamp(cpus, 1u, 16u));
}

std::mutex pool_mutex;
std::unique_ptr<TWorkerPool> pool;
int wanted_threads = 0;

TWorkerPool& Pool() {
  std::lock_guard<std::mutex> lock(pool_mutex);
  if (!pool)
    pool = std::make_unique<TWorkerPool>(wanted_threads > 0 ? wanted_threads : DefaultThreads());
  return *pool;
}

}  // namespace

int ParallelWorkers() {
  if (inside_loop) return 1;
  return Pool().Threads();
}

void SetParallelWorkers(int workers) {
  std::lock_guard<std::mutex> lock(pool_mutex);
  wanted_threads = std::max(0, workers);
  pool.reset();
}

void RunParallel(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
  if (inside_loop || count == 0) {
    if (count) body(0, count);
    return;
  }
  Pool().Run(count, grain, body);
}

}  // namespace vx
