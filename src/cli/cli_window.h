#pragma once
// The window of a headless run: the run's observer, whose calls the CLI's main
// thread handles from its queue, in order, until the run has ended.

#include <atomic>
#include <functional>
#include <string>

#include "bench/run_observer.h"
#include "platform/console_signals.h"
#include "platform/event_queue.h"
#include "platform/one_shot_timer.h"

namespace vqx::cli {

class CliWindow final : public bench::RunObserver {
 public:
  // Create it on the thread that will call Run.
  CliWindow() = default;

  // Handlers, run on the main thread in posting order.
  std::function<void(const std::string&)> onStatus;   // a non-empty status text
  std::function<void(const std::string&)> onFailure;  // text of a failure, its cause included
  std::function<void(const std::string&)> onNotice;   // text of a notice
  std::function<void()> onStopRequest;                // each Ctrl-C or SIGTERM
  std::function<void(const bench::PassBegin&)> onPassBegin;
  // After every wake-up: returns how many milliseconds the loop may sleep at
  // most before calling it again (-1: until something happens).
  std::function<int()> onTick;

  // Any thread (the run's worker).
  void OnStatus(const std::string& status) override;
  void OnPassBegin(const bench::PassBegin& begin) override;
  void OnScore(const bench::RunResult& result) override;
  // Nobody is there to press OK: the text goes to onFailure and the call returns at once.
  void OnFailure(const bench::RunFailure& failure) override;
  // A notice is no failure: it goes to onNotice and the run goes on.
  void OnNotice(const std::string& text) override;
  void OnDone(const bench::RunResult& result) override;

  // False when the system gave no queue: nothing of a run could be shown then.
  bool Ready() const { return queue_.WakeFd() >= 0; }
  bool Failed() const { return failed_.load(); }
  // Main thread: OnDone has been handled, and the result it brought.
  bool Done() const { return done_; }
  const bench::RunResult& Result() const { return result_; }

  // Handles notifications and stop requests until OnDone has been handled
  // and `runEnded` says the run has ended. `stops` may be null.
  void Run(const std::function<bool()>& runEnded, platform::StopSignals* stops);

 private:
  platform::EventQueue queue_;
  std::atomic<bool> failed_{false};
  // Main thread only.
  bool done_ = false;
  bench::RunResult result_;
};

}  // namespace vqx::cli
