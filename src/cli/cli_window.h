#pragma once
// The window of a headless run: the CLI's main thread owns the notification
// queue and the pass timer, and its loop runs both until the worker has ended.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "bench/bench_window.h"
#include "bench/benchmark_context.h"
#include "platform/console_signals.h"
#include "platform/event_queue.h"
#include "platform/one_shot_timer.h"

namespace vqx::cli {

class CliWindow final : public bench::BenchWindow {
 public:
  // Create it on the thread that will call Run.
  CliWindow();

  // Handlers, run on the main thread in posting order.
  std::function<void(const bench::BenchMessage&)> onMessage;
  std::function<void(const std::string&)> onFailure;  // text of a failure box
  std::function<void(const std::string&)> onNotice;   // text of a notice
  std::function<void()> onStopRequest;                // each Ctrl-C or SIGTERM

  void PostBenchMessage(bench::BenchMessage message) override;
  // One timer at a time: starting another id replaces the pending one.
  void SetTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback) override;
  void KillTimer(uint32_t timerId) override;
  // Nobody is there to press OK: the text goes to onFailure and the call returns at once.
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
  // A notice is no failure: it goes to onNotice and the run goes on.
  void ShowNotice(const std::string& text, const std::string& caption) override;

  // False when the system gave no timer or queue: no run can be timed then.
  bool Ready() const { return timer_.Valid() && queue_.WakeFd() >= 0; }
  bool Failed() const { return failed_.load(); }
  bool Done() const { return done_; }

  // Handles notifications, the timer and stop requests until WM_BENCH_DONE has
  // been handled and `context.worker` is null. `stops` may be null.
  void Run(const bench::BenchmarkContext& context, platform::StopSignals* stops);

 private:
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
  void StartTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback);
  void StopTimer(uint32_t timerId);
  void FireTimer();

  platform::EventQueue queue_;
  platform::OneShotTimer timer_;
  std::thread::id mainThread_;
  std::atomic<bool> failed_{false};
  // Main thread only.
  bool done_ = false;
  bool timerArmed_ = false;
  uint32_t timerId_ = 0;
  bench::TimerCallback timerCallback_ = nullptr;
};

}  // namespace vqx::cli
