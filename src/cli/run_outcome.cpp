#include "cli/run_outcome.h"

#include "cli/cli_options.h"

namespace vqx::cli {

RunOutcome OutcomeOf(const RunEnd& end) {
  if (end.testsFinished) return {true, end.failed ? EXIT_FAILED : EXIT_OK};
  if (end.stopRequested) return {false, EXIT_STOPPED};
  return {false, EXIT_FAILED};
}

}  // namespace vqx::cli
