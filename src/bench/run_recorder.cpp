#include "bench/run_recorder.h"

#include <mutex>
#include <utility>

#include "bench/bench_tests.h"

namespace vqx::bench {
namespace {

std::mutex publishedLock;
RunDetails published;

}  // namespace

RunDetails LastRunDetails() {
  std::lock_guard<std::mutex> hold(publishedLock);
  return published;
}

bool RecordsLatency(int slot) {
  for (const BenchTest& test : BENCH_TESTS) {
    if (test.firstSlot >= 0 && (slot == test.firstSlot || slot == test.firstSlot + 1)) {
      return test.blockBytes == 4096;
    }
  }
  return false;
}

namespace detail {

DirectionRecord& Recorder() {
  static DirectionRecord record;
  return record;
}

void ClearRunDetails() {
  std::lock_guard<std::mutex> hold(publishedLock);
  published = RunDetails();
}

void BeginDirection(int slot) {
  DirectionRecord& r = Recorder();
  r.enabled = GetEngineServices().recordDetails;
  r.latency = RecordsLatency(slot);
  r.slot = slot;
  r.pass = 0;
  r.bestPass = 0;
  r.timeline = SpeedTimeline();
  r.passLatency.Clear();
  r.bestLatency.Clear();
}

void BeginPass(int32_t pass) {
  DirectionRecord& r = Recorder();
  r.pass = pass;
  r.passLatency.Clear();
}

void PassClockStarted() {
  DirectionRecord& r = Recorder();
  if (!r.enabled || r.slot < 0) return;
  r.lastNs = EngineClock().NowNs();
  r.timeline.StartPass(r.pass, r.lastNs);
}

void EndPass() {
  DirectionRecord& r = Recorder();
  if (r.enabled && r.slot >= 0) r.timeline.EndPass(EngineClock().NowNs());
}

void KeepPassAsBest() {
  DirectionRecord& r = Recorder();
  r.bestPass = r.pass;
  r.bestLatency = r.passLatency;
}

void PublishDirection() {
  DirectionRecord& r = Recorder();
  if (r.slot < 0 || r.slot >= SCORE_COUNT) return;
  ResultDetails result;
  result.ran = true;
  result.bestPass = r.bestPass;
  result.hasLatency = r.enabled && r.latency;
  if (result.hasLatency) result.latency = r.bestLatency.Summary();
  result.timeline = r.timeline.Slices();
  const auto slot = static_cast<std::size_t>(r.slot);
  r.slot = -1;  // a pass outside a direction records nothing
  std::lock_guard<std::mutex> hold(publishedLock);
  published[slot] = std::move(result);
}

}  // namespace detail
}  // namespace vqx::bench
