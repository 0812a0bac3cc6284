#pragma once
// The history file's schema as migration steps: step N takes a file of
// version N-1 (0: a new, empty file) to version N, which PRAGMA user_version
// then holds. A file of a higher version than the last step was written by a
// newer program and is opened read only. Add a step; never change one.

#include <span>

namespace vqx::history {

struct Migration {
  int version;      // what user_version holds after this step
  const char* sql;  // run inside the step's transaction
};

inline constexpr Migration SCHEMA_MIGRATIONS[] = {
    {1, R"sql(
CREATE TABLE runs (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  host TEXT NOT NULL,
  version TEXT NOT NULL,
  os TEXT NOT NULL,
  drive_letter TEXT NOT NULL,
  mount_point TEXT NOT NULL,
  fs_type TEXT NOT NULL,
  block_device TEXT NOT NULL,
  drive_model TEXT NOT NULL,
  io_mode TEXT NOT NULL,
  test_data TEXT NOT NULL,
  test_set TEXT NOT NULL,
  size_mib INTEGER NOT NULL,
  passes INTEGER NOT NULL,
  pass_ms INTEGER NOT NULL,
  async_backend TEXT NOT NULL,
  comment TEXT NOT NULL,
  stopped INTEGER NOT NULL
);
CREATE INDEX runs_newest ON runs (started_at DESC, seq DESC);
CREATE INDEX runs_by_mount ON runs (mount_point);
CREATE TABLE results (
  run INTEGER NOT NULL REFERENCES runs (seq) ON DELETE CASCADE,
  slot INTEGER NOT NULL,
  result TEXT NOT NULL,
  test TEXT NOT NULL,
  direction TEXT NOT NULL,
  mbps REAL NOT NULL,
  iops REAL,
  drive_percent REAL,
  latency_count INTEGER,
  latency_p50_ns INTEGER,
  latency_p90_ns INTEGER,
  latency_p99_ns INTEGER,
  latency_p999_ns INTEGER,
  latency_max_ns INTEGER,
  PRIMARY KEY (run, slot)
) WITHOUT ROWID;
)sql"},
    // Runs a shared store could not take when they ended, kept here until it does.
    {2, R"sql(
CREATE TABLE unsent (
  run INTEGER PRIMARY KEY REFERENCES runs (seq) ON DELETE CASCADE
);
)sql"},
};

inline constexpr std::span<const Migration> CURRENT_SCHEMA{SCHEMA_MIGRATIONS};

}  // namespace vqx::history
