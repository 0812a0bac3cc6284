#pragma once
// Runs on their way to a shared store. A run goes to the server; when the
// server cannot take it, it is kept in the local history file marked not
// sent, and each later run (or `vqx-cli --sync`) sends what waits first,
// oldest first. A run's id makes sending it again harmless: the server keeps
// one copy, so a retry after a lost answer stores nothing twice.

#include <cstddef>
#include <string>
#include <system_error>

#include "history/run_record.h"

namespace vqx::history {

struct SendOutcome {
  bool sent = false;      // the run (when one was given) is on the server
  bool keptHere = false;  // the run is in the local file, marked not sent
  std::size_t waitingSent = 0;  // runs that waited and are on the server now
  std::size_t stillWaiting = 0; // runs marked not sent after this
  // Why the server did not take everything, with its own words (no password).
  std::error_code serverCause;
  std::string serverReason;
  // Why the local file could not keep the run either (the run is then lost
  // to the history, never the run itself).
  std::error_code localCause;
};

// Sends the waiting runs of the history file at `localPath`, then `run` when
// given, to the server of `connection`. Opening the local file makes it when
// missing only when something must be kept there.
SendOutcome SendToServer(const std::string& connection, const std::string& localPath,
                         const RunRecord* run);

}  // namespace vqx::history
