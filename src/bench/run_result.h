#pragma once
// What a run measured, as values: for each of the eight results its speed,
// what the drive served of it, and what was recorded beside it (the speed of
// every 250 ms slice and, for the 4 KB tests, the completion times of the
// requests of its best pass); and the RunSpec it came from.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/drive_device.h"
#include "bench/drive_share.h"
#include "bench/latency_histogram.h"
#include "bench/run_request.h"
#include "bench/speed_timeline.h"
#include "platform/system_facts.h"

namespace vqx::bench {

inline constexpr int SCORE_COUNT = 8;

// Page element names of the eight results, by index.
inline constexpr std::array<const char*, SCORE_COUNT> SCORE_NAMES = {
    "SequentialRead",  "SequentialWrite", "RandomRead512KB",   "RandomWrite512KB",
    "RandomRead4KB",   "RandomWrite4KB",  "RandomRead4KB32QD", "RandomWrite4KB32QD"};

struct ResultDetails {
  bool ran = false;         // the direction ran to its end or its failure in this run
  int32_t bestPass = 0;     // the pass whose score was kept; 0 when none was scored
  bool hasLatency = false;  // a 4 KB result: `latency` holds its best pass's requests
  LatencySummary latency;
  std::vector<TimelineSlice> timeline;
};

// Indexed as SCORE_NAMES.
using RunDetails = std::array<ResultDetails, SCORE_COUNT>;

struct TestResult {
  // MB/s (1 MB/s = 1,000,000 bytes per second): the last scored pass's while
  // the direction runs, its best pass's once it has ended.
  double mbps = 0.0;
  DriveShare share;
  ResultDetails details;
  // The direction ran all its passes: `mbps` is its best (a stop or a failure
  // during it leaves this false).
  bool finished = false;
};

struct RunResult {
  RunSpec spec;
  // "C: 41.5% (80.2/193.2 GB)", "C: -" when the space is unknown; empty
  // before the run looked.
  std::string capacity;
  std::array<TestResult, SCORE_COUNT> results{};
  // The folder the run made its own folder in; "" when it made none.
  std::string location;
  // The devices behind the spec's location, read when the run began.
  DriveDevice device;
  platform::LocalDateTime startedAt;  // local time, when the run began
  // The backend of the queued test's transfers ("io_uring", "threads"):
  // the one its last pass really had; "" when it did not run.
  std::string queuedBackend;
  // Every test of the run ran to its end: a stop asked for after that, during
  // the clean-up, took nothing from its results.
  bool testsFinished = false;
};

RunDetails DetailsOf(const RunResult& result);

// What a run was asked to do and where it ran, as the Details window shows it.
struct RunSettings {
  bool ran = false;  // false before the first run
  std::string testSizeText;  // MB
  int32_t passes = 0;        // scored passes, the warm-up not counted
  uint32_t passLengthMs = 0;
  TestDataMode testData = 0;
  IoMode ioMode = IO_MODE_CACHED;
  std::string drive;     // the drive's usage as the report shows it, "C: 41.5% (80.2/193.2 GB)"
  std::string location;  // the folder the run made its own folder in; "" when it made none
  DriveDevice device;    // the devices behind the location
  platform::LocalDateTime startedAt;  // local time
};
RunSettings SettingsOf(const RunResult& result);

// Whether a result's requests are timed one by one: the 4 KB tests.
bool RecordsLatency(int slot);

}  // namespace vqx::bench
