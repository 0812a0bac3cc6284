#include "platform/linux/counter_clock.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace vqx::platform::linux_detail {
namespace {

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// How far `clock` is from CLOCK_MONOTONIC now, bracketed by two readings of
// the latter (a bracket a descheduled thread made wide is taken again).
int64_t OffsetFromMonotonic(const CounterClock& clock) {
  int64_t offset = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int64_t before = MonotonicNs();
    const int64_t reading = static_cast<int64_t>(clock.NowNs());
    const int64_t after = MonotonicNs();
    offset = reading - (before + (after - before) / 2);
    if (after - before < 20000) break;
  }
  return offset;
}

class CounterClockTest : public ::testing::TestWithParam<bool> {};

// With the counter: a wrong rate shows as an offset that grows with time, a
// wrong base as a large one. Without it: the clock is CLOCK_MONOTONIC itself.
TEST_P(CounterClockTest, KeepsToMonotonicTimeOverAPass) {
  const CounterClock clock(GetParam());
  const int64_t first = OffsetFromMonotonic(clock);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int64_t later = OffsetFromMonotonic(clock);
  EXPECT_LT(std::abs(first), 100000) << "ns off CLOCK_MONOTONIC at the start";
  EXPECT_LT(std::abs(later - first), 100000) << "ns of drift over 300 ms";
}

// A request may complete on another processor than the one it started on.
TEST_P(CounterClockTest, AgreesOnEveryProcessorAndNeverRunsBackwards) {
  const CounterClock clock(GetParam());
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  uint64_t last = 0;
  int tried = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && tried < 8; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    ++tried;
    std::thread([&] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
      const uint64_t now = clock.NowNs();
      EXPECT_GE(now, last) << "on processor " << cpu;
      last = now;
      EXPECT_LT(std::abs(OffsetFromMonotonic(clock)), 100000) << "ns off on processor " << cpu;
    }).join();
  }
}

std::string SourceName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "Counter" : "ClockGettime";
}

INSTANTIATE_TEST_SUITE_P(CounterAndFallback, CounterClockTest, ::testing::Bool(), SourceName);

TEST(CounterClock, TheSystemClockReadsTheCounterWhereTheKernelDoes) {
  FILE* file = fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
  if (file == nullptr) GTEST_SKIP() << "no clock source in /sys";
  char name[32] = {};
  const bool read = fgets(name, sizeof name, file) != nullptr;
  fclose(file);
  ASSERT_TRUE(read);
#if defined(__x86_64__)
  EXPECT_EQ(ProcessCounterClock().ReadsCounter(), std::string(name) == "tsc\n") << name;
#else
  EXPECT_FALSE(ProcessCounterClock().ReadsCounter());
#endif
  const uint64_t before = SystemClock().NowNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uint64_t elapsed = SystemClock().NowNs() - before;
  EXPECT_GE(elapsed, 19000000u);
  EXPECT_LT(elapsed, 2000000000u);
}

}  // namespace
}  // namespace vqx::platform::linux_detail
