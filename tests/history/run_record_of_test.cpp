/*
 * Checks how a measured run becomes the record that the history stores, and how its times are
 * written. RecordOfRun joins a RunResult, which holds the settings and the figures of each slot,
 * with a RunContext, which adds what the measurement does not know, such as host, drive and end
 * time. The tests feed it hand-built results, one of them from a run stopped early. The time test
 * changes the TZ of the whole process and puts it back at its end.
 */
#include "history/run_record_of.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "bench/bench_tests.h"

namespace vqx::history {
namespace {

bench::RunResult StoppedDuringRandom4KB() {
  bench::RunResult result;
  result.spec.sizeBytes = 64ull << 20;
  result.spec.passes = 2;
  result.spec.passLengthMs = 500;
  result.spec.dataMode = 2;
  result.spec.ioMode = bench::IO_MODE_DIRECT;
  result.spec.test = 0;
  result.startedAt = {2026, 7, 1, 12, 30, 5};
  // Slots 0 to 4 get 10 to 50 MB/s. Slot 4 has a speed but is not finished, so its figure must not
  // reach the record.
  for (int slot = 0; slot < 5; ++slot) {
    bench::TestResult& r = result.results[static_cast<std::size_t>(slot)];
    r.mbps = 10.0 * (slot + 1);
    r.finished = slot < 4;  // the stop came during the 4 KB read
    r.share.bytesMoved = 1000;
    // Slot 1 has no device bytes and so can have no drive percentage. The others have 500 of 1000
    // bytes, which gives 50.
    if (slot != 1) r.share.deviceBytes = 500;
  }
  result.results[4].details.hasLatency = true;
  return result;
}

TEST(RunRecordOf, TheFinishedResultsWithTheRunsSettings) {
  RunContext context;
  context.endedAt = "2026-07-01T10:31:00Z";
  context.host = "host";
  context.version = "3.0";
  context.os = "Debian";
  context.drive = {"D", "/mnt", "xfs", "/dev/sdb1", ""};
  context.asyncBackend = "";
  context.comment = "c";
  context.stopped = true;
  const RunRecord run = RecordOfRun(StoppedDuringRandom4KB(), context);
  EXPECT_TRUE(IsRunId(run.id));
  EXPECT_EQ(run.endedAt, context.endedAt);
  EXPECT_EQ(run.drive, context.drive);
  EXPECT_EQ(run.ioMode, "direct");
  EXPECT_EQ(run.testData, "0xff");
  EXPECT_EQ(run.testSet, "all");
  EXPECT_EQ(run.sizeMib, 64u);
  EXPECT_EQ(run.passes, 2);
  EXPECT_EQ(run.passLengthMs, 500u);
  EXPECT_TRUE(run.stopped);
  ASSERT_EQ(run.results.size(), 4u);
  EXPECT_EQ(run.results[3].slot, 3);
  EXPECT_EQ(run.results[3].mbps, 40.0);
  EXPECT_FALSE(run.results[3].iops);
  EXPECT_EQ(*run.results[0].drivePercent, 50.0);
  EXPECT_FALSE(run.results[1].drivePercent);
  EXPECT_FALSE(run.results[0].latency);
  // Each conversion draws a new id, so a run must be converted once and that record reused;
  // otherwise a repeat would not be recognised as the same run.
  EXPECT_NE(RecordOfRun(StoppedDuringRandom4KB(), context).id, run.id);
}

TEST(RunRecordOf, FourKBResultsCarryIopsAndLatency) {
  bench::RunResult result;
  result.spec.test = 3;
  result.results[4].finished = true;
  result.results[4].mbps = 40.96;
  result.results[4].details.hasLatency = true;
  result.results[4].details.latency = {1000, 10, 50, 60, 70, 80, 90, 55.0};
  const RunRecord run = RecordOfRun(result, {});
  EXPECT_EQ(run.testSet, "4k");
  ASSERT_EQ(run.results.size(), 1u);
  // 40.96 MB/s is 40,960,000 bytes a second, and divided by 4096 that is 10,000 operations.
  EXPECT_NEAR(*run.results[0].iops, 10000.0, 1e-6);
  // The record drops the second and the last of the eight measured values and keeps the other six
  // in order.
  EXPECT_EQ(*run.results[0].latency, (LatencyRecord{1000, 50, 60, 70, 80, 90}));
}

TEST(RunRecordOf, TimesAreUtcInIso8601) {
  using namespace std::chrono;
  EXPECT_EQ(IsoUtc(sys_days{year{2026} / 12 / 25} + hours{21} + minutes{4} + seconds{9}),
            "2026-12-25T21:04:09Z");
  EXPECT_EQ(IsoUtc(sys_days{year{2000} / 2 / 29}), "2000-02-29T00:00:00Z");
  const char* saved = getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string keep = saved != nullptr ? saved : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // Summer time is two hours ahead of UTC, so 12:30:05 becomes 10:30:05. In the next case winter
  // time is one hour ahead, and 00:15 on New Year's Day falls back into the old year.
  EXPECT_EQ(IsoUtcOfLocal({2026, 7, 1, 12, 30, 5}), "2026-07-01T10:30:05Z");
  EXPECT_EQ(IsoUtcOfLocal({2026, 1, 1, 0, 15, 0}), "2025-12-31T23:15:00Z");
  // An unset TZ is not the same as an empty one, so it is removed again and not set to an empty
  // text.
  if (saved != nullptr) {
    setenv("TZ", keep.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace vqx::history
