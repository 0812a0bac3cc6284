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

// The runs of a history file that a shared store has not taken yet, marked
// "not sent": kept with the run in one transaction, sent by the next run or
// `vqx-cli --sync`, and unmarked (the run stays) once the server has it.
class UnsentRuns {
 public:
  virtual ~UnsentRuns() = default;
  // Stores the run marked not sent; a run stored already is marked.
  virtual Status AddUnsent(const RunRecord& run) = 0;
  // The runs marked, oldest first.
  virtual Found<std::vector<RunRecord>> Unsent() = 0;
  virtual Status MarkSent(const std::string& id) = 0;
};

// A store of OpenSqliteHistory seen as its unsent runs; null for any other store.
UnsentRuns* UnsentRunsOf(HistoryStore& store);

Found<std::unique_ptr<HistoryStore>> OpenSqliteHistory(const std::string& path, Access access,
                                                       const SqliteOptions& options = {});

}  // namespace vqx::history
