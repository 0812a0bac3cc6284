#include "cli/run_outcome.h"

#include <gtest/gtest.h>

namespace vqx::cli {
namespace {

TEST(RunOutcome, FinishedTestsAreReportedWhateverCameAfterThem) {
  struct Case {
    RunEnd end;
    bool print;
    int code;
  };
  const Case cases[] = {
      {{false, false, true}, true, 0},
      {{true, false, true}, true, 0},  // a stop during the clean-up takes nothing away
      {{false, true, true}, true, 1},  // the clean-up left a path behind
      {{true, false, false}, false, 130},
      {{true, true, false}, false, 130},
      {{false, true, false}, false, 1},
  };
  for (const Case& c : cases) {
    const RunOutcome outcome = OutcomeOf(c.end);
    EXPECT_EQ(outcome.printResults, c.print)
        << c.end.stopRequested << c.end.failed << c.end.testsFinished;
    EXPECT_EQ(outcome.exitCode, c.code)
        << c.end.stopRequested << c.end.failed << c.end.testsFinished;
  }
}

}  // namespace
}  // namespace vqx::cli
