#pragma once
// Completion times of single requests in a log-linear histogram: 64 buckets
// per power of two, so every bucket is at most 1/64 (1.6 %) of its values
// wide, and a fixed array, so recording allocates nothing and never grows
// whatever the run's length.

#include <array>
#include <cstdint>

namespace vqx::bench {

// The figures shown for a direction; all in nanoseconds, 0 when nothing was recorded.
struct LatencySummary {
  uint64_t count = 0;
  uint64_t min = 0;
  uint64_t p50 = 0;
  uint64_t p90 = 0;
  uint64_t p99 = 0;
  uint64_t p999 = 0;
  uint64_t max = 0;
  double mean = 0.0;
};

class LatencyHistogram {
 public:
  static constexpr int SUB_BITS = 6;
  static constexpr uint64_t SUB_BUCKETS = 1u << SUB_BITS;
  // Values below SUB_BUCKETS are exact; each power of two above has its own 64.
  static constexpr int BUCKET_COUNT = (64 - SUB_BITS + 1) * static_cast<int>(SUB_BUCKETS);

  void Record(uint64_t ns) {
    ++counts_[static_cast<std::size_t>(BucketOf(ns))];
    if (count_ == 0 || ns < min_) min_ = ns;
    if (ns > max_) max_ = ns;
    ++count_;
    sum_ += static_cast<double>(ns);
  }
  void Merge(const LatencyHistogram& other);
  void Clear() { *this = LatencyHistogram(); }

  uint64_t Count() const { return count_; }
  uint64_t Min() const { return min_; }
  uint64_t Max() const { return max_; }
  double Mean() const { return count_ == 0 ? 0.0 : sum_ / static_cast<double>(count_); }
  // The value below or at which `percent` of the recorded values lie: the
  // middle of its bucket, kept within the smallest and largest value seen.
  uint64_t Percentile(double percent) const;
  LatencySummary Summary() const;

  static int BucketOf(uint64_t ns) {
    if (ns < SUB_BUCKETS) return static_cast<int>(ns);
    const int top = 63 - __builtin_clzll(ns);
    const int shift = top - SUB_BITS;
    return (shift + 1) * static_cast<int>(SUB_BUCKETS) +
           static_cast<int>((ns >> shift) - SUB_BUCKETS);
  }
  // The smallest value of a bucket and the bucket's width.
  static uint64_t BucketLow(int bucket);
  static uint64_t BucketWidth(int bucket);

 private:
  std::array<uint64_t, BUCKET_COUNT> counts_{};
  uint64_t count_ = 0;
  uint64_t min_ = 0;
  uint64_t max_ = 0;
  double sum_ = 0.0;
};

}  // namespace vqx::bench
