#pragma once
// Storing a run when it has ended, as both front ends do: which runs are
// kept, and what the user is told when the history cannot take one. A fault
// of the history never costs the run: the caller shows its results as always
// and this only adds a warning.

#include <string>
#include <system_error>

#include "bench/run_texts.h"
#include "history/run_record.h"

namespace vqx::history {

// A run is kept when its tests all finished, or when it was stopped after
// finishing at least one result; a failed run is not.
bool ShouldStore(bool testsFinished, bool stopped, bool failed, const RunRecord& record);

// Opens the history file at `path` (creating it and its folder when missing),
// adds the run and closes the file again. "" when stored; else the warning:
// the language's "could not be added" and "reason: path" on a second line.
std::string StoreRun(const std::string& path, const RunRecord& record,
                     const bench::RunTexts& texts);

// The same when a shared server keeps the history (`connection`): the run
// goes there, after what waits in the file at `localPath`; a server that
// cannot take it leaves it in that file marked not sent, and the warning
// says so with the server's reason and the connection without its password.
std::string SendRun(const std::string& connection, const std::string& localPath,
                    const RunRecord& record, const bench::RunTexts& texts);

// The cause in the user's words where the history has its own, else the system's.
std::string HistoryReason(const std::error_code& cause, const bench::RunTexts& texts);
std::string HistoryWarning(const std::error_code& cause, const std::string& path,
                           const bench::RunTexts& texts);

}  // namespace vqx::history
