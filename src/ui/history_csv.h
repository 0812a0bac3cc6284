#pragma once
// The history window's list as a CSV file.

#include <string>
#include <vector>

#include "ui/history_html.h"

namespace vqx::ui {

// RFC 4180: a header line, "\r\n" line ends, a field with a comma, a quote or
// a line break in quotes (its quotes doubled). One line per run in the order
// given; scores in MB/s with three decimals, empty where not measured.
std::string HistoryCsv(const std::vector<HistoryRow>& rows);

}  // namespace vqx::ui
