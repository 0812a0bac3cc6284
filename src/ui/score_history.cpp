/*
 * Works out how a finished run's results changed against the history. NoteHistoryChanges reads the
 * stored runs back, picks the run's own record by its start time and has ChangeLinesOf compare it
 * with an earlier one; the lines land in historyChange, which the score tooltips append. OnRunDone
 * therefore stores the run before this step and refreshes the tooltips after it.
 */
#include "ui/score_history.h"

#include "history/comparison.h"
#include "history/run_record_of.h"
#include "ui/history_rows.h"
#include "ui/history_services.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {

HistoryChangeLines ChangeLinesOf(const std::vector<history::RunRecord>& newestFirst,
                                 const history::RunRecord& run, const std::string& text) {
  HistoryChangeLines lines;
  const history::RunRecord* previous = history::PreviousComparable(newestFirst, run);
  if (previous == nullptr) return lines;
  const std::string date = LocalDateOfUtc(previous->startedAt);
  for (const history::ResultChange& change : history::Compare(*previous, run).results) {
    // The slot indexes a fixed array, so one outside it is skipped.
    if (change.percent && change.slot >= 0 && change.slot < bench::SCORE_COUNT) {
      lines[static_cast<std::size_t>(change.slot)] =
          i18n::FillIn(text, {SignedPercent(*change.percent), date});
    }
  }
  return lines;
}

void CQuarrimDlg::NoteHistoryChanges(const bench::RunResult& result) {
  // Cleared first, so an early return below leaves no lines of a former run.
  historyChange = {};
  OpenedHistory opened = ReadWindowHistory(WindowHistoryPath(settingsPath));
  if (!opened) return;
  history::RunFilter filter;
  filter.drive = std::string(1, result.spec.location.letter);
  auto listed = (*opened)->List(filter);
  if (!listed) return;
  // The run as it was stored: the newest that began when it began.
  const std::string started = history::IsoUtcOfLocal(result.startedAt);
  for (const history::RunRecord& run : *listed) {
    if (run.startedAt != started) continue;
    historyChange = ChangeLinesOf(*listed, run, GetLangText(i18n::Text::kScoreChange));
    return;
  }
}

}  // namespace vqx::ui
