#pragma once
// The five tests a run can be started with, in the order of the page's
// buttons: one table for the engine's entry points, the window and vqx-cli.

#include <array>
#include <cstdint>

#include "bench/engine.h"

namespace vqx::bench {

struct BenchTest {
  const char* name;     // the page's button, "All" ... "Random4KB32QD"
  const char* word;     // what vqx-cli's --test calls it
  const char* title;    // its row in vqx-cli's table; "" for All, which has all rows
  unsigned (*entry)(void*);
  int firstSlot;        // the read score's slot; the write score follows; -1: all eight
  uint32_t blockBytes;  // 0 for All
  uint32_t queueDepth;
};

inline constexpr std::array<BenchTest, 5> BENCH_TESTS = {{
    {"All", "all", "", BenchWorkerAll, -1, 0, 0},
    {"Sequential", "seq", "Sequential 1MiB", BenchWorkerSequential, 0, 1u << 20, 1},
    {"Random512KB", "512k", "Random 512KB", BenchWorkerRandom512KB, 2, 512u << 10, 1},
    {"Random4KB", "4k", "Random 4KB QD1", BenchWorkerRandom4KB, 4, 4u << 10, 1},
    {"Random4KB32QD", "4kqd32", "Random 4KB QD32", BenchWorkerRandom4KB32QD, 6, 4u << 10, 32},
}};

}  // namespace vqx::bench
