#pragma once
// The columns every store reads a run and its results from, in this order,
// and the reading of one row of each. A store's row gives Text, Int, Real,
// OptionalReal, IsNull and Flag of a column by its index.

#include <cstdint>

#include "history/run_record.h"

namespace vqx::history {

inline constexpr const char* RUN_COLUMNS =
    "seq, id, started_at, ended_at, host, version, os, drive_letter, mount_point, fs_type, "
    "block_device, drive_model, io_mode, test_data, test_set, size_mib, passes, pass_ms, "
    "async_backend, comment, stopped";

inline constexpr const char* RESULT_COLUMNS =
    "run, slot, mbps, iops, drive_percent, latency_count, latency_p50_ns, latency_p90_ns, "
    "latency_p99_ns, latency_p999_ns, latency_max_ns";

// A row of RUN_COLUMNS (its column 0, the store's own number, is the caller's).
template <typename Row>
RunRecord RunOfRow(const Row& row) {
  RunRecord run;
  run.id = row.Text(1);
  run.startedAt = row.Text(2);
  run.endedAt = row.Text(3);
  run.host = row.Text(4);
  run.version = row.Text(5);
  run.os = row.Text(6);
  run.drive.letter = row.Text(7);
  run.drive.mountPoint = row.Text(8);
  run.drive.fsType = row.Text(9);
  run.drive.blockDevice = row.Text(10);
  run.drive.model = row.Text(11);
  run.ioMode = row.Text(12);
  run.testData = row.Text(13);
  run.testSet = row.Text(14);
  run.sizeMib = static_cast<uint32_t>(row.Int(15));
  run.passes = static_cast<int32_t>(row.Int(16));
  run.passLengthMs = static_cast<uint32_t>(row.Int(17));
  run.asyncBackend = row.Text(18);
  run.comment = row.Text(19);
  run.stopped = row.Flag(20);
  return run;
}

// A row of RESULT_COLUMNS (column 0, the run's number, is the caller's).
template <typename Row>
ResultRecord ResultOfRow(const Row& row) {
  ResultRecord result;
  result.slot = static_cast<int>(row.Int(1));
  result.mbps = row.Real(2);
  result.iops = row.OptionalReal(3);
  result.drivePercent = row.OptionalReal(4);
  if (!row.IsNull(5)) {
    LatencyRecord latency;
    latency.count = static_cast<uint64_t>(row.Int(5));
    latency.p50 = static_cast<uint64_t>(row.Int(6));
    latency.p90 = static_cast<uint64_t>(row.Int(7));
    latency.p99 = static_cast<uint64_t>(row.Int(8));
    latency.p999 = static_cast<uint64_t>(row.Int(9));
    latency.max = static_cast<uint64_t>(row.Int(10));
    result.latency = latency;
  }
  return result;
}

}  // namespace vqx::history
