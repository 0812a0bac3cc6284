#include "platform/clock.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#include "platform/linux/counter_clock.h"

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace vqx::platform {
namespace linux_detail {

uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

namespace {

#if defined(__x86_64__)
// The kernel keeps its own time with the time stamp counter only when the
// counter runs at one rate whatever the processor's state and in step on
// every processor; otherwise it picks another clock source.
bool KernelTimesWithTsc() {
  FILE* file = fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "re");
  if (file == nullptr) return false;
  char name[32] = {};
  const bool read = fgets(name, sizeof name, file) != nullptr;
  fclose(file);
  return read && strcmp(name, "tsc\n") == 0;
}

// A counter reading and the monotonic time it was taken at, from a pair of
// clock readings close around it: a thread descheduled in between would
// otherwise put milliseconds into the measured rate.
bool Sample(uint64_t& ns, uint64_t& ticks) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const uint64_t before = MonotonicNs();
    const uint64_t counter = __rdtsc();
    const uint64_t after = MonotonicNs();
    if (after - before <= 1000u) {
      ns = before + (after - before) / 2;
      ticks = counter;
      return true;
    }
  }
  return false;  // no quiet moment: clock_gettime stays
}
#endif

}  // namespace

CounterClock::CounterClock(bool useCounter) {
#if defined(__x86_64__)
  if (!useCounter) return;
  // The counter's rate against CLOCK_MONOTONIC over 10 ms: each end is off by
  // half its bracket, typically 30 ns and at most 500 ns, so the rate is good
  // to 1e-5 typically and 1e-4 at worst (10 us over a 100 ms request).
  uint64_t startNs = 0, startTicks = 0, endNs = 0, endTicks = 0;
  if (!Sample(startNs, startTicks)) return;
  do {
    if (!Sample(endNs, endTicks)) return;
  } while (endNs - startNs < 10000000u);
  if (endTicks <= startTicks) return;
  nsPerTick_ = static_cast<double>(endNs - startNs) / static_cast<double>(endTicks - startTicks);
  baseNs_ = endNs;
  baseTicks_ = endTicks;
  counter_ = true;
#else
  (void)useCounter;
#endif
}

uint64_t CounterClock::NowNs() const {
#if defined(__x86_64__)
  if (counter_) {
    const uint64_t ticks = __rdtsc();
    // A processor a tick behind the one that took the base reads as the base.
    const uint64_t since = ticks > baseTicks_ ? ticks - baseTicks_ : 0;
    return baseNs_ + static_cast<uint64_t>(static_cast<double>(since) * nsPerTick_);
  }
#endif
  return MonotonicNs();
}

CounterClock& ProcessCounterClock() {
#if defined(__x86_64__)
  static CounterClock clock(KernelTimesWithTsc());
#else
  static CounterClock clock(false);
#endif
  return clock;
}

}  // namespace linux_detail

namespace {

class MonotonicClock final : public Clock {
 public:
  uint32_t NowMs() override {
    // wraps at 2^32 like the callers expect
    return static_cast<uint32_t>(linux_detail::MonotonicNs() / 1000000u);
  }
  // Timing every request of a 4 KB test costs one reading of this clock per
  // request. Through the page cache such a request takes about 1.5 us, and
  // clock_gettime's 30 ns (on a virtual machine; the counter read inside it
  // is 12 ns) took 2-3 % off the score. So where the kernel keeps time with
  // the time stamp counter, this reads the counter and scales it.
  uint64_t NowNs() override { return counter_.NowNs(); }

 private:
  linux_detail::CounterClock& counter_ = linux_detail::ProcessCounterClock();
};

}  // namespace

Clock& SystemClock() {
  static MonotonicClock clock;
  return clock;
}

}  // namespace vqx::platform
