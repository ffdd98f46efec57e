#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vx {

namespace {

thread_local bool inside_loop = false;

// Marks the thread as running a loop's ranges for its lifetime, so that loops started from a
// body run inline; the mark goes however the ranges end.
class TLoopScope {
 public:
  TLoopScope() { inside_loop = true; }
  ~TLoopScope() { inside_loop = false; }
  TLoopScope(const TLoopScope&) = delete;
  TLoopScope& operator=(const TLoopScope&) = delete;
};

class TWorkerPool {
 public:
  explicit TWorkerPool(int threads) {
    try {
      for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
      // The system gave fewer threads than asked for: the pool works with those it has.
    }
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

  // The first exception a range threw is thrown here once every worker has left the loop.
  void Run(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
    // One outside caller at a time: the loop's fields exist once, so a loop started on another
    // thread waits here until the running one has ended.
    const std::lock_guard<std::mutex> caller(run_mutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = &body;
      count_ = count;
      grain_ = std::max<size_t>(1, grain);
      next_.store(0);
      error_ = nullptr;
      busy_ = static_cast<int>(workers_.size());
      ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr error;
    {
      const TAwaitWorkers await(*this, error);
      Work();
    }
    if (error) std::rethrow_exception(error);
  }

 private:
  // Waits for every worker to leave the loop (the body and the caller's frame stay valid until
  // then), and takes the loop's exception.
  class TAwaitWorkers {
   public:
    TAwaitWorkers(TWorkerPool& pool, std::exception_ptr& error) : pool_(pool), error_(error) {}
    ~TAwaitWorkers() {
      std::unique_lock<std::mutex> lock(pool_.mutex_);
      pool_.done_.wait(lock, [this] { return pool_.busy_ == 0; });
      pool_.body_ = nullptr;
      error_ = std::exchange(pool_.error_, nullptr);
    }
    TAwaitWorkers(const TAwaitWorkers&) = delete;
    TAwaitWorkers& operator=(const TAwaitWorkers&) = delete;

   private:
    TWorkerPool& pool_;
    std::exception_ptr& error_;
  };

  // Takes ranges until none is left. A range that throws keeps its exception (the first one
  // only) and no range is handed out after it.
  void Work() {
    const TLoopScope scope;
    for (;;) {
      const size_t begin = next_.fetch_add(grain_);
      if (begin >= count_) break;
      try {
        (*body_)(begin, std::min(count_, begin + grain_));
      } catch (...) {
        Fail(std::current_exception());
      }
    }
  }

  void Fail(std::exception_ptr error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::move(error);
    }
    next_.store(count_);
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
  std::mutex run_mutex_;  // held by the thread whose loop runs
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t, size_t)>* body_ = nullptr;
  size_t count_ = 0, grain_ = 1;
  std::atomic<size_t> next_{0};
  std::exception_ptr error_;  // the loop's first exception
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
// The pool's thread count once it is built (0 before), read without the lock.
std::atomic<int> pool_threads{0};

TWorkerPool& Pool() {
  std::lock_guard<std::mutex> lock(pool_mutex);
  if (!pool) {
    pool = std::make_unique<TWorkerPool>(wanted_threads > 0 ? wanted_threads : DefaultThreads());
    pool_threads.store(pool->Threads(), std::memory_order_relaxed);
  }
  return *pool;
}

}  // namespace

int ParallelWorkers() {
  if (inside_loop) return 1;
  const int threads = pool_threads.load(std::memory_order_relaxed);
  return threads > 0 ? threads : Pool().Threads();
}

void SetParallelWorkers(int workers) {
  std::lock_guard<std::mutex> lock(pool_mutex);
  wanted_threads = std::max(0, workers);
  pool.reset();
  pool_threads.store(0, std::memory_order_relaxed);
}

void RunParallel(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
  if (inside_loop || count == 0) {
    if (count) body(0, count);
    return;
  }
  Pool().Run(count, grain, body);
}

}  // namespace vx
