#pragma once
// The state of the one run that can exist at a time. PrepareTestFile sets it,
// the tests read it, CleanUpTestFile releases it. Touched by the worker only,
// except passTimerActive, which the window's thread clears.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/benchmark_context.h"
#include "bench/engine.h"
#include "bench/io_mode.h"
#include "platform/io_counters.h"

namespace vqx::bench::detail {

inline constexpr uint32_t SEQUENTIAL_BLOCK_SIZE = 1u << 20;  // also the size of testBuffer

struct EngineState {
  uint64_t testSizeBytes = 0;
  int32_t passCount = 0;
  uint64_t sequentialBlockCount = 0;
  uint32_t sequentialBlockSize = SEQUENTIAL_BLOCK_SIZE;
  void* testBuffer = nullptr;
  std::string testFolderPath;
  std::string testFilePath;
  // What this run created and so may remove again.
  bool folderCreated = false;
  bool fileCreated = false;
};

EngineState& State();

// 1 from the start of a pass until the pass timer fires.
extern std::atomic<int32_t> passTimerActive;

// The installed services with the system's standing in for absent members.
platform::FileService& Files();
platform::Clock& EngineClock();
platform::DriveLocator& Drives();

// Notifications to the run's window.
void PostStatus(BenchmarkContext& context, std::string status);
void PostScore(BenchmarkContext& context);

// Shows `text` in the failure message box, waits for the user, ends the run.
void Fail(BenchmarkContext& context, const std::string& text);

// Sets passTimerActive, starts the pass timer on the window and returns t0.
uint32_t StartPassTimer(BenchmarkContext& context);

// The I/O mode of this run, fixed when the worker starts.
inline constexpr uint32_t DIRECT_IO_UNIT = 4096;  // the smallest transfer of any test
void SetRunIoMode(IoMode mode);
platform::IoMode RunIoMode();
// In direct mode, fails the run with the language's refusal when the test
// folder's file system does not take direct transfers. True to go on.
bool CheckRunIoMode(BenchmarkContext& context);

platform::IoCounterSource& IoCounters();

// Ending a run: the worker's checkpoints read it.
inline bool IsRunning(const BenchmarkContext& context) {
  return context.running.load(std::memory_order_acquire) == 1;
}

}  // namespace vqx::bench::detail
