#pragma once
// Two runs side by side: each result's values and the change in per cent,
// and which earlier run a run is compared with by default.

#include <array>
#include <optional>
#include <vector>

#include "history/run_record.h"

namespace vqx::history {

struct ResultChange {
  int slot = 0;
  std::optional<double> before;  // MB/s; absent when that run has no such result
  std::optional<double> after;
  // (after - before) / before * 100; absent when either is missing or before is 0.
  std::optional<double> percent;
};

struct Comparison {
  std::array<ResultChange, RESULT_SLOTS> results{};  // by slot
};

std::optional<double> ChangePercent(double before, double after);
Comparison Compare(const RunRecord& before, const RunRecord& after);

// The same drive (letter, mount point, block device, and model where both
// know one) and the same settings (tests, I/O mode, test data, size, passes,
// pass length): their scores measure the same thing.
bool SameDrive(const DriveRecord& a, const DriveRecord& b);
bool Comparable(const RunRecord& a, const RunRecord& b);

// In a list newest first that holds `run`: the first run after it that is
// comparable with it (the one it is compared with by default); null when none.
// A run not in the list is compared with the newest comparable one.
const RunRecord* PreviousComparable(const std::vector<RunRecord>& newestFirst,
                                    const RunRecord& run);

}  // namespace vqx::history
