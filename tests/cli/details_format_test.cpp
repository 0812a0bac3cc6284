// The run's details in vqx-cli's JSON and table.
#include "cli/details_format.h"

#include <gtest/gtest.h>

#include "cli/result_format.h"

namespace vqx::cli {
namespace {

// Two results that differ on purpose: index 4 is the 4 KB random read with latencies and three
// slices, index 0 the sequential read with one slice and no latency. The rest did not run.
bench::RunDetails SampleDetails() {
  bench::RunDetails d;
  bench::ResultDetails& read4k = d[4];
  read4k.ran = true;
  read4k.bestPass = 2;
  read4k.hasLatency = true;
  // The count comes first, then min, p50, p90, p99, p99.9, max and mean, in nanoseconds.
  read4k.latency = {1000, 80000, 81000, 95000, 123456, 150000, 990000, 85000.25};
  // A slice is its start and length in microseconds, its bytes and its pass. Bytes per microsecond
  // equal MB/s, so 5000000 / 250000 gives the 20.000 expected below.
  read4k.timeline = {
      {0, 250000, 2500000, 0}, {250000, 100000, 1000000, 0}, {400000, 250000, 5000000, 1}};
  bench::ResultDetails& seq = d[0];
  seq.ran = true;
  seq.bestPass = 1;
  seq.timeline = {{0, 250000, 250000000, 1}};
  return d;
}

TEST(DetailsFormat, JsonHasLatencyForTheFourKBResultsAndATimelineForEvery) {
  EXPECT_EQ(FormatDetailsJson(SampleDetails()),
            ",\"details\":{"
            "\"SequentialRead\":{\"best_pass\":1,\"timeline\":["
            "{\"t_ms\":0,\"ms\":250,\"us\":250000,\"bytes\":250000000,\"mbps\":1000.000,"
            "\"pass\":1}]},"
            "\"RandomRead4KB\":{\"best_pass\":2,\"latency_ns\":{\"min\":80000,\"p50\":81000,"
            "\"p90\":95000,\"p99\":123456,\"p99.9\":150000,\"max\":990000,\"mean\":85000.2,"
            "\"count\":1000},\"timeline\":["
            "{\"t_ms\":0,\"ms\":250,\"us\":250000,\"bytes\":2500000,\"mbps\":10.000,\"pass\":0},"
            "{\"t_ms\":250,\"ms\":100,\"us\":100000,\"bytes\":1000000,\"mbps\":10.000,"
            "\"pass\":0},"
            "{\"t_ms\":400,\"ms\":250,\"us\":250000,\"bytes\":5000000,\"mbps\":20.000,"
            "\"pass\":1}]}}");
  // Without any result that ran, the whole member is left out, its leading comma included.
  EXPECT_EQ(FormatDetailsJson(bench::RunDetails()), "");
}

TEST(DetailsFormat, SlicesOffTheMillisecondGridKeepTheirExactLengthAndRate) {
  bench::RunDetails d;
  d[1].ran = true;
  // A pass that started 0.6 ms into the axis and ended with a merged slice
  // of 253.4 ms.
  d[1].timeline = {{600, 250000, 250000000, 1}, {250600, 253400, 126700000, 1}};
  // The rate comes from the exact length: 126700000 / 253400 is 500.000, where the rounded 253 ms
  // would give about 500.791. The length in ms is the difference of the rounded ends, 504 - 251 =
  // 253.
  EXPECT_EQ(FormatDetailsJson(d),
            ",\"details\":{\"SequentialWrite\":{\"best_pass\":0,\"timeline\":["
            // The rounded ends tile the axis: 1 + 250 = 251, 251 + 253 = 504.
            "{\"t_ms\":1,\"ms\":250,\"us\":250000,\"bytes\":250000000,\"mbps\":1000.000,"
            "\"pass\":1},"
            "{\"t_ms\":251,\"ms\":253,\"us\":253400,\"bytes\":126700000,\"mbps\":500.000,"
            "\"pass\":1}]}}");
}

TEST(DetailsFormat, JsonOfARunEndsWithItsDetails) {
  RunSummary s;
  s.details = SampleDetails();
  const std::string json = FormatJson(s);
  EXPECT_NE(json.find("},\"details\":{\"SequentialRead\""), std::string::npos) << json;
  // The brackets close the timeline, its result, the details and the whole object, so nothing may
  // follow the details.
  EXPECT_EQ(json.substr(json.size() - 5), "]}}}\n");
}

TEST(DetailsFormat, TableShowsP99InMicrosecondsForTheFourKBRows) {
  RunSummary s;
  s.options.test = TestSet::All;
  s.details = SampleDetails();
  const std::string table = FormatTable(s);
  EXPECT_NE(table.find("Read p99 us Write p99 us\n"), std::string::npos) << table;
  // The read's 123456 ns, the write without latency (it did not run).
  EXPECT_NE(table.find("        123.5            -\n"), std::string::npos) << table;
  // A result that ran without latencies shows a dash too, not a zero.
  EXPECT_EQ(P99Micros(s.details[0]), "-");
}

}  // namespace
}  // namespace vqx::cli

namespace vqx::cli {
namespace {

TEST(DetailsFormat, LatencyTableForTheReport) {
  // Only index 6 ran, so the table has a single row. Nanoseconds are shown as microseconds with
  // one decimal: 46847 becomes 46.8.
  bench::RunDetails d;
  d[6].ran = true;
  d[6].hasLatency = true;
  d[6].latency = {500, 25938, 28543, 31103, 46847, 61695, 106619, 29340.8};
  EXPECT_EQ(
      LatencyTableText(d),
      "Latency of the 4 KB requests, best pass, in us:\n"
      "                            min      p50      p90      p99    p99.9      max     mean\n"
      "Random 4KB QD32 Read       25.9     28.5     31.1     46.8     61.7    106.6     29.3\n");
  // With no latencies to show, one line replaces the table and its heading.
  EXPECT_EQ(LatencyTableText(bench::RunDetails()), "Latency: no 4 KB test ran\n");
}

TEST(DetailsFormat, DetailsGoWithTheReport) {
  ParseResult r = ParseArguments({"--report", "--details"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.options.details);
  // The option is refused unless --report is there as well, and --json does not count as a report.
  EXPECT_FALSE(ParseArguments({"--details"}).ok);
  EXPECT_FALSE(ParseArguments({"--json", "--details"}).ok);
  EXPECT_FALSE(ParseArguments({"--report", "--details=1"}).ok);
}

}  // namespace
}  // namespace vqx::cli
