#pragma once
// vqx-cli's views of the run history: the list of runs as a table, JSON or
// CSV, and two runs compared as a table or JSON. Pure functions of the records.

#include <string>
#include <vector>

#include "history/comparison.h"
#include "history/run_record.h"

namespace vqx::cli {

// One line per run, newest first: id, start, drive, settings and the eight scores.
std::string HistoryTable(const std::vector<history::RunRecord>& runs);
// An array of run objects with every stored field and their results.
std::string HistoryJson(const std::vector<history::RunRecord>& runs);
// RFC 4180: a header line, then one line per run; CRLF line ends.
std::string HistoryCsv(const std::vector<history::RunRecord>& runs);

// The two runs named, then a row per result: both values and the change in per cent.
std::string ComparisonTable(const history::RunRecord& before, const history::RunRecord& after);
std::string ComparisonJson(const history::RunRecord& before, const history::RunRecord& after);

}  // namespace vqx::cli
