#pragma once
// What a finished headless run prints and how the process ends.

namespace vqx::cli {

struct RunEnd {
  bool stopRequested = false;  // a stop request arrived while the run existed
  bool failed = false;         // a failure text was shown (also one of the clean-up)
  bool testsFinished = false;  // every test of the run ran to its end
};

struct RunOutcome {
  bool printResults = false;
  int exitCode = 0;
};

// A run whose tests all finished reports them, even when a stop came during
// its clean-up; when the clean-up then left a path behind it still ends with
// 1. A run cut short by a stop ends with 130, one cut short by a failure with 1.
RunOutcome OutcomeOf(const RunEnd& end);

}  // namespace vqx::cli
