#include "bench/speed_timeline.h"

namespace vqx::bench {
namespace {

constexpr uint64_t SLICE_NS = uint64_t{TIMELINE_SLICE_MS} * 1000000u;

}  // namespace

uint32_t SpeedTimeline::MsSinceOrigin(uint64_t ns) const {
  return static_cast<uint32_t>((ns - originNs_) / 1000000u);
}

void SpeedTimeline::StartPass(int32_t pass, uint64_t nowNs) {
  if (!started_) {
    originNs_ = nowNs;
    started_ = true;
  }
  // Slices hold whole pass lengths, about 25 per 6 s pass: reserving for a
  // few passes keeps the vector from growing while a pass runs.
  if (slices_.capacity() - slices_.size() < 64) slices_.reserve(slices_.size() + 128);
  inPass_ = true;
  sliceStartNs_ = nowNs < originNs_ ? originNs_ : nowNs;
  sliceEndNs_ = sliceStartNs_ + SLICE_NS;
  open_ = TimelineSlice();
  open_.pass = pass;
  open_.startMs = MsSinceOrigin(sliceStartNs_);
}

void SpeedTimeline::CloseSlicesBefore(uint64_t nowNs) {
  if (!inPass_) return;
  // A transfer that took several slices leaves empty ones before it: the
  // speed really was zero there.
  while (nowNs >= sliceEndNs_) {
    open_.lengthMs = TIMELINE_SLICE_MS;
    slices_.push_back(open_);
    sliceStartNs_ = sliceEndNs_;
    sliceEndNs_ += SLICE_NS;
    open_.bytes = 0;
    open_.startMs = MsSinceOrigin(sliceStartNs_);
  }
}

void SpeedTimeline::EndPass(uint64_t nowNs) {
  if (!inPass_) return;
  if (nowNs >= sliceEndNs_) CloseSlicesBefore(nowNs);
  const uint64_t end = nowNs < sliceStartNs_ ? sliceStartNs_ : nowNs;
  open_.lengthMs = MsSinceOrigin(end) - open_.startMs;
  // A pass that ended exactly at a slice's boundary has nothing left over.
  if (open_.lengthMs > 0 || open_.bytes > 0) slices_.push_back(open_);
  inPass_ = false;
  sliceEndNs_ = UINT64_MAX;
}

}  // namespace vqx::bench
