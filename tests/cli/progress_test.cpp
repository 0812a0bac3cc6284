#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vqx::cli {
namespace {

TEST(Progress, TerminalRewritesOneLineAndClearsItBeforeAFailure) {
  std::ostringstream out;
  Progress p(out, true);
  p.Show("Preparing...");
  p.Show("Sequential Read [1/3]");
  p.Line("Reading the test file failed.");
  p.Clear();  // nothing left to clear
  EXPECT_EQ(out.str(),
            "\rPreparing...\x1b[K\rSequential Read [1/3]\x1b[K\r\x1b[K"
            "Reading the test file failed.\n");
}

TEST(Progress, PipeGetsOneLinePerStatusWithoutControlCodes) {
  std::ostringstream out;
  Progress p(out, false);
  p.Show("Preparing...");
  p.Show("bad\rtext\n");
  p.Line("failed");
  p.Clear();
  EXPECT_EQ(out.str(), "Preparing...\nbad text \nfailed\n");
}

}  // namespace
}  // namespace vqx::cli
