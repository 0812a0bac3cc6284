/*
 * Turns bucket counts back into times. Percentile converts a percentage to a rank, adds up buckets
 * until the running count reaches it, and takes that bucket's middle from BucketLow and
 * BucketWidth; Summary gathers the figures shown. BucketLow has to stay the inverse of BucketOf in
 * the header, or percentiles shift without any error.
 */
#include "bench/latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace vqx::bench {

uint64_t LatencyHistogram::BucketLow(int bucket) {
  const auto b = static_cast<uint64_t>(bucket);
  if (b < 2 * SUB_BUCKETS) return b;  // the exact values and the first octave, width 1
  const uint64_t shift = b / SUB_BUCKETS - 1;
  // Bucket 130 has shift 130 / 64 - 1 = 1 and so starts at (64 + 2) << 1 = 132; BucketOf(132)
  // gives 130 again.
  return (SUB_BUCKETS + b % SUB_BUCKETS) << shift;
}

uint64_t LatencyHistogram::BucketWidth(int bucket) {
  const auto b = static_cast<uint64_t>(bucket);
  if (b < 2 * SUB_BUCKETS) return 1;
  return uint64_t{1} << (b / SUB_BUCKETS - 1);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  if (other.count_ == 0) return;
  for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
  // An empty histogram holds min_ 0, which nobody recorded, so it must not enter the comparison.
  min_ = count_ == 0 ? other.min_ : std::min(min_, other.min_);
  max_ = std::max(max_, other.max_);
  count_ += other.count_;
  sum_ += other.sum_;
}

uint64_t LatencyHistogram::Percentile(double percent) const {
  if (count_ == 0) return 0;
  // The rank of the value asked for, counted from 1: at least the first, at
  // most the last, so 0 gives the smallest and 100 the largest.
  const double wanted = std::ceil(percent / 100.0 * static_cast<double>(count_));
  const uint64_t rank =
      std::clamp<uint64_t>(wanted < 1.0 ? 1 : static_cast<uint64_t>(wanted), 1, count_);
  if (rank == 1) return min_;
  if (rank == count_) return max_;
  uint64_t seen = 0;
  for (int b = 0; b < BUCKET_COUNT; ++b) {
    seen += counts_[static_cast<std::size_t>(b)];
    if (seen >= rank) {
      const uint64_t middle = BucketLow(b) + (BucketWidth(b) - 1) / 2;
      // The middle can lie outside what was recorded when the bucket is only partly used.
      return std::clamp(middle, min_, max_);
    }
  }
  return max_;
}

LatencySummary LatencyHistogram::Summary() const {
  LatencySummary s;
  s.count = count_;
  if (count_ == 0) return s;
  s.min = min_;
  s.p50 = Percentile(50.0);
  s.p90 = Percentile(90.0);
  s.p99 = Percentile(99.0);
  s.p999 = Percentile(99.9);
  s.max = max_;
  s.mean = Mean();
  return s;
}

}  // namespace vqx::bench
