// The worker pool's loops: every index once for any count and number of workers, loops inside
// loops, and bodies that throw on the calling thread or on a worker.
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vx {
namespace {

class Parallel : public ::testing::Test {
 protected:
  static constexpr int kThreads = 4;
  void SetUp() override { SetParallelWorkers(kThreads); }
  void TearDown() override { SetParallelWorkers(0); }
};

// How often each index was visited.
class TVisits {
 public:
  explicit TVisits(size_t n) : count_(new std::atomic<int>[n]), n_(n) {
    for (size_t i = 0; i < n; ++i) count_[i] = 0;
  }
  void Visit(size_t i) { count_[i].fetch_add(1); }
  // The indices not visited exactly once.
  std::vector<size_t> Wrong() const {
    std::vector<size_t> wrong;
    for (size_t i = 0; i < n_; ++i)
      if (count_[i].load() != 1) wrong.push_back(i);
    return wrong;
  }

 private:
  std::unique_ptr<std::atomic<int>[]> count_;
  size_t n_;
};

// The ranges a loop was given, and the threads that ran them.
struct TRanges {
  std::mutex Mutex;
  std::vector<std::pair<size_t, size_t>> Ranges;
  std::set<std::thread::id> Threads;
  void Add(size_t begin, size_t end) {
    std::lock_guard<std::mutex> lock(Mutex);
    Ranges.emplace_back(begin, end);
    Threads.insert(std::this_thread::get_id());
  }
};

TEST_F(Parallel, EveryIndexIsVisitedOnceWhateverTheCountAndWorkers) {
  struct Row {
    size_t count;
    int workers;
  } rows[] = {{0, 4},    {1, 4},    {3, 8},     {7, 16},    {15, 16},    {4095, 4},
              {4096, 4}, {4097, 2}, {10000, 1}, {10000, 8}, {100003, 16}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.count << " items, " << row.workers << " threads");
    SetParallelWorkers(row.workers);
    EXPECT_EQ(ParallelWorkers(), row.workers);
    for (size_t grain : {size_t{0}, size_t{1}, size_t{5}, size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << "grain " << grain);
      TVisits visits(row.count);
      TRanges ranges;
      RunParallel(row.count, grain, [&](size_t begin, size_t end) {
        ranges.Add(begin, end);
        for (size_t i = begin; i < end; ++i) visits.Visit(i);
      });
      EXPECT_EQ(visits.Wrong(), std::vector<size_t>{});
      if (row.count == 0) {
        EXPECT_TRUE(ranges.Ranges.empty());
      }
      for (const auto& [begin, end] : ranges.Ranges) {
        EXPECT_LT(begin, end);
        EXPECT_LE(end, row.count);
      }
    }
    // A threshold of 1 sends even the smallest counts to the pool.
    for (size_t threshold : {size_t{1}, kParallelThreshold}) {
      TVisits visits(row.count);
      ParallelFor(
          row.count, [&](size_t i) { visits.Visit(i); }, threshold);
      EXPECT_EQ(visits.Wrong(), std::vector<size_t>{}) << "threshold " << threshold;
    }
    TVisits dynamic(row.count);
    ParallelForDynamic(row.count, [&](size_t i) { dynamic.Visit(i); });
    EXPECT_EQ(dynamic.Wrong(), std::vector<size_t>{});
  }
}

// A loop inside a loop's body runs on the thread of that body, and sees one worker.
TEST_F(Parallel, LoopsInsideALoopRunOnTheThreadOfTheirBody) {
  constexpr size_t kOuter = 16, kInner = 5000;
  TVisits visits(kOuter * kInner);
  std::atomic<int> elsewhere{0}, workers_seen{0};
  ParallelForDynamic(kOuter, [&](size_t o) {
    const std::thread::id here = std::this_thread::get_id();
    workers_seen.fetch_add(ParallelWorkers());
    ParallelFor(kInner, [&](size_t i) {
      if (std::this_thread::get_id() != here) elsewhere.fetch_add(1);
      visits.Visit(o * kInner + i);
    });
    RunParallel(kInner, 1, [&](size_t begin, size_t end) {
      if (std::this_thread::get_id() != here || begin != 0 || end != kInner) elsewhere.fetch_add(1);
    });
  });
  EXPECT_EQ(visits.Wrong(), std::vector<size_t>{});
  EXPECT_EQ(elsewhere.load(), 0);
  EXPECT_EQ(workers_seen.load(), static_cast<int>(kOuter));
  EXPECT_EQ(ParallelWorkers(), kThreads);
}

// Runs a loop whose first ranges on the calling thread and on a worker each wait until the other
// side has started one, so both take part; `on_range(caller)` runs after that wait.
template <class OnRange>
void LoopOnCallerAndWorker(size_t count, TRanges& ranges, OnRange&& on_range) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> caller_in{false}, worker_in{false};
  RunParallel(count, 1, [&](size_t begin, size_t end) {
    ranges.Add(begin, end);
    const bool on_caller = std::this_thread::get_id() == caller;
    if (end - begin < count) {  // handed out by the pool
      (on_caller ? caller_in : worker_in).store(true);
      while (!(on_caller ? worker_in : caller_in).load()) std::this_thread::yield();
    }
    on_range(on_caller);
  });
}

