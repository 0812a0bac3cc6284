/*
 * Carries out the history commands on an open store and hands back text and an exit code; nothing
 * is printed here. The file commands and the server commands differ in how they reach a store,
 * then share ListOn and CompareOrForgetOn. Ids typed by the user pass through FindRun, which gives
 * either one record or a ready failure to return as it is. Sync is the exception: it opens no
 * store here and leaves the sending to SendToServer.
 */
#include "cli/history_commands.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "cli/history_format.h"
#include "history/connection_text.h"
#include "history/history_store.h"
#include "history/postgresql_store.h"
#include "history/shared_sending.h"
#include "history/sqlite_store.h"

namespace vqx::cli {
namespace {

using history::Access;
using history::Found;
using history::HistoryError;
using history::HistoryStore;
using history::RunRecord;

CommandOutput Failed(int code, const std::string& text) {
  CommandOutput output;
  output.exitCode = code;
  output.err = text;
  return output;
}

CommandOutput Unreadable(const std::error_code& cause, const std::string& path) {
  return Failed(EXIT_FAILED, "the history could not be read\n" + cause.message() + ": " + path);
}

// The run an id names, or its first digits when they name one run only.
std::optional<RunRecord> FindRun(HistoryStore& store, const std::string& id,
                                 const std::string& path, CommandOutput& failure) {
  // An id of 32 characters is taken as complete and fetched directly. UnknownRun falls through to
  // the message at the end; any other error means the store could not answer, which must not be
  // reported as a missing run.
  if (id.size() == 32) {
    Found<RunRecord> run = store.Get(id);
    if (run) return *run;
    if (run.error() != HistoryError::UnknownRun) {
      failure = Unreadable(run.error(), path);
      return std::nullopt;
    }
  } else {
    Found<std::vector<RunRecord>> runs = store.List({});
    if (!runs) {
      failure = Unreadable(runs.error(), path);
      return std::nullopt;
    }
    // The pointers refer into `runs`, which stays unchanged while they are used; the return copies
    // the record out before the list is destroyed.
    std::vector<const RunRecord*> matches;
    for (const RunRecord& run : *runs) {
      // compare() cuts the stored id to the given length, so "3f" matches "3fa0...", and an id
      // longer than the stored one is unequal instead of throwing.
      if (run.id.compare(0, id.size(), id) == 0) matches.push_back(&run);
    }
    if (matches.size() == 1) return *matches.front();
    // More than one match is refused, so --forget cannot remove a run picked by chance.
    if (matches.size() > 1) {
      failure = Failed(EXIT_BAD_ARGUMENTS, "the id \"" + id + "\" begins " +
                                               std::to_string(matches.size()) +
                                               " runs' ids; give more of its digits");
      return std::nullopt;
    }
  }
  failure = Failed(EXIT_BAD_ARGUMENTS,
                   "no run in the history has the id \"" + id + "\" (see --history)");
  return std::nullopt;
}

// The server's words beside the cause, when it said more.
std::string CauseText(const std::error_code& cause, const std::string& reason) {
  return reason.empty() ? cause.message() : cause.message() + " (" + reason + ")";
}

CommandOutput NoSuchRun(const std::string& id) {
  return Failed(EXIT_BAD_ARGUMENTS,
                "no run in the history has the id \"" + id + "\" (see --history)");
}

// --history on `store` (null: an empty history, a file not made yet).
CommandOutput ListOn(HistoryStore* store, const CliOptions& options, const std::string& place) {
  // Stays empty without a store, so an absent history takes the same formatters and still gets its
  // table head, CSV header or empty JSON array.
  std::vector<RunRecord> runs;
  if (store != nullptr) {
    history::RunFilter filter;
    // A letter of 0 means none was given, and the filter keeps its default.
    if (options.driveLetter != 0) filter.drive = std::string(1, options.driveLetter);
    filter.host = options.host;
    filter.limit = options.limit;
    Found<std::vector<RunRecord>> listed = store->List(filter);
    if (!listed) {
      return Failed(EXIT_FAILED, "the history could not be read\n" +
                                     CauseText(listed.error(), store->Reason()) + ": " + place);
    }
    runs = std::move(*listed);
  }
  CommandOutput output;
  // JSON wins when both formats are set.
  output.out = options.json ? HistoryJson(runs) : options.csv ? HistoryCsv(runs) : HistoryTable(runs);
  return output;
}

// --compare and --forget on `store`; `place` names it in messages.
CommandOutput CompareOrForgetOn(HistoryStore& store, const CliOptions& options,
                                const std::string& place) {
  CommandOutput failure;
  const std::optional<RunRecord> first = FindRun(store, options.runIds[0], place, failure);
  if (!first) return failure;

  if (options.history == HistoryCommand::Forget) {
    // Uses the full id of the record found, since the user may have typed only its first digits.
    if (const history::Status forgotten = store.Forget(first->id); !forgotten) {
      return Failed(EXIT_FAILED, "the run could not be removed from the history\n" +
                                     CauseText(forgotten.error(), store.Reason()) + ": " + place);
    }
    return {};
  }
  // The second id is read only once --forget has returned: that command needs one entry in
  // `runIds`, a comparison needs two. Neither count is checked here.
  const std::optional<RunRecord> second = FindRun(store, options.runIds[1], place, failure);
  if (!second) return failure;
  CommandOutput output;
  output.out = options.json ? ComparisonJson(*first, *second) : ComparisonTable(*first, *second);
  return output;
}

}  // namespace

CommandOutput RunHistoryCommand(const CliOptions& options, const std::string& path) {
  std::error_code missing;
  // A path that is simply absent gives false with no error set. An error remains when the path
  // cannot be examined, such as a folder without search permission, and that must not pass for an
  // empty history.
  const bool exists = std::filesystem::exists(path, missing);
  if (!exists && missing) return Unreadable(missing, path);

  if (options.history == HistoryCommand::List) {
    if (!exists) return ListOn(nullptr, options, path);
    Found<std::unique_ptr<HistoryStore>> store = history::OpenSqliteHistory(path, Access::ReadOnly);
    if (!store) return Unreadable(store.error(), path);
    return ListOn(store->get(), options, path);
  }

  if (!exists) return NoSuchRun(options.runIds[0]);
  // Only --forget changes the file, so a comparison asks for no write access.
  const Access access = options.history == HistoryCommand::Forget ? Access::ReadWrite : Access::ReadOnly;
  Found<std::unique_ptr<HistoryStore>> store = history::OpenSqliteHistory(path, access);
  if (!store) return Unreadable(store.error(), path);
  return CompareOrForgetOn(**store, options, path);
}

CommandOutput RunServerHistoryCommand(const CliOptions& options, const std::string& path) {
  const std::string shown = history::ShownConnection(options.store);
  if (options.history == HistoryCommand::Sync) {
    const history::SendOutcome outcome = history::SendToServer(options.store, path, nullptr);
    CommandOutput output;
    output.out = std::to_string(outcome.waitingSent) + " waiting run" +
                 (outcome.waitingSent == 1 ? "" : "s") + " sent to " + shown + "; " +
                 std::to_string(outcome.stillWaiting) + " still waiting\n";
    // The counts in `out` are set even on failure, but HistoryCommandMain prints `out` only for
    // EXIT_OK, so the error text repeats how many still wait.
    if (outcome.serverCause) {
      output.exitCode = EXIT_FAILED;
      output.err = "the waiting runs could not all be sent (" +
                   std::to_string(outcome.stillWaiting) + " still waiting)\n" +
                   CauseText(outcome.serverCause, outcome.serverReason) + ": " + shown;
    }
    return output;
  }
  // Filled by the opening call, because after a failure there is no store whose Reason() could be
  // asked.
  std::string reason;
  Found<std::unique_ptr<HistoryStore>> store = history::OpenPostgresHistory(options.store, &reason);
  if (!store) {
    return Failed(EXIT_FAILED, "the history could not be read\n" +
                                   CauseText(store.error(), reason) + ": " + shown);
  }
  if (options.history == HistoryCommand::List) return ListOn(store->get(), options, shown);
  return CompareOrForgetOn(**store, options, shown);
}

}  // namespace vqx::cli
