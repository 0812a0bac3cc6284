#include "bench/speed_timeline.h"

namespace vqx::bench {
namespace {

constexpr uint64_t SLICE_NS = uint64_t{TIMELINE_SLICE_MS} * 1000000u;

}  // namespace

void MergeShortSlices(std::vector<TimelineSlice>& slices, std::size_t first) {
  if (first >= slices.size()) return;
  std::size_t kept = first;  // slices[first, kept) are the merged ones
  for (std::size_t i = first; i < slices.size(); ++i) {
    const TimelineSlice s = slices[i];
    if (kept > first) {
      TimelineSlice& last = slices[kept - 1];
      if (last.pass == s.pass &&
          (s.lengthUs < TIMELINE_MIN_SLICE_US || last.lengthUs < TIMELINE_MIN_SLICE_US)) {
        // The slices of a pass follow on one another, so the sum is the span.
        last.lengthUs += s.lengthUs;
        last.bytes += s.bytes;
        continue;
      }
    }
    slices[kept++] = s;
  }
  slices.resize(kept);
}

uint64_t SpeedTimeline::UsSinceOrigin(uint64_t ns) const {
  return (ns - originNs_) / 1000u;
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
  passFirst_ = slices_.size();
  sliceStartNs_ = nowNs < originNs_ ? originNs_ : nowNs;
  sliceEndNs_ = sliceStartNs_ + SLICE_NS;
  open_ = TimelineSlice();
  open_.pass = pass;
}

void SpeedTimeline::CloseOpenSlice(uint64_t endNs) {
  // Both ends are read on the same microsecond grid, so slices tile the axis
  // and a whole slice is exactly 250,000 µs long.
  open_.startUs = UsSinceOrigin(sliceStartNs_);
  open_.lengthUs = UsSinceOrigin(endNs) - open_.startUs;
  slices_.push_back(open_);
  open_.bytes = 0;
}

void SpeedTimeline::CloseSlicesBefore(uint64_t nowNs) {
  if (!inPass_) return;
  // A transfer that took several slices leaves empty ones before it: the
  // speed really was zero there.
  while (nowNs >= sliceEndNs_) {
    CloseOpenSlice(sliceEndNs_);
    sliceStartNs_ = sliceEndNs_;
    sliceEndNs_ += SLICE_NS;
  }
}

void SpeedTimeline::EndPass(uint64_t nowNs) {
  if (!inPass_) return;
  if (nowNs >= sliceEndNs_) CloseSlicesBefore(nowNs);
  const uint64_t end = nowNs < sliceStartNs_ ? sliceStartNs_ : nowNs;
  // A pass that ended exactly at a slice's boundary has nothing left over.
  if (end > sliceStartNs_ || open_.bytes > 0) CloseOpenSlice(end);
  MergeShortSlices(slices_, passFirst_);
  inPass_ = false;
  sliceEndNs_ = UINT64_MAX;
}

}  // namespace vqx::bench
