#pragma once
// What a run recorded beside its scores: for every result the speed of each
// 250 ms slice of its passes and, for the 4 KB tests, the completion times of
// the requests of its best pass. The worker hands each result over when its
// direction ends; any thread reads a copy.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/benchmark_context.h"
#include "bench/io_mode.h"
#include "bench/latency_histogram.h"
#include "bench/speed_timeline.h"
#include "platform/system_facts.h"

namespace vqx::bench {

struct ResultDetails {
  bool ran = false;         // the direction started in the last run
  int32_t bestPass = 0;     // the pass whose score was kept; 0 when none was scored
  bool hasLatency = false;  // a 4 KB result: `latency` holds its best pass's requests
  LatencySummary latency;
  std::vector<TimelineSlice> timeline;
};

// Indexed as SCORE_NAMES.
using RunDetails = std::array<ResultDetails, SCORE_COUNT>;

// The last run's details (all empty before the first run, cleared when a run
// starts). Any thread.
RunDetails LastRunDetails();

// What the last run was asked to do, taken when its worker started: the
// settings it ran with whatever the window shows since.
struct RunSettings {
  bool ran = false;  // false before the first run
  std::string testSizeText;  // MB, as the run was given it
  int32_t passes = 0;        // scored passes, the warm-up not counted
  uint32_t passLengthMs = 0;
  TestDataMode testData = 0;
  IoMode ioMode = IO_MODE_CACHED;
  std::string drive;     // the drive's usage as the report shows it, "C: 41.5% (80.2/193.2 GB)"
  std::string location;  // the folder the run made its own folder in; "" when it made none
  platform::LocalDateTime startedAt;  // local time
};
// Any thread.
RunSettings LastRunSettings();

// Whether a score slot's requests are timed one by one: the 4 KB tests.
bool RecordsLatency(int slot);

}  // namespace vqx::bench
