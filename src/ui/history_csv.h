#pragma once
// The history window's list as a CSV file: the stored fields as they are
// (UTC times, the store's words for modes), not the window's words, so that
// a spreadsheet or a script reads every export alike in any language.

#include <string>
#include <vector>

#include "history/run_record.h"

namespace vqx::ui {

// RFC 4180: a header line, "\r\n" line ends, a field with a comma, a quote or
// a line break in quotes (its quotes doubled). One line per run in the order
// given; scores in MB/s with three decimals, empty where not measured.
std::string HistoryCsv(const std::vector<history::RunRecord>& runs);

}  // namespace vqx::ui
