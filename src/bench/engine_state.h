#pragma once
// The state of the one run that can exist at a time. PrepareTestFile sets it,
// the tests read it, CleanUpTestFile releases it. Touched by the worker only,
// except passTimerActive, which the window's thread clears.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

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
  // The drive as the drive list names it ("F: /mnt/f": its letter and the
  // folder the run works in), for messages about the drive as a whole.
  std::string driveLabel;
  std::string testFolderPath;
  std::string testFilePath;
  std::string testFileName;  // testFilePath's last component
  // The run's own folder, open from its creation to the clean-up; the test
  // file is reached only through it. Null when the run made no folder.
  std::unique_ptr<platform::TestFolder> folder;
  // The test file exists: this run created it and has not removed it yet.
  bool fileCreated = false;
  // The tests of the run all ran to their end (set before the clean-up).
  bool testsFinished = false;
  // Why the failure about to be shown happened (the system's reason and the
  // path it concerns); empty when there is nothing to add to the text.
  std::error_code cause;
  std::string causePath;
};

EngineState& State();

// 1 from the start of a pass until the pass timer fires.
extern std::atomic<int32_t> passTimerActive;
// Set by CutRunShort: no pass of this run starts any more. A worker clears it
// when it starts.
extern std::atomic<bool> runCutShort;

// The installed services with the system's standing in for absent members.
platform::FileService& Files();
platform::Clock& EngineClock();
platform::DriveLocator& Drives();

// Sets what LeftBehindPath tells ("" once the clean-up is over).
void PublishLeftBehind(std::string path);

// Notifications to the run's window.
void PostStatus(BenchmarkContext& context, std::string status);
void PostScore(BenchmarkContext& context);

// Notes why the next failure happens, for the second line of its message.
void NoteCause(const std::error_code& cause, const std::string& path);
// "Permission denied: /mnt/x": the reason of a cause and its path.
std::string CauseLine(const BenchmarkContext& context, const std::error_code& cause,
                      const std::string& path);

// Shows `text` in the failure message box, with the noted cause on a second
// line, waits for the user, ends the run.
void Fail(BenchmarkContext& context, const std::string& text);

// Opens the test file for a pass through the run's folder; on failure the
// cause is noted and nothing is returned.
std::unique_ptr<platform::File> OpenTestFile(platform::AccessHint hint);
std::unique_ptr<platform::AsyncFile> OpenTestFileAsync();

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
