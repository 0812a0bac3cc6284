#include "history/shared_sending.h"

#include <unistd.h>

#include <memory>
#include <vector>

#include "history/history_status.h"
#include "history/history_store.h"
#include "history/postgresql_store.h"
#include "history/sqlite_store.h"

namespace vqx::history {
namespace {

bool Exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

// Keeps `run` in the local file marked not sent.
void KeepHere(const std::string& localPath, const RunRecord& run, SendOutcome& outcome) {
  if (localPath.empty()) {
    outcome.localCause = std::make_error_code(std::errc::no_such_file_or_directory);
    return;
  }
  Found<std::unique_ptr<HistoryStore>> local = OpenSqliteHistory(localPath, Access::ReadWrite);
  if (!local) {
    outcome.localCause = local.error();
    return;
  }
  if (const Status kept = UnsentRunsOf(**local)->AddUnsent(run); !kept) {
    outcome.localCause = kept.error();
    return;
  }
  outcome.keptHere = true;
}

std::size_t CountWaiting(const std::string& localPath) {
  if (!Exists(localPath)) return 0;
  Found<std::unique_ptr<HistoryStore>> local = OpenSqliteHistory(localPath, Access::ReadOnly);
  if (!local) return 0;
  Found<std::vector<RunRecord>> waiting = UnsentRunsOf(**local)->Unsent();
  return waiting ? waiting->size() : 0;
}

}  // namespace

SendOutcome SendToServer(const std::string& connection, const std::string& localPath,
                         const RunRecord* run) {
  SendOutcome outcome;
  Found<std::unique_ptr<HistoryStore>> server =
      OpenPostgresHistory(connection, &outcome.serverReason);
  if (!server) {
    outcome.serverCause = server.error();
  } else if (const std::error_code refusal = (*server)->WriteRefusal(); refusal) {
    outcome.serverCause = refusal;
  }

  // What waits goes first, so the server gets the runs in the order they ran.
  if (!outcome.serverCause && Exists(localPath)) {
    Found<std::unique_ptr<HistoryStore>> local = OpenSqliteHistory(localPath, Access::ReadWrite);
    if (local) {
      UnsentRuns* unsent = UnsentRunsOf(**local);
      Found<std::vector<RunRecord>> waiting = unsent->Unsent();
      if (waiting) {
        for (const RunRecord& earlier : *waiting) {
          const Status added = (*server)->Add(earlier);
          if (!added && added.error() != HistoryError::AlreadyStored) {
            outcome.serverCause = added.error();
            outcome.serverReason = (*server)->Reason();
            break;  // the rest waits for the next time
          }
          // On the server now; should the mark stay (the file went read
          // only), the next send finds the run there and only unmarks it.
          if (unsent->MarkSent(earlier.id)) ++outcome.waitingSent;
        }
      }
    }
  }

  if (run != nullptr && !outcome.serverCause) {
    const Status added = (*server)->Add(*run);
    if (added || added.error() == HistoryError::AlreadyStored) {
      outcome.sent = true;
    } else {
      outcome.serverCause = added.error();
      outcome.serverReason = (*server)->Reason();
    }
  }
  if (run != nullptr && !outcome.sent) KeepHere(localPath, *run, outcome);
  outcome.stillWaiting = CountWaiting(localPath);
  return outcome;
}

}  // namespace vqx::history
