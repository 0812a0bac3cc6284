#pragma once
// The run's record of its details while a direction runs: the passes report
// their transfers here, and the pass protocol hands each direction's record
// over to the result when it ends. Worker thread only, but for LiveMbps.

#include <atomic>
#include <cstdint>

#include "bench/latency_histogram.h"
#include "bench/run_result.h"
#include "bench/speed_timeline.h"
#include "platform/clock.h"

namespace vqx::bench {

class RunRecorder {
 public:
  RunRecorder(platform::Clock& clock, bool enabled) : clock_(clock), enabled_(enabled) {}

  // The pass protocol's steps around each pass.
  void BeginDirection(int slot);
  void BeginPass(int32_t pass);  // before the pass opens its file
  void PassClockStarted();       // at the pass's t0
  void EndPass();                // after its file is closed
  void KeepPassAsBest();         // the pass's score is the best so far
  // The direction's record, for its result; no pass records anything after it.
  ResultDetails EndDirection();

  // When a request is submitted. A request follows at once on the completion
  // of the one before it (or the pass's start), whose time was just read: that
  // reading stands for the submission too, so a request costs one clock
  // reading, not two. 0 when completion times are not wanted.
  uint64_t TransferStart() const { return enabled_ && latency_ ? lastNs_ : 0; }
  // The same for a request that follows no completion (the first requests of
  // the queued test): the clock read now.
  uint64_t TransferStartNow() { return enabled_ && latency_ ? clock_.NowNs() : 0; }
  // A transfer of `bytes` that ended now; `startNs` is TransferStart's value.
  void RecordTransfer(uint64_t startNs, uint32_t bytes) {
    if (!enabled_) return;
    const uint64_t now = clock_.NowNs();
    lastNs_ = now;
    timeline_.Add(now, bytes);
    if (timeline_.Slices().size() != publishedSlices_) PublishLiveMbps();
    if (latency_) passLatency_.Record(now - startNs);
  }

  // Any thread: the speed of the direction's last whole 250 ms slice, for a
  // front end's progress; negative before the direction has one (and always
  // when nothing is recorded).
  double LiveMbps() const { return liveMbps_.load(std::memory_order_relaxed); }

 private:
  void PublishLiveMbps();

  platform::Clock& clock_;
  bool enabled_;
  bool latency_ = false;  // this direction's requests are timed
  int slot_ = -1;
  int32_t pass_ = 0;
  int32_t bestPass_ = 0;
  uint64_t lastNs_ = 0;  // the last clock reading of the pass
  // Slices of timeline_ seen by PublishLiveMbps; a pass's short last slice,
  // merged at its end, is never shown as the current speed.
  std::size_t publishedSlices_ = 0;
  std::atomic<double> liveMbps_{-1.0};
  SpeedTimeline timeline_;
  LatencyHistogram passLatency_;
  LatencyHistogram bestLatency_;
};

}  // namespace vqx::bench
