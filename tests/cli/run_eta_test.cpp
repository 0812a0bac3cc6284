#include "cli/run_eta.h"

#include <gtest/gtest.h>

namespace vqx::cli {
namespace {

// Two directions of a warm-up and 2 scored passes of 1 s: 6 passes, 6 s.
TEST(RunEta, CountsDownThePassesLeft) {
  RunEta eta(2, 2, 1000);
  EXPECT_EQ(eta.RemainingMs(5), 6000u);
  EXPECT_EQ(eta.Fraction(5), 0.0);
  eta.PassBegins(0, 0, 100);
  EXPECT_EQ(eta.RemainingMs(100), 6000u);
  EXPECT_EQ(eta.RemainingMs(400), 5700u);
  EXPECT_DOUBLE_EQ(eta.Fraction(600), 0.5 / 6);
  // Past its length a pass is counted as ending now.
  EXPECT_EQ(eta.RemainingMs(1100), 5000u);
  EXPECT_EQ(eta.RemainingMs(1300), 5000u);
  EXPECT_DOUBLE_EQ(eta.Fraction(1300), 1.0 / 6);
}

TEST(RunEta, PassesThatTookLongerStretchTheRest) {
  RunEta eta(2, 2, 1000);
  eta.PassBegins(0, 0, 0);
  eta.PassBegins(0, 1, 1500);  // the warm-up took 1.5 s (a slow close)
  EXPECT_EQ(eta.RemainingMs(1500), 5 * 1500u);
  eta.PassBegins(0, 2, 3000);
  eta.PassBegins(1, 0, 4500);  // the second direction's warm-up: the fourth pass
  EXPECT_EQ(eta.RemainingMs(4500), 3 * 1500u);
  EXPECT_DOUBLE_EQ(eta.Fraction(5250), 3.5 / 6);
}

TEST(RunEta, QuickerPassesNeverShortenThePassLength) {
  RunEta eta(8, 1, 2000);
  eta.PassBegins(0, 0, 0);
  eta.PassBegins(0, 1, 10);  // a stop cut the warm-up short
  EXPECT_EQ(eta.RemainingMs(10), 15 * 2000u);
}

TEST(RunEta, AWrappingClockAndOutOfRangePasses) {
  RunEta eta(2, 1, 1000);
  eta.PassBegins(0, 0, 0xFFFFFF00u);
  EXPECT_EQ(eta.RemainingMs(0x00000100u), 4000u - 512u);
  eta.PassBegins(5, 9, 0x00000200u);  // past the plan: the last pass
  EXPECT_EQ(eta.RemainingMs(0x00000200u), 1000u);
  EXPECT_LE(eta.Fraction(0x00100000u), 1.0);
}

}  // namespace
}  // namespace vqx::cli
