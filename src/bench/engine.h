#pragma once
// The benchmark engine: worker entry points, test-file preparation and
// clean-up, the random source, the pass timer and the three tests.
// One run exists at a time; its state lives in this module.

#include <cstdint>
#include <optional>
#include <string>

#include "bench/benchmark_context.h"
#include "platform/async_file.h"
#include "platform/clock.h"
#include "platform/drive_table.h"
#include "platform/file_service.h"
#include "platform/io_counters.h"
#include "platform/system_facts.h"

namespace vqx::bench {

inline constexpr uint32_t PASS_TIMER_ID = 5963;
inline constexpr uint32_t DEFAULT_PASS_MS = 6000;

// The services a run uses. Defaults are the system's; tests install doubles.
struct EngineServices {
  platform::FileService* files = nullptr;
  platform::Clock* clock = nullptr;
  platform::DriveLocator* drives = nullptr;
  uint32_t passLengthMs = DEFAULT_PASS_MS;
  std::string appName = "vqx";  // caption of failure message boxes
  platform::IoCounterSource* counters = nullptr;  // what the drive served
  // Time every 4 KB request and the speed of every 250 ms (LastRunDetails).
  bool recordDetails = true;
  // The local time a run starts at (LastRunSettings); null: the system's.
  platform::LocalDateTime (*localTime)() = nullptr;
};

// Installs the services for the next runs (call while no run exists).
void SetEngineServices(const EngineServices& services);
const EngineServices& GetEngineServices();

// Worker entry points: the parameter is the BenchmarkContext; each returns 0.
unsigned BenchWorkerAll(void* context);
unsigned BenchWorkerSequential(void* context);
unsigned BenchWorkerRandom512KB(void* context);
unsigned BenchWorkerRandom4KB(void* context);
unsigned BenchWorkerRandom4KB32QD(void* context);

void PrepareTestFile(BenchmarkContext& context);
void CleanUpTestFile(BenchmarkContext& context);
void SequentialTest(BenchmarkContext& context);
void RandomTest(BenchmarkContext& context, int blockKB, std::atomic<double>& readSlot,
                std::atomic<double>& writeSlot);
void QueuedRandomTest(BenchmarkContext& context, std::atomic<double>& readSlot,
                      std::atomic<double>& writeSlot);

// Completion routine of the queued test's requests; runs on the worker thread.
void OnQueuedIoComplete(const platform::Status& result, uint32_t bytes,
                        platform::AsyncRequest* request);

// What a process that must end at once (a disk that does not answer) leaves
// behind: the run's test file once it is named, else its folder once created;
// empty when no run holds anything on the disk. Any thread.
std::string LeftBehindPath();
// The words for it, the context's msgDriveNotAnswering filled in with the
// path, or "" when LeftBehindPath is empty.
std::string LeftBehindText(const BenchmarkContext& context);
// Whether the last run's tests all ran to their end: a stop asked for after
// that, during the clean-up, took nothing from its results. Read it once the
// worker has ended.
bool LastRunFinishedItsTests();

// Next value of the program-wide xorshift128 source.
uint32_t NextRandom();
// Restarts the source at its published seeds (tests only).
void ResetRandomForTesting();

// Pass timer callback: runs on the window's thread.
void OnPassTimer(BenchWindow* window, uint32_t timerId);
// For a second stop request: besides stopping the run, ends its pass at the
// next checkpoint and starts no further one (not even the scored pass that
// follows a warm-up), so the worker goes on to its clean-up at once.
// Window's thread.
void CutRunShort(BenchmarkContext& context);
bool PassTimerActive();

// "<All 0xFF, 1Fill>", "<All 0x00, 0Fill>" or "".
std::string TestDataModeText(TestDataMode mode);

// The drive usage shown in the report: "C: 41.5% (80.2/193.2 GB)", in MB below 8 GiB total.
std::string FormatDriveCapacity(char letter, uint64_t totalBytes, uint64_t freeBytes);

// Bytes of a test size given in MB as decimal digits; nothing for 0, for an
// empty text, for anything but digits and for sizes beyond 0xFFFFFFFF MB.
std::optional<uint64_t> ParseTestSizeBytes(const std::string& text);

}  // namespace vqx::bench
