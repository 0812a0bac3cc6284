#pragma once
// The five tests a run can be started with, in the order of the page's
// buttons: one table for the engine, the window and vqx-cli.

#include <array>
#include <cstdint>

namespace vqx::bench {

class Run;

// The tests of each button, run by Run::Execute between preparation and clean-up.
void RunAllTests(Run& run);
void RunSequentialTest(Run& run);
void RunRandom512KBTest(Run& run);
void RunRandom4KBTest(Run& run);
void RunQueuedRandomTest(Run& run);

struct BenchTest {
  const char* name;     // the page's button, "All" ... "Random4KB32QD"
  const char* word;     // what vqx-cli's --test calls it
  const char* title;    // its row in vqx-cli's table; "" for All, which has all rows
  void (*tests)(Run& run);
  int firstSlot;        // the read score's slot; the write score follows; -1: all eight
  uint32_t blockBytes;  // 0 for All
  uint32_t queueDepth;
};

inline constexpr std::array<BenchTest, 5> BENCH_TESTS = {{
    {"All", "all", "", RunAllTests, -1, 0, 0},
    {"Sequential", "seq", "Sequential 1MiB", RunSequentialTest, 0, 1u << 20, 1},
    {"Random512KB", "512k", "Random 512KB", RunRandom512KBTest, 2, 512u << 10, 1},
    {"Random4KB", "4k", "Random 4KB QD1", RunRandom4KBTest, 4, 4u << 10, 1},
    {"Random4KB32QD", "4kqd32", "Random 4KB QD32", RunQueuedRandomTest, 6, 4u << 10, 32},
}};

// Whether the test BENCH_TESTS[test] measures the result `slot`.
inline bool TestCovers(std::size_t test, int slot) {
  const int first = BENCH_TESTS[test].firstSlot;
  return first < 0 || slot == first || slot == first + 1;
}

}  // namespace vqx::bench
