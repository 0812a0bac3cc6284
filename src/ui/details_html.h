#pragma once
// The markup of the details window: the run's settings, a speed-over-time
// plot (inline SVG) per test and a table of the completion times of the 4 KB
// results. Pure text work: every text put in is escaped, every number written
// with a point whatever the locale, so the page reads the same in every
// language.

#include <array>
#include <string>
#include <vector>

#include "bench/bench_tests.h"
#include "bench/run_result.h"
#include "i18n/program_texts.h"

namespace vqx::ui {

// The window's texts, from the language file's section "Details".
struct DetailsTexts {
  std::string noRun = i18n::English(i18n::Text::kNoRun);
  std::string timeAxis = i18n::English(i18n::Text::kTimeAxis);
  std::string speedAxis = i18n::English(i18n::Text::kSpeedAxis);
  std::string read = i18n::English(i18n::Text::kRead);
  std::string write = i18n::English(i18n::Text::kWrite);
  std::string warmUp = i18n::English(i18n::Text::kWarmUp);
  std::string latency = i18n::English(i18n::Text::kLatency);
  std::string result = i18n::English(i18n::Text::kResult);
  std::string min = i18n::English(i18n::Text::kMin);
  std::string max = i18n::English(i18n::Text::kMax);
  std::string mean = i18n::English(i18n::Text::kMean);
  // The tests' names, in the order of bench::BENCH_TESTS ("" for All, which has no plot).
  static_assert(bench::BENCH_TESTS.size() == 5, "a name for each test below");
  std::array<std::string, bench::BENCH_TESTS.size()> tests = {
      "", i18n::English(i18n::Text::kTestSequential), i18n::English(i18n::Text::kTestRandom512KB),
      i18n::English(i18n::Text::kTestRandom4KB), i18n::English(i18n::Text::kTestRandom4KB32QD)};
  // The run's settings above the plots.
  std::string testSize = i18n::English(i18n::Text::kSettingTestSize);
  std::string passes = i18n::English(i18n::Text::kSettingPasses);
  std::string passLength = i18n::English(i18n::Text::kSettingPassLength);
  std::string testData = i18n::English(i18n::Text::kSettingTestData);
  std::string random = i18n::English(i18n::Text::kSettingRandom);
  std::string ioMode = i18n::English(i18n::Text::kSettingIoMode);
  std::string cached = i18n::English(i18n::Text::kSettingCached);
  std::string direct = i18n::English(i18n::Text::kSettingDirect);
  std::string drive = i18n::English(i18n::Text::kSettingDrive);
  std::string started = i18n::English(i18n::Text::kSettingStarted);
  std::string device = i18n::English(i18n::Text::kSettingDevice);
  bench::DeviceWords deviceWords;
};

// `value` with `places` decimals and a point ("12.5", "-3.0").
std::string DecimalText(double value, int places);

// A figure of the test: its title, a legend (the warm-up's swatch dashed as
// its lines are) and a plot of the MB/s of each slice, reads and writes in
// panels of their own, each with its own scale, over one time axis; each pass
// a line of its own. "" when neither direction has slices.
std::string SpeedPlotHtml(const std::string& id, const std::string& title,
                          const std::vector<bench::TimelineSlice>& read,
                          const std::vector<bench::TimelineSlice>& write, const DetailsTexts& texts);

// <dl id="RunSettings">: test size, passes, pass length, test data, I/O
// mode, drive and start of the run; "" before the first run.
std::string RunSettingsHtml(const bench::RunSettings& settings, const DetailsTexts& texts);

// <table id="Latency">: one row per 4 KB result that has completion times;
// "" when none has.
std::string LatencyTableHtml(const bench::RunDetails& details, const DetailsTexts& texts);

// The whole content: the settings, a plot for every test that ran, then the
// table; the no-run text when nothing ran.
std::string DetailsContentHtml(const bench::RunSettings& settings, const bench::RunDetails& details,
                               const DetailsTexts& texts);

}  // namespace vqx::ui