TEST_F(Parallel, AThrowingBodyEndsTheLoopOnTheCallerAndThePoolGoesOn) {
  struct Row {
    const char* name;
    bool throw_on_caller;
    bool out_of_memory;
  } rows[] = {{"runtime error on the calling thread", true, false},
              {"runtime error on a worker", false, false},
              {"out of memory on the calling thread", true, true},
              {"out of memory on a worker", false, true}};
  // Without the stop, every range runs.
  constexpr size_t kRanges = size_t{1} << 22;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(ParallelWorkers(), kThreads);
    std::atomic<bool> thrown{false};
    std::atomic<size_t> ran{0};
    TRanges ranges;
    auto throwing_loop = [&] {
      LoopOnCallerAndWorker(kRanges, ranges, [&](bool on_caller) {
        ran.fetch_add(1);
        if (on_caller == row.throw_on_caller && !thrown.exchange(true)) {
          if (row.out_of_memory) throw std::bad_alloc();
          throw std::runtime_error(row.name);
        }
      });
    };
    if (row.out_of_memory) {
      EXPECT_THROW(throwing_loop(), std::bad_alloc);
    } else {
      try {
        throwing_loop();
        ADD_FAILURE() << "the loop did not throw";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), row.name);
      }
    }
    EXPECT_TRUE(thrown.load());
    EXPECT_GE(ranges.Threads.size(), 2u);
    EXPECT_LT(ran.load(), kRanges / 2) << "ranges were handed out after the throw";

    // The pool is whole again: its loops go to the workers and visit every index once.
    EXPECT_EQ(ParallelWorkers(), kThreads);
    TRanges after;
    TVisits visits(64);
    LoopOnCallerAndWorker(64, after, [](bool) {});
    EXPECT_EQ(after.Ranges.size(), 64u);
    EXPECT_GE(after.Threads.size(), 2u);
    ParallelFor(
        64, [&](size_t i) { visits.Visit(i); }, 1);
    EXPECT_EQ(visits.Wrong(), std::vector<size_t>{});
  }
}

// Two throwing ranges: the loop throws one exception, the first one kept.
TEST_F(Parallel, OneExceptionLeavesALoopWhereSeveralRangesThrow) {
  std::atomic<int> thrown{0};
  TRanges ranges;
  try {
    LoopOnCallerAndWorker(1000, ranges, [&](bool on_caller) {
      if (thrown.fetch_add(1) < 2) throw std::runtime_error(on_caller ? "caller" : "worker");
    });
    ADD_FAILURE() << "the loop did not throw";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_TRUE(what == "caller" || what == "worker") << what;
  }
  EXPECT_GE(thrown.load(), 2);
}

// A throw in a loop inside a loop's body reaches the outer loop's caller.
TEST_F(Parallel, AThrowInsideANestedLoopReachesTheOuterCaller) {
  EXPECT_THROW(ParallelForDynamic(8,
                                  [](size_t o) {
                                    ParallelFor(
                                        100,
                                        [o](size_t i) {
                                          if (o == 5 && i == 50) throw std::out_of_range("nested");
                                        },
                                        1);
                                  }),
               std::out_of_range);
  TVisits visits(8);
  ParallelForDynamic(8, [&](size_t i) { visits.Visit(i); });
  EXPECT_EQ(visits.Wrong(), std::vector<size_t>{});
}

// The loop's fields exist once: loops started on two threads at once (the window's and a worker
// behind the progress bar) run one after the other, each visiting every index once.
TEST_F(Parallel, LoopsFromTwoThreadsRunOneAtATime) {
  (void)ParallelWorkers();  // the pool is built on this thread
  constexpr size_t kCount = 20000;
  constexpr int kLoops = 10;
  std::atomic<int> inside[2] = {0, 0};
  std::atomic<int> overlapped{0};
  std::vector<std::unique_ptr<TVisits>> visits[2];
  auto loops = [&](int k) {
    for (int round = 0; round < kLoops; ++round) {
      visits[k].push_back(std::make_unique<TVisits>(kCount));
      TVisits& v = *visits[k].back();
      RunParallel(kCount, 64, [&](size_t begin, size_t end) {
        inside[k].fetch_add(1);
        if (inside[1 - k].load() > 0) overlapped.fetch_add(1);
        for (size_t i = begin; i < end; ++i) v.Visit(i);
        inside[k].fetch_sub(1);
      });
    }
  };
  std::thread other([&] { loops(1); });
  loops(0);
  other.join();
  EXPECT_EQ(overlapped.load(), 0);
  for (const auto& side : visits)
    for (const auto& v : side) EXPECT_EQ(v->Wrong(), std::vector<size_t>{});
}

}  // namespace
}  // namespace vx
