#pragma once
// The speed of a test direction over time: the bytes moved in each 250 ms
// slice of every pass, the warm-up included, on one time axis that starts
// with the direction's first pass.

#include <cstdint>
#include <vector>

namespace vqx::bench {

inline constexpr uint32_t TIMELINE_SLICE_MS = 250;

struct TimelineSlice {
  uint32_t startMs = 0;   // since the start of the direction's first pass
  uint32_t lengthMs = 0;  // TIMELINE_SLICE_MS, less for the last slice of a pass
  uint64_t bytes = 0;     // moved by the transfers that ended inside the slice
  int32_t pass = 0;       // 0: the warm-up
  // MB/s (1,000,000 bytes per second); 0 for a slice of no length.
  double Mbps() const {
    return lengthMs == 0 ? 0.0
                         : static_cast<double>(bytes) / 1000.0 / static_cast<double>(lengthMs);
  }
};

class SpeedTimeline {
 public:
  // Times are the engine clock's nanoseconds; the first pass sets the origin.
  void StartPass(int32_t pass, uint64_t nowNs);
  // A transfer of `bytes` that ended at `nowNs`.
  void Add(uint64_t nowNs, uint64_t bytes) {
    if (nowNs >= sliceEndNs_) CloseSlicesBefore(nowNs);
    open_.bytes += bytes;
  }
  // The pass's end (its flush and close included): its last slice ends here.
  void EndPass(uint64_t nowNs);

  const std::vector<TimelineSlice>& Slices() const { return slices_; }

 private:
  void CloseSlicesBefore(uint64_t nowNs);
  uint32_t MsSinceOrigin(uint64_t ns) const;

  std::vector<TimelineSlice> slices_;
  TimelineSlice open_;
  bool started_ = false;
  bool inPass_ = false;
  uint64_t originNs_ = 0;
  uint64_t sliceStartNs_ = 0;
  uint64_t sliceEndNs_ = UINT64_MAX;  // no pass open: nothing to close
};

}  // namespace vqx::bench
