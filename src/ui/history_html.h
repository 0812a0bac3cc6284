#pragma once
// The markup of the history window: the stored runs newest first, the two
// runs chosen for a comparison as the options of two selects, and the
// comparison itself as a table (both values and the change in per cent) and
// a bar chart (inline SVG). Pure text work: every text put in is escaped,
// every number written with a point whatever the locale.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_tests.h"
#include "bench/run_result.h"
#include "i18n/program_texts.h"

namespace vqx::ui {

// One stored run as the window shows it.
struct HistoryRow {
  std::string id;       // the store's
  std::string date;     // local time, "2026/12/25 21:03:04"
  std::string drive;    // "C: /home/ann"
  std::string model;    // the drive's model, "" when unknown
  std::string mode;     // "Cached", "Direct, All 0x00"
  std::string size;     // "50 MB × 3"
  std::string comment;  // the user's, may be empty
  bool stopped = false;
  // MB/s, indexed as bench::SCORE_NAMES; none for a result the run did not measure.
  std::array<std::optional<double>, bench::SCORE_COUNT> scores{};
};

// Two runs and, per result, the change of the first against the second.
struct HistoryPair {
  std::string first;
  std::string second;
  // Per cent, indexed as bench::SCORE_NAMES; none where either run lacks the
  // result or the second's is 0.
  std::array<std::optional<double>, bench::SCORE_COUNT> changePercent{};
};

// The window's texts, from the language file's section "History" (and the
// names of the tests and directions from "Details").
struct HistoryTexts {
  std::string empty = i18n::English(i18n::Text::kHistoryEmpty);
  std::string unreadable = i18n::English(i18n::Text::kHistoryUnreadable);
  std::string date = i18n::English(i18n::Text::kHistoryDate);
  std::string drive = i18n::English(i18n::Text::kHistoryDrive);
  std::string mode = i18n::English(i18n::Text::kHistoryMode);
  std::string size = i18n::English(i18n::Text::kHistorySize);
  std::string stopped = i18n::English(i18n::Text::kHistoryStopped);
  std::string change = i18n::English(i18n::Text::kHistoryChange);
  std::string oneRun = i18n::English(i18n::Text::kHistoryOneRun);
  std::string result = i18n::English(i18n::Text::kResult);
  std::string read = i18n::English(i18n::Text::kRead);
  std::string write = i18n::English(i18n::Text::kWrite);
  std::string unit = i18n::English(i18n::Text::kSpeedUnit);
  std::string cached = i18n::English(i18n::Text::kSettingCached);
  std::string direct = i18n::English(i18n::Text::kSettingDirect);
  // The tests' names, in the order of bench::BENCH_TESTS ("" for All).
  std::array<std::string, bench::BENCH_TESTS.size()> tests = {
      "", i18n::English(i18n::Text::kTestSequential), i18n::English(i18n::Text::kTestRandom512KB),
      i18n::English(i18n::Text::kTestRandom4KB), i18n::English(i18n::Text::kTestRandom4KB32QD)};
};

// A score as the main page shows it ("1234", "52.43", "0.512"), "–" for none.
std::string HistoryScoreText(const std::optional<double>& mbps);

// "+4.2", "-12.0", "+0.0": a change with its sign, one decimal.
std::string SignedPercent(double percent);
// The same with its unit: "+4.2 %".
std::string PercentChangeText(double percent);

// The name of a result: "Sequential 1MiB Read".
std::string ResultName(int slot, const HistoryTexts& texts);

// <table id="Runs">: a row per run in the order given (newest first), each
// with its id in data-run; the empty text when there is none.
std::string HistoryRunsHtml(const std::vector<HistoryRow>& rows, const HistoryTexts& texts);

// The options of the selects "First" and "Second": one per run, its id as
// value and its date and drive as text.
// What names a run in an option, a column head and a question: its date and
// drive (with the model where known).
std::string RunLabel(const HistoryRow& row);
std::string HistoryOptionsHtml(const std::vector<HistoryRow>& rows);

// The comparison of two of `rows`: <table id="CompareTable"> with a row per
// result either run has: both values, the change, and the two as bars (an
// inline SVG), each pair on a scale of its own so that a 4 KB result reads
// as well as a sequential one. The one-run text when the pair names fewer
// than two of `rows`.
std::string HistoryComparisonHtml(const std::vector<HistoryRow>& rows, const HistoryPair& pair,
                                  const HistoryTexts& texts);

}  // namespace vqx::ui
