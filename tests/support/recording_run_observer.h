#pragma once
// A RunObserver that records everything a run tells it, in order.

#include <functional>
#include <string>
#include <vector>

#include "bench/run_observer.h"

namespace vqx::testing {

class RecordingRunObserver final : public bench::RunObserver {
 public:
  void OnStatus(const std::string& status) override;
  void OnScore(const bench::RunResult& result) override;
  void OnFailure(const bench::RunFailure& failure) override;
  void OnNotice(const std::string& text) override;
  void OnDone(const bench::RunResult& result) override;

  // The failures' texts without the lines that say why.
  std::vector<std::string> BoxFirstLines() const;
  // Forgets what was recorded; keeps the hooks.
  void Clear();

  // "status TEXT", "score", "failure FIRST LINE", "notice TEXT", "done", in order.
  std::vector<std::string> events;
  std::vector<std::string> statuses;
  std::vector<std::string> boxTexts;  // the failures as shown, causes included
  std::vector<bench::RunFailure> failures;
  std::vector<std::string> notices;
  int scores = 0;
  int dones = 0;
  bench::RunResult last;  // of the last score or the end
  // Called on every status, before it is recorded: first `passClock` (a
  // fixture's count of passes), then `onStatus` (a test's).
  std::function<void(const std::string& status)> passClock;
  std::function<void(const std::string& status)> onStatus;
  std::function<void(const std::string& text)> onFailure;
  // When set, failures are noted here as "box <first line>" and notices as "notice <text>".
  std::vector<std::string>* journal = nullptr;
};

}  // namespace vqx::testing
