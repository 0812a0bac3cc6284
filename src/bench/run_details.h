#pragma once
// What a run recorded beside its scores: for every result the speed of each
// 250 ms slice of its passes and, for the 4 KB tests, the completion times of
// the requests of its best pass. The worker hands each result over when its
// direction ends; any thread reads a copy.

#include <array>
#include <cstdint>
#include <vector>

#include "bench/benchmark_context.h"
#include "bench/latency_histogram.h"
#include "bench/speed_timeline.h"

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

// Whether a score slot's requests are timed one by one: the 4 KB tests.
bool RecordsLatency(int slot);

}  // namespace vqx::bench
