#include "history/comparison.h"

namespace vqx::history {

std::optional<double> ChangePercent(double before, double after) {
  if (!(before > 0.0)) return std::nullopt;
  return (after - before) / before * 100.0;
}

Comparison Compare(const RunRecord& before, const RunRecord& after) {
  Comparison comparison;
  for (int slot = 0; slot < RESULT_SLOTS; ++slot) {
    ResultChange& change = comparison.results[static_cast<std::size_t>(slot)];
    change.slot = slot;
    if (const ResultRecord* b = before.Result(slot)) change.before = b->mbps;
    if (const ResultRecord* a = after.Result(slot)) change.after = a->mbps;
    if (change.before && change.after) change.percent = ChangePercent(*change.before, *change.after);
  }
  return comparison;
}

bool SameDrive(const DriveRecord& a, const DriveRecord& b) {
  if (a.letter != b.letter || a.mountPoint != b.mountPoint || a.blockDevice != b.blockDevice) {
    return false;
  }
  // A drive swapped behind the same device name is another drive.
  return a.model.empty() || b.model.empty() || a.model == b.model;
}

bool Comparable(const RunRecord& a, const RunRecord& b) {
  return SameDrive(a.drive, b.drive) && a.testSet == b.testSet && a.ioMode == b.ioMode &&
         a.testData == b.testData && a.sizeMib == b.sizeMib && a.passes == b.passes &&
         a.passLengthMs == b.passLengthMs;
}

const RunRecord* PreviousComparable(const std::vector<RunRecord>& newestFirst,
                                    const RunRecord& run) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < newestFirst.size(); ++i) {
    if (newestFirst[i].id == run.id) {
      from = i + 1;
      break;
    }
  }
  for (std::size_t i = from; i < newestFirst.size(); ++i) {
    if (newestFirst[i].id != run.id && Comparable(newestFirst[i], run)) return &newestFirst[i];
  }
  return nullptr;
}

}  // namespace vqx::history
