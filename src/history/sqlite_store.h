#pragma once
// The history in one SQLite file of the user's (WAL journal, foreign keys,
// a busy timeout, one transaction per run). Opening never truncates,
// replaces or repairs a file: one that is not a database is refused, one of a
// newer schema is opened read only.

#include <memory>
#include <span>
#include <string>

#include "history/history_store.h"
#include "history/sqlite_schema.h"

namespace vqx::history {

// How long a call waits for another program's transaction before it gives
// up with HistoryError::Busy. Storing a run takes a few ms, so eight runs
// ending together wait well under a second.
inline constexpr int DEFAULT_BUSY_TIMEOUT_MS = 3000;

enum class Access {
  ReadWrite,  // creates the file (and its folder) when missing, migrates an older one
  ReadOnly,   // never writes; a missing file is ENOENT
};

struct SqliteOptions {
  int busyTimeoutMs = DEFAULT_BUSY_TIMEOUT_MS;
  std::span<const Migration> schema = CURRENT_SCHEMA;  // the tests add steps
};

Found<std::unique_ptr<HistoryStore>> OpenSqliteHistory(const std::string& path, Access access,
                                                       const SqliteOptions& options = {});

}  // namespace vqx::history
