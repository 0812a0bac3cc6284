#pragma once
// What a run tells the front end that started it. Every call comes from the
// run's worker thread; a window hands them over to its own thread.

#include <cstdint>
#include <string>
#include <system_error>

#include "bench/run_result.h"

namespace vqx::bench {

// A failure as the user is told it: the language's text, and the system's
// reason with the path it concerns on a second line when one is known.
struct RunFailure {
  std::string text;
  std::error_code cause;
  std::string causePath;
  // The cause in words: the system's own, or the language's for the two
  // reasons of the test folder (a file system not the listed one, a folder
  // replaced by someone else's).
  std::string reason;
  // The text, and "Permission denied: /mnt/x" on a second line when a cause is known.
  std::string Shown() const;
};

// A pass begins: the result it measures (its slot, SCORE_NAMES' index), its
// number (0 the warm-up) and the scored passes of its direction.
struct PassBegin {
  int slot = 0;
  int32_t pass = 0;
  int32_t passCount = 0;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The preparation or a pass begins ("Preparing...", "Sequential Read [1/5]").
  virtual void OnStatus(const std::string& status) = 0;
  // Right after the status of a pass: where the run is, for a front end that
  // shows more than the text. Optional.
  virtual void OnPassBegin(const PassBegin&) {}
  // A pass was scored, or a direction's best score kept.
  virtual void OnScore(const RunResult& result) = 0;
  // The run failed, or could not remove what it made; returns once the user
  // has been told (a window's message box is closed).
  virtual void OnFailure(const RunFailure& failure) = 0;
  // Something that is no failure (a leftover of an earlier run was removed).
  virtual void OnNotice(const std::string& text) = 0;
  // The run has cleaned up: the last call. `result` is the whole run's.
  virtual void OnDone(const RunResult& result) = 0;
};

}  // namespace vqx::bench
