#pragma once
// The shared store's schema on a PostgreSQL server, as migration steps in
// the manner of the history file's (history/sqlite_schema.h): the same
// tables and columns in the server's types. Step N takes a database of
// version N-1 (0: no tables yet) to N, which the table history_schema then
// holds. Add a step; never change one.

#include <span>

#include "history/sqlite_schema.h"

namespace vqx::history {

inline constexpr Migration POSTGRES_MIGRATIONS[] = {
    {1, R"sql(
CREATE TABLE runs (
  seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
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
  size_mib BIGINT NOT NULL,
  passes INTEGER NOT NULL,
  pass_ms BIGINT NOT NULL,
  async_backend TEXT NOT NULL,
  comment TEXT NOT NULL,
  stopped BOOLEAN NOT NULL
);
CREATE INDEX runs_newest ON runs (started_at DESC, seq DESC);
CREATE INDEX runs_by_mount ON runs (mount_point);
CREATE INDEX runs_by_host ON runs (host);
CREATE TABLE results (
  run BIGINT NOT NULL REFERENCES runs (seq) ON DELETE CASCADE,
  slot INTEGER NOT NULL,
  result TEXT NOT NULL,
  test TEXT NOT NULL,
  direction TEXT NOT NULL,
  mbps DOUBLE PRECISION NOT NULL,
  iops DOUBLE PRECISION,
  drive_percent DOUBLE PRECISION,
  latency_count BIGINT,
  latency_p50_ns BIGINT,
  latency_p90_ns BIGINT,
  latency_p99_ns BIGINT,
  latency_p999_ns BIGINT,
  latency_max_ns BIGINT,
  PRIMARY KEY (run, slot)
);
)sql"},
};

inline constexpr std::span<const Migration> POSTGRES_SCHEMA{POSTGRES_MIGRATIONS};

}  // namespace vqx::history
