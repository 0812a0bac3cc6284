#pragma once
// The markup of the details window: a speed-over-time plot (inline SVG) per
// test and a table of the completion times of the 4 KB results. Pure text
// work: every text put in is escaped, every number written with a point
// whatever the locale, so the page reads the same in every language.

#include <string>
#include <vector>

#include "bench/run_details.h"

namespace vqx::ui {

// The window's texts, from the language file's section "Details".
struct DetailsTexts {
  std::string noRun = "No results yet: the details of a run show here when it has finished.";
  std::string timeAxis = "Time (s)";
  std::string speedAxis = "MB/s";
  std::string read = "Read";
  std::string write = "Write";
  std::string warmUp = "warm-up (dashed)";
  std::string latency = "Completion times of the 4 KB requests, best pass (µs)";
  std::string result = "Result";
  std::string mean = "mean";
};

// `value` with `places` decimals and a point ("12.5", "-3.0").
std::string DecimalText(double value, int places);

// A step plot of the MB/s of each slice of both directions on one time axis,
// each pass a line of its own, the warm-up dashed. "" when neither has slices.
std::string SpeedPlotSvg(const std::string& id, const std::string& title,
                         const std::vector<bench::TimelineSlice>& read,
                         const std::vector<bench::TimelineSlice>& write, const DetailsTexts& texts);

// <table id="Latency">: one row per 4 KB result that has completion times;
// "" when none has.
std::string LatencyTableHtml(const bench::RunDetails& details, const DetailsTexts& texts);

// The whole content: a plot for every test that ran, then the table; the
// no-run text when nothing ran.
std::string DetailsContentHtml(const bench::RunDetails& details, const DetailsTexts& texts);

}  // namespace vqx::ui
