#include "history/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/history_fixture.h"

namespace vqx::history {
namespace {

using testing::SampleRun;

struct PercentCase {
  double before;
  double after;
  std::optional<double> percent;
};

TEST(Comparison, ChangeInPerCent) {
  const PercentCase cases[] = {
      {200.0, 250.0, 25.0},  {200.0, 150.0, -25.0}, {3.0, 3.0, 0.0},
      {0.5, 1.5, 200.0},     {100.0, 0.0, -100.0},  {0.0, 10.0, std::nullopt},
      {-1.0, 10.0, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), 1.0, std::nullopt},
  };
  for (const PercentCase& c : cases) {
    const std::optional<double> got = ChangePercent(c.before, c.after);
    ASSERT_EQ(got.has_value(), c.percent.has_value()) << c.before << " -> " << c.after;
    if (got) {
      EXPECT_NEAR(*got, *c.percent, 1e-9) << c.before << " -> " << c.after;
    }
  }
}

TEST(Comparison, EachResultWithBothValuesAndOnlyWhatBothRunsHave) {
  RunRecord before = SampleRun(1);  // slot s: 100 * (s + 1) + 1
  RunRecord after = SampleRun(1);
  after.results[0].mbps = 151.5;    // from 101: +50 %
  after.results[5].mbps = 601 * 0.9;  // -10 %
  after.results.erase(after.results.begin() + 7);  // stopped before the last
  before.results.erase(before.results.begin() + 2);
  const Comparison comparison = Compare(before, after);
  EXPECT_EQ(*comparison.results[0].before, 101.0);
  EXPECT_EQ(*comparison.results[0].after, 151.5);
  EXPECT_NEAR(*comparison.results[0].percent, 50.0, 1e-9);
  EXPECT_NEAR(*comparison.results[5].percent, -10.0, 1e-9);
  EXPECT_NEAR(*comparison.results[1].percent, 0.0, 1e-9);
  EXPECT_FALSE(comparison.results[2].before);
  EXPECT_EQ(*comparison.results[2].after, 301.0);
  EXPECT_FALSE(comparison.results[2].percent);
  EXPECT_FALSE(comparison.results[7].after);
  EXPECT_FALSE(comparison.results[7].percent);
  for (int slot = 0; slot < RESULT_SLOTS; ++slot) EXPECT_EQ(comparison.results[slot].slot, slot);
}

TEST(Comparison, ThePreviousComparableRunHasTheSameDriveAndSettings) {
  std::vector<RunRecord> newestFirst;
  for (int n = 9; n >= 1; --n) newestFirst.push_back(SampleRun(n));
  const auto at = [&](int n) -> RunRecord& { return newestFirst[static_cast<std::size_t>(9 - n)]; };
  at(8).drive.mountPoint = "/other";
  at(7).ioMode = "cached";
  at(6).sizeMib = 512;
  at(5).passes = 1;
  at(4).testSet = "seq";
  at(3).drive.model = "Another SSD";  // the same name, another drive behind it
  at(2).drive.model = "";             // the model was not known then
  EXPECT_EQ(PreviousComparable(newestFirst, at(9)), &at(2));
  EXPECT_EQ(PreviousComparable(newestFirst, at(2)), &at(1));
  EXPECT_EQ(PreviousComparable(newestFirst, at(1)), nullptr);
  EXPECT_EQ(PreviousComparable(newestFirst, at(8)), nullptr);
  // A run not yet in the list (just finished): the newest comparable one.
  RunRecord fresh = SampleRun(10);
  EXPECT_EQ(PreviousComparable(newestFirst, fresh), &at(9));
  EXPECT_TRUE(Comparable(at(9), at(2)));
  EXPECT_FALSE(Comparable(at(9), at(7)));
}

}  // namespace
}  // namespace vqx::history
