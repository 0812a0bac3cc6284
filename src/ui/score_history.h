#pragma once
// What each score's tooltip says of the history after a run: the change
// against the previous comparable run (the same drive, the same settings).

#include <array>
#include <string>
#include <vector>

#include "bench/run_result.h"
#include "history/run_record.h"

namespace vqx::ui {

using HistoryChangeLines = std::array<std::string, bench::SCORE_COUNT>;

// For each result that `run` and its previous comparable run in `newestFirst`
// both have: `text` ("%1 % against %2") with the signed change and that
// run's local date; "" for the other results, and for all of them when there
// is no such run.
HistoryChangeLines ChangeLinesOf(const std::vector<history::RunRecord>& newestFirst,
                                 const history::RunRecord& run, const std::string& text);

}  // namespace vqx::ui
