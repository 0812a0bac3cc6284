#pragma once
// A BenchWindow that records every notification, timer call and message box,
// and fires the pass timer when a test says so.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_window.h"

namespace vqx::testing {

class RecordingBenchWindow final : public bench::BenchWindow {
 public:
  void PostBenchMessage(bench::BenchMessage message) override;
  void SetTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback) override;
  void KillTimer(uint32_t timerId) override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
  void ShowNotice(const std::string& text, const std::string& caption) override;

  // Runs the pending timer's callback as the window's thread would.
  // Returns false when no timer is pending.
  bool FireTimer();

  // Status texts of WM_BENCH_STATUS messages that carry one, in order.
  std::vector<std::string> StatusTexts() const;
  int Count(uint32_t messageId) const;
  // The message boxes' texts without the lines a failure adds to say why.
  std::vector<std::string> BoxFirstLines() const;

  std::vector<bench::BenchMessage> messages;
  std::vector<std::string> boxTexts;
  std::vector<std::string> boxCaptions;
  std::vector<std::string> notices;
  struct TimerStart {
    uint32_t id;
    uint32_t elapseMs;
  };
  std::vector<TimerStart> timerStarts;
  std::vector<uint32_t> timerKills;

  // Fires the timer at once whenever it is started.
  bool fireOnSet = false;
  // Called after every timer start, before fireOnSet acts.
  std::function<void(uint32_t id)> onSetTimer;
  // Called when the timer fires, before its callback runs.
  std::function<void()> onFire;
  // Called when a message box is shown.
  std::function<void(const std::string& text)> onMessageBox;
  // When set, message boxes are noted here as "box <first line of the text>".
  std::vector<std::string>* journal = nullptr;

 private:
  bench::TimerCallback pending_ = nullptr;
  uint32_t pendingId_ = 0;
};

}  // namespace vqx::testing
