#pragma once
// Nanoseconds of CLOCK_MONOTONIC, read from the processor's time stamp
// counter where that is what the kernel's own clock reads (x86-64 with the
// "tsc" clock source), else from clock_gettime.

#include <cstdint>

namespace vqx::platform::linux_detail {

class CounterClock {
 public:
  // With `useCounter` (and on x86-64) the counter's rate is measured against
  // CLOCK_MONOTONIC first, which takes 10 ms.
  explicit CounterClock(bool useCounter);
  uint64_t NowNs() const;
  bool ReadsCounter() const { return counter_; }

 private:
  bool counter_ = false;
  double nsPerTick_ = 0;
  uint64_t baseNs_ = 0;
  uint64_t baseTicks_ = 0;
};

// CLOCK_MONOTONIC itself, in nanoseconds.
uint64_t MonotonicNs();

// The process's clock behind platform::SystemClock().NowNs().
CounterClock& ProcessCounterClock();

}  // namespace vqx::platform::linux_detail
