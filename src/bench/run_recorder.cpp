/*
 * Records one direction at a time and turns a RunResult into plain details and settings.
 * BeginDirection resets the record; each pass goes through BeginPass, PassClockStarted, its
 * transfers and EndPass. KeepPassAsBest must come before the next BeginPass, which clears the
 * pass's latencies.
 */
#include "bench/run_recorder.h"

#include <string>

#include "bench/bench_tests.h"

namespace vqx::bench {

// A test owns firstSlot and the slot after it; a negative firstSlot owns none.
bool RecordsLatency(int slot) {
  for (const BenchTest& test : BENCH_TESTS) {
    if (test.firstSlot >= 0 && (slot == test.firstSlot || slot == test.firstSlot + 1)) {
      return test.blockBytes == 4096;
    }
  }
  return false;
}

RunDetails DetailsOf(const RunResult& result) {
  RunDetails details;
  for (std::size_t i = 0; i < details.size(); ++i) details[i] = result.results[i].details;
  return details;
}

RunSettings SettingsOf(const RunResult& result) {
  RunSettings settings;
  settings.ran = true;
  // Whole MiB: 1048576000 bytes give "1000".
  settings.testSizeText = std::to_string(result.spec.sizeBytes >> 20);
  settings.passes = result.spec.passes;
  settings.passLengthMs = result.spec.passLengthMs;
  settings.testData = result.spec.dataMode;
  settings.ioMode = result.spec.ioMode;
  settings.drive = result.capacity;
  settings.location = result.location;
  settings.device = result.device;
  settings.startedAt = result.startedAt;
  return settings;
}

void RunRecorder::BeginDirection(int slot) {
  latency_ = RecordsLatency(slot);
  slot_ = slot;
  pass_ = 0;
  bestPass_ = 0;
  timeline_ = SpeedTimeline();
  publishedSlices_ = 0;
  liveMbps_.store(-1.0, std::memory_order_relaxed);
  passLatency_.Clear();
  bestLatency_.Clear();
}

void RunRecorder::BeginPass(int32_t pass) {
  pass_ = pass;
  passLatency_.Clear();
}

void RunRecorder::PassClockStarted() {
  if (!enabled_ || slot_ < 0) return;
  // TransferStart returns this reading for the pass's first request, which would otherwise be
  // timed from an earlier pass.
  lastNs_ = clock_.NowNs();
  timeline_.StartPass(pass_, lastNs_);
}

void RunRecorder::EndPass() {
  if (enabled_ && slot_ >= 0) timeline_.EndPass(clock_.NowNs());
  // Marks the slices as seen, so the next pass's first transfer does not publish this pass's last
  // one.
  publishedSlices_ = timeline_.Slices().size();
}

void RunRecorder::PublishLiveMbps() {
  publishedSlices_ = timeline_.Slices().size();
  liveMbps_.store(timeline_.Slices().back().Mbps(), std::memory_order_relaxed);
}

void RunRecorder::KeepPassAsBest() {
  bestPass_ = pass_;
  bestLatency_ = passLatency_;
}

ResultDetails RunRecorder::EndDirection() {
  ResultDetails result;
  result.ran = true;
  result.bestPass = bestPass_;
  // Stays true for a 4 KB slot with no scored pass; bestPass 0 then tells that the summary is of
  // an empty histogram.
  result.hasLatency = enabled_ && latency_;
  if (result.hasLatency) result.latency = bestLatency_.Summary();
  result.timeline = timeline_.Slices();
  slot_ = -1;  // a pass outside a direction records nothing
  return result;
}

}  // namespace vqx::bench
