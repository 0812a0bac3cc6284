#pragma once
// Where runs are kept: one interface for every store (a SQLite file of the
// user's, later a shared server). Every call returns its success or its cause.

#include <cstddef>
#include <string>
#include <vector>

#include "history/history_status.h"
#include "history/run_record.h"

namespace vqx::history {

struct RunFilter {
  // "" any drive; else the drive's letter ("D"), mount point or block device.
  std::string drive;
  std::string host;       // "" any host
  std::size_t limit = 0;  // the newest this many; 0 all
};

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;

  // Stores the run and its results in one transaction: all of it or nothing.
  // A run whose id is stored already changes nothing (HistoryError::AlreadyStored).
  virtual Status Add(const RunRecord& run) = 0;
  // The runs that pass the filter, newest first (by start, then by when stored).
  virtual Found<std::vector<RunRecord>> List(const RunFilter& filter) = 0;
  virtual Found<RunRecord> Get(const std::string& id) = 0;  // HistoryError::UnknownRun
  // Removes the run and its results; HistoryError::UnknownRun when none has the id.
  virtual Status Forget(const std::string& id) = 0;
  // Why nothing can be added or forgotten (HistoryError::NewerSchema, a
  // read-only file); no error when the store takes changes.
  virtual std::error_code WriteRefusal() const = 0;
  // The store's own words for its last failure, where it has more to say
  // than the cause (a server's message); "" when it has not.
  virtual std::string Reason() const { return {}; }
};

}  // namespace vqx::history
