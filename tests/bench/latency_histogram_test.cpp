// The latency histogram: percentiles within its resolution, fixed size, merging.
#include "bench/latency_histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vqx::bench {
namespace {

// The exact percentile of sorted values by the same rule (nearest rank).
uint64_t Exact(const std::vector<uint64_t>& sorted, double percent) {
  auto rank =
      static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
  if (rank < 1) rank = 1;
  return sorted[rank - 1];
}

void ExpectWithinResolution(uint64_t got, uint64_t exact) {
  // A bucket is at most 1/64 of its values wide; its middle is half that off.
  const double allowed = static_cast<double>(exact) / 128.0 + 1.0;
  EXPECT_NEAR(static_cast<double>(got), static_cast<double>(exact), allowed) << exact;
}

TEST(LatencyHistogram, BucketsCoverEveryValueWithoutGapsOrOverlap) {
  for (uint64_t v : {0ull, 1ull, 63ull, 64ull, 127ull, 128ull, 129ull, 1000ull, 4095ull, 4096ull,
                     1234567ull, (1ull << 40) + 12345, ~0ull}) {
    const int b = LatencyHistogram::BucketOf(v);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, LatencyHistogram::BUCKET_COUNT);
    const uint64_t low = LatencyHistogram::BucketLow(b);
    EXPECT_LE(low, v);
    EXPECT_LE(v - low, LatencyHistogram::BucketWidth(b) - 1) << v;
    EXPECT_LE(LatencyHistogram::BucketWidth(b) * 64, v < 128 ? 64 : v) << v;
  }
  // Neighbouring buckets touch.
  for (int b = 0; b + 1 < LatencyHistogram::BUCKET_COUNT; ++b) {
    ASSERT_EQ(LatencyHistogram::BucketLow(b) + LatencyHistogram::BucketWidth(b),
              LatencyHistogram::BucketLow(b + 1))
        << b;
  }
}

TEST(LatencyHistogram, PercentilesOfKnownInputs) {
  // 1..1000 µs in ns: p50 is 500 µs, p99 990 µs, p99.9 999 µs.
  LatencyHistogram h;
  for (uint64_t us = 1000; us >= 1; --us) h.Record(us * 1000);
  const LatencySummary s = h.Summary();
  EXPECT_EQ(s.count, 1000u);
  EXPECT_EQ(s.min, 1000u);
  EXPECT_EQ(s.max, 1000000u);
  EXPECT_DOUBLE_EQ(s.mean, 500500.0);
  ExpectWithinResolution(s.p50, 500000);
  ExpectWithinResolution(s.p90, 900000);
  ExpectWithinResolution(s.p99, 990000);
  ExpectWithinResolution(s.p999, 999000);
  EXPECT_EQ(h.Percentile(0.0), 1000u);
  EXPECT_EQ(h.Percentile(100.0), 1000000u);
}

TEST(LatencyHistogram, SpreadValuesStayWithinResolution) {
  std::mt19937_64 random(7);
  std::lognormal_distribution<double> spread(std::log(80000.0), 1.2);
  LatencyHistogram h;
  std::vector<uint64_t> values;
  for (int i = 0; i < 200000; ++i) {
    const auto v = static_cast<uint64_t>(spread(random));
    values.push_back(v);
    h.Record(v);
  }
  std::sort(values.begin(), values.end());
  for (double p : {1.0, 25.0, 50.0, 90.0, 99.0, 99.9, 99.99}) {
    ExpectWithinResolution(h.Percentile(p), Exact(values, p));
  }
}

TEST(LatencyHistogram, OneValueIsEveryPercentileAndEmptyIsZero) {
  LatencyHistogram h;
  EXPECT_EQ(h.Summary().p99, 0u);
  EXPECT_EQ(h.Summary().max, 0u);
  h.Record(123457);
  const LatencySummary s = h.Summary();
  EXPECT_EQ(s.min, 123457u);
  EXPECT_EQ(s.p50, 123457u);  // kept within min and max, not a bucket's middle
  EXPECT_EQ(s.p999, 123457u);
  EXPECT_EQ(s.max, 123457u);
}

TEST(LatencyHistogram, SizeIsFixedWhateverIsRecorded) {
  // Every 64-bit value has a bucket, so nothing ever grows: 59 octaves of 64.
  static_assert(sizeof(LatencyHistogram) < 32 * 1024);
  LatencyHistogram h;
  h.Record(~0ull);
  h.Record(0);
  EXPECT_EQ(h.Max(), ~0ull);
  EXPECT_EQ(h.Percentile(100.0), ~0ull);
  EXPECT_EQ(h.Percentile(50.0), 0u);
}

TEST(LatencyHistogram, MergeEqualsRecordingBoth) {
  LatencyHistogram a, b, both;
  for (uint64_t v = 5000; v < 50000; v += 7) {
    a.Record(v);
    both.Record(v);
  }
  for (uint64_t v = 200000; v < 900000; v += 131) {
    b.Record(v);
    both.Record(v);
  }
  LatencyHistogram empty;
  a.Merge(empty);
  a.Merge(b);
  EXPECT_EQ(a.Count(), both.Count());
  EXPECT_EQ(a.Min(), both.Min());
  EXPECT_EQ(a.Max(), both.Max());
  EXPECT_DOUBLE_EQ(a.Mean(), both.Mean());
  for (double p : {0.0, 10.0, 50.0, 90.0, 99.0, 99.9, 100.0}) {
    EXPECT_EQ(a.Percentile(p), both.Percentile(p)) << p;
  }
  // Into an empty one: min comes from the other side, not from 0.
  empty.Merge(b);
  EXPECT_EQ(empty.Min(), b.Min());
}

}  // namespace
}  // namespace vqx::bench
