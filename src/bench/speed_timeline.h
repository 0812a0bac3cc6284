#pragma once
// The speed of a test direction over time: the bytes moved in each 250 ms
// slice of every pass, the warm-up included, on one time axis that starts
// with the direction's first pass.

#include <cstdint>
#include <vector>

namespace vqx::bench {

inline constexpr uint32_t TIMELINE_SLICE_MS = 250;
// A slice shorter than this is folded into its neighbour of the same pass.
// Bytes count when their transfer completes, so a slice's rate is off by up
// to a transfer at either end: one 512 KB transfer at 100 MB/s (5 ms) is 2 %
// of a whole slice, 10 % of 50 ms and 50 % of 10 ms. A pass ends with what
// is left of its last slice (measured on ext4, 1 s passes: 2 to 4 ms after
// cached reads, 38 to 45 ms of flush after cached writes), which showed as
// spikes to nearly twice the pass's speed or as drops to almost nothing.
// Below a fifth of a slice a rate means little; merged, a slice is at most
// 300 ms long and still stands for one moment of its pass.
inline constexpr uint64_t TIMELINE_MIN_SLICE_US = uint64_t{TIMELINE_SLICE_MS} * 1000 / 5;

struct TimelineSlice {
  uint64_t startUs = 0;   // since the start of the direction's first pass
  uint64_t lengthUs = 0;  // 250,000 but at a pass's end (up to 300,000 once merged)
  uint64_t bytes = 0;     // moved by the transfers that ended inside the slice
  int32_t pass = 0;       // 0: the warm-up
  // MB/s (1,000,000 bytes per second, so one byte per microsecond) over the
  // slice's own length; 0 for a slice of no length.
  double Mbps() const {
    return lengthUs == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(lengthUs);
  }
  bool operator==(const TimelineSlice&) const = default;
};

// Folds every slice shorter than TIMELINE_MIN_SLICE_US into the slice before
// it of the same pass, or into the one after it when it is its pass's first;
// a pass shorter than that stays one slice. Bytes and time add up as before.
// Slices from `first` on take part (those before it are left as they are).
void MergeShortSlices(std::vector<TimelineSlice>& slices, std::size_t first = 0);

class SpeedTimeline {
 public:
  // Times are the engine clock's nanoseconds; the first pass sets the origin.
  void StartPass(int32_t pass, uint64_t nowNs);
  // A transfer of `bytes` that ended at `nowNs`.
  void Add(uint64_t nowNs, uint64_t bytes) {
    if (nowNs >= sliceEndNs_) CloseSlicesBefore(nowNs);
    open_.bytes += bytes;
  }
  // The pass's end (its flush and close included): its last slice ends here
  // and a short one is merged.
  void EndPass(uint64_t nowNs);

  const std::vector<TimelineSlice>& Slices() const { return slices_; }

 private:
  void CloseSlicesBefore(uint64_t nowNs);
  void CloseOpenSlice(uint64_t endNs);
  uint64_t UsSinceOrigin(uint64_t ns) const;

  std::vector<TimelineSlice> slices_;
  std::size_t passFirst_ = 0;  // the open pass's first slice in slices_
  TimelineSlice open_;
  bool started_ = false;
  bool inPass_ = false;
  uint64_t originNs_ = 0;
  uint64_t sliceStartNs_ = 0;
  uint64_t sliceEndNs_ = UINT64_MAX;  // no pass open: nothing to close
};

}  // namespace vqx::bench
