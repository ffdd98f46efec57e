// Long computations on a worker thread while the window thread keeps the window alive: it
// processes messages (which repaints the view and drops keyboard and mouse input), moves the
// progress bar in steps of 5 percent and, on Esc, asks "Cancel Calculation?". The work itself
// must not touch the scene records, which the repaint reads: it works on data of its own and the
// caller applies the result on the window thread afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace vx {

// What the work and the window thread share: the amount done of a total the caller names, and
// the user's request to stop, which the work tests at convenient points.
class TWorkProgress {
 public:
  explicit TWorkProgress(int64_t total) : total_(total > 0 ? total : 1) {}
  void Add(int64_t n) { done_.fetch_add(n, std::memory_order_relaxed); }
  void Set(int64_t n) { done_.store(n, std::memory_order_relaxed); }
  int Percent() const;
  int64_t Done() const { return done_.load(std::memory_order_relaxed); }
  int64_t Total() const { return total_; }
  bool Cancelled() const { return cancel_.load(std::memory_order_relaxed); }
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
  // Seconds the window thread waited for the answer to the cancel question, which a time
  // estimate leaves out (read and written on the window thread only).
  double QuestionSeconds() const { return question_seconds_; }
  void AddQuestionSeconds(double seconds) { question_seconds_ += seconds; }

 private:
  double question_seconds_ = 0;
  const int64_t total_;
  std::atomic<int64_t> done_{0};
  std::atomic<bool> cancel_{false};
};

enum class TWorkOutcome : uint8_t { Done, Cancelled };

// Runs work(progress) on a worker and waits for it as described above; `total` is the amount
// the work reports with Add or Set. An Esc press answered Yes cancels the run, even when the
// work has finished meanwhile (the caller then drops its result). The progress bar is put back
// to 0 at the end. An exception of the work is thrown again here, after the worker has ended.
// An Esc pressed before the run does not count. Without a free thread the work runs on this
// thread (Esc is then read once before it starts).
TWorkOutcome RunCancellableWork(int64_t total, const std::function<void(TWorkProgress&)>& work);
// The same with tick(progress) called on this thread after every look at the work (about 30
// times a second), for a readout of the time remaining.
TWorkOutcome RunCancellableWork(int64_t total, const std::function<void(TWorkProgress&)>& work,
                                const std::function<void(const TWorkProgress&)>& tick);

// The confirmation the run asks on Esc.
inline constexpr char kCancelCalculationQuestion[] = "Cancel Calculation?";

}  // namespace vx
