#pragma once
// The worker's side of the run details: the passes report their transfers
// here while they run, and the pass protocol hands each direction's record
// over when it ends. Worker thread only, except the published copy.

#include <cstdint>

#include "bench/engine_state.h"
#include "bench/latency_histogram.h"
#include "bench/run_details.h"
#include "bench/speed_timeline.h"

namespace vqx::bench::detail {

struct DirectionRecord {
  bool enabled = false;  // EngineServices::recordDetails
  bool latency = false;  // this direction's requests are timed
  int slot = -1;
  int32_t pass = 0;
  int32_t bestPass = 0;
  uint64_t lastNs = 0;  // the last clock reading of the pass
  SpeedTimeline timeline;
  LatencyHistogram passLatency;
  LatencyHistogram bestLatency;
};

DirectionRecord& Recorder();

// Worker start: the new run's details replace the last run's.
void ClearRunDetails();
// The same, and the run's settings and start time are taken from `context`.
void StartRunDetails(const BenchmarkContext& context);
// After the preparation: the drive's usage and the test folder's location.
void NoteRunDrive(const BenchmarkContext& context, const std::string& testFolderPath);
// RunDirection's steps around each pass.
void BeginDirection(int slot);
void BeginPass(int32_t pass);  // before the pass opens its file
void PassClockStarted();       // when the pass timer starts (the pass's t0)
void EndPass();                // after its file is closed
void KeepPassAsBest();         // the pass's score is the best so far
void PublishDirection();

// When a request is submitted. A request follows at once on the completion
// of the one before it (or the pass's start), whose time was just read: that
// reading stands for the submission too, so a request costs one clock
// reading, not two. 0 when completion times are not wanted.
inline uint64_t TransferStart() {
  const DirectionRecord& r = Recorder();
  return r.enabled && r.latency ? r.lastNs : 0;
}
// The same for a request that follows no completion (the first requests of
// the queued test): the clock read now.
inline uint64_t TransferStartNow() {
  const DirectionRecord& r = Recorder();
  return r.enabled && r.latency ? EngineClock().NowNs() : 0;
}
// A transfer of `bytes` that ended now; `startNs` is TransferStart's value.
inline void RecordTransfer(uint64_t startNs, uint32_t bytes) {
  DirectionRecord& r = Recorder();
  if (!r.enabled) return;
  const uint64_t now = EngineClock().NowNs();
  r.lastNs = now;
  r.timeline.Add(now, bytes);
  if (r.latency) r.passLatency.Record(now - startNs);
}

}  // namespace vqx::bench::detail
