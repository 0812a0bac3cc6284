#pragma once
// Stored runs as the history window shows them: the local date, the drive
// with its model, the mode and size in the user's language, the scores by
// slot; and the change of one run against another from the history's
// comparison.

#include <string>

#include "history/comparison.h"
#include "history/run_record.h"
#include "ui/history_html.h"

namespace vqx::ui {

// "2026/12/25 21:03:04" in this machine's time zone, from "2026-12-25T20:03:04Z";
// the text as it is when it is no such time.
std::string LocalDateOfUtc(const std::string& iso);

HistoryRow RowOfRecord(const history::RunRecord& run, const HistoryTexts& texts);

// `first` against `second`: each result's change in per cent.
HistoryPair PairOf(const history::RunRecord& first, const history::RunRecord& second);

}  // namespace vqx::ui
