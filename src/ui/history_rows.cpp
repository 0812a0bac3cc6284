/*
 * Converts stored run records into what the window draws: a record becomes a row of display texts
 * and scores, and two records become a pair with its changes per slot. Input it cannot interpret,
 * such as an odd date, is passed through or skipped instead of failing.
 */
#include "ui/history_rows.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vqx::ui {

std::string LocalDateOfUtc(const std::string& iso) {
  int year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char zone = 0;
  // All seven fields must be read and the last must be 'Z'. A time with a fraction, such as
  // "21:03:04.5Z", puts '.' into zone and is returned unchanged.
  if (std::sscanf(iso.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%c", &year, &month, &day, &hour, &minute,
                  &second, &zone) != 7 ||
      zone != 'Z') {
    return iso;
  }
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  // Second 60 is let through for leap seconds; the sum below carries it into the next minute.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return iso;
  const auto when = std::chrono::sys_days{date} + std::chrono::hours{hour} +
                    std::chrono::minutes{minute} + std::chrono::seconds{second};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  // The window's thread alone converts times, so the shared result is safe.
  const std::tm* local = std::localtime(&seconds);
  if (local == nullptr) return iso;
  char text[64];
  // tm counts years from 1900 and months from 0; the hour is not padded.
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d", local->tm_year + 1900,
                local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
  return text;
}

HistoryRow RowOfRecord(const history::RunRecord& run, const HistoryTexts& texts) {
  HistoryRow row;
  row.id = run.id;
  row.date = LocalDateOfUtc(run.startedAt);
  row.drive = run.drive.letter.empty() ? run.drive.mountPoint
                                       : run.drive.letter + ": " + run.drive.mountPoint;
  row.model = run.drive.model;
  // Any stored mode other than "direct" is shown as cached.
  row.mode = run.ioMode == "direct" ? texts.direct : texts.cached;
  if (run.testData == "0x00") row.mode += ", All 0x00";
  if (run.testData == "0xff") row.mode += ", All 0xFF";
  row.size = std::to_string(run.sizeMib) + " MB \u00d7 " + std::to_string(run.passes);
  row.comment = run.comment;
  row.stopped = run.stopped;
  for (const history::ResultRecord& result : run.results) {
    // Keeps the array index in range; if a slot occurs twice, the later result wins.
    if (result.slot >= 0 && result.slot < bench::SCORE_COUNT) {
      row.scores[static_cast<std::size_t>(result.slot)] = result.mbps;
    }
  }
  return row;
}

HistoryPair PairOf(const history::RunRecord& first, const history::RunRecord& second) {
  HistoryPair pair;
  pair.first = first.id;
  pair.second = second.id;
  // The second run is passed first, as the base the first is measured against; swapping them would
  // give the change in the other direction.
  const history::Comparison comparison = history::Compare(second, first);
  for (const history::ResultChange& change : comparison.results) {
    if (change.slot >= 0 && change.slot < bench::SCORE_COUNT) {
      pair.changePercent[static_cast<std::size_t>(change.slot)] = change.percent;
    }
  }
  return pair;
}

}  // namespace vqx::ui
