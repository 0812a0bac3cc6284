/*
 * Decides whether an ended run is kept, stores it in the local file or sends it to the server, and
 * words what went wrong. StoreRun and SendRun return an empty string on success and a warning
 * otherwise, never an error code. Both take the wording of causes from HistoryReason, so a cause
 * reads the same either way.
 */
#include "history/run_storing.h"

#include "history/connection_text.h"
#include "history/history_status.h"
#include "history/shared_sending.h"
#include "history/sqlite_store.h"

namespace vqx::history {

// Finished tests decide first; `stopped` and `failed` count only when the tests did not all
// finish. An empty result list is never kept.
bool ShouldStore(bool testsFinished, bool stopped, bool failed, const RunRecord& record) {
  if (testsFinished) return !record.results.empty();
  return stopped && !failed && !record.results.empty();
}

std::string StoreRun(const std::string& path, const RunRecord& record,
                     const bench::RunTexts& texts) {
  // With no path to show, the warning names the variable instead.
  if (path.empty()) {
    return HistoryWarning(std::make_error_code(std::errc::no_such_file_or_directory),
                          "$XDG_DATA_HOME", texts);
  }
  Found<std::unique_ptr<HistoryStore>> store = OpenSqliteHistory(path, Access::ReadWrite);
  if (!store) return HistoryWarning(store.error(), path, texts);
  if (const Status added = (*store)->Add(record); !added) {
    return HistoryWarning(added.error(), path, texts);
  }
  return {};
}

std::string SendRun(const std::string& connection, const std::string& localPath,
                    const RunRecord& record, const bench::RunTexts& texts) {
  const SendOutcome outcome = SendToServer(connection, localPath, &record);
  if (outcome.sent) return {};
  const std::string server = ShownConnection(connection);
  std::string because = HistoryReason(outcome.serverCause, texts);
  if (!outcome.serverReason.empty()) because += " (" + outcome.serverReason + ")";
  // The run is in the local file, so the server's cause is enough and the text says "not sent"
  // rather than "not added".
  if (outcome.keptHere) return texts.historyNotSent + "\n" + because + ": " + server;
  // Neither took it: both reasons, the server's first.
  return texts.historyNotAdded + "\n" + because + ": " + server + "\n" +
         HistoryReason(outcome.localCause, texts) + ": " +
         (localPath.empty() ? std::string("$XDG_DATA_HOME") : localPath);
}

std::string HistoryReason(const std::error_code& cause, const bench::RunTexts& texts) {
  if (cause == HistoryError::NewerSchema) return texts.historyNewer;
  if (cause == HistoryError::NotADatabase) return texts.historyNotDatabase;
  if (cause == HistoryError::Busy) return texts.historyBusy;
  return cause.message();
}

std::string HistoryWarning(const std::error_code& cause, const std::string& path,
                           const bench::RunTexts& texts) {
  return texts.historyNotAdded + "\n" + HistoryReason(cause, texts) + ": " + path;
}

}  // namespace vqx::history
