// The speed timeline: 250 ms slices per pass on one time axis.
#include "bench/speed_timeline.h"

#include <gtest/gtest.h>

namespace vqx::bench {
namespace {

constexpr uint64_t MS = 1000000;

TEST(SpeedTimeline, SlicesAPassAndEndsWithItsRest) {
  SpeedTimeline t;
  const uint64_t origin = 5000 * MS;
  t.StartPass(0, origin);
  t.Add(origin + 10 * MS, 1000000);
  t.Add(origin + 249 * MS, 1000000);
  t.Add(origin + 250 * MS, 500000);  // the next slice starts here
  t.Add(origin + 900 * MS, 250000);  // leaves an empty slice before it
  t.EndPass(origin + 1100 * MS);
  const auto& s = t.Slices();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].startMs, 0u);
  EXPECT_EQ(s[0].bytes, 2000000u);
  EXPECT_DOUBLE_EQ(s[0].Mbps(), 8.0);
  EXPECT_EQ(s[1].startMs, 250u);
  EXPECT_EQ(s[1].bytes, 500000u);
  EXPECT_EQ(s[2].bytes, 0u);
  EXPECT_EQ(s[3].startMs, 750u);
  EXPECT_EQ(s[3].bytes, 250000u);
  EXPECT_EQ(s[4].startMs, 1000u);
  EXPECT_EQ(s[4].lengthMs, 100u);
  for (const auto& slice : s) EXPECT_EQ(slice.pass, 0);
}

TEST(SpeedTimeline, LaterPassesContinueTheAxisAndKeepTheirNumber) {
  SpeedTimeline t;
  t.StartPass(0, 100 * MS);
  t.Add(150 * MS, 4096);
  t.EndPass(200 * MS);
  t.Add(300 * MS, 4096);  // between passes: belongs to none
  t.StartPass(1, 400 * MS);
  t.Add(700 * MS, 8192);
  t.EndPass(900 * MS);  // exactly two slices, nothing left over
  const auto& s = t.Slices();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].pass, 0);
  EXPECT_EQ(s[0].lengthMs, 100u);
  EXPECT_EQ(s[0].bytes, 4096u);
  EXPECT_EQ(s[1].pass, 1);
  EXPECT_EQ(s[1].startMs, 300u);
  EXPECT_EQ(s[1].bytes, 0u);
  EXPECT_EQ(s[2].startMs, 550u);
  EXPECT_EQ(s[2].bytes, 8192u);
  EXPECT_EQ(s[2].lengthMs, 250u);
}

}  // namespace
}  // namespace vqx::bench
