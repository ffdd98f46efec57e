#include "model/background_work.h"

#include "model/hooks.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace vx {

int TWorkProgress::Percent() const {
  const int64_t done = done_.load(std::memory_order_relaxed);
  if (done <= 0) return 0;
  if (done >= total_) return 100;
  return static_cast<int>(done * 100 / total_);
}

namespace {

// Esc since the last look: the question, and the cancel request when it is answered Yes.
void AskOnEsc(TWorkProgress& progress) {
  TUiHooks& ui = Ui();
  if (progress.Cancelled() || !ui.EscPressedSinceLastQuery()) return;
  ui.SetMouseCursor(0);
  const auto asked = std::chrono::steady_clock::now();
  const int answer =
      CenteredMessageDlg(kCancelCalculationQuestion, TMsgDlgType::Confirmation, mbYes | mbNo);
  progress.AddQuestionSeconds(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
  ui.EscPressedSinceLastQuery();  // the press that answered the box does not count again
  if (answer == mrYes) {
    progress.Cancel();
  } else {
    ui.SetMouseCursor(1);
  }
}

}  // namespace

TWorkOutcome RunCancellableWork(int64_t total, const std::function<void(TWorkProgress&)>& work) {
  return RunCancellableWork(total, work, nullptr);
}

TWorkOutcome RunCancellableWork(int64_t total, const std::function<void(TWorkProgress&)>& work,
                                const std::function<void(const TWorkProgress&)>& tick) {
  TUiHooks& ui = Ui();
  ui.EscPressedSinceLastQuery();  // an Esc from before the run does not count
  TWorkProgress progress(total);
  int shown = 0;  // the progress bar's position, in steps of 5
  auto show_progress = [&] {
    const int target = progress.Percent() / 5 * 5;
    if (target != shown) {
      shown = target;
      ui.ProgressSet(shown);
    }
  };

  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::exception_ptr failure;
  auto body = [&] {
    try {
      work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  };

  std::thread worker;
  try {
    worker = std::thread(body);
  } catch (const std::system_error&) {
    AskOnEsc(progress);
    if (!progress.Cancelled()) body();
  }
  if (worker.joinable()) {
    for (;;) {
      ui.ProcessMessages();
      AskOnEsc(progress);
      show_progress();
      if (tick) tick(progress);
      std::unique_lock lock(mutex);
      if (done) break;
      changed.wait_for(lock, std::chrono::milliseconds(30), [&] { return done; });
    }
    worker.join();
  }
  ui.ProgressSet(0);
  if (failure) std::rethrow_exception(failure);
  return progress.Cancelled() ? TWorkOutcome::Cancelled : TWorkOutcome::Done;
}

}  // namespace vx
