// What a run records beside its scores, driven by the fake clock: the slices
// of every pass and the completion times of the best pass only.
#include "bench/run_result.h"

#include "bench/run_recorder.h"

#include "engine_fixture.h"

namespace vqx::bench {
namespace {

class RunDetailsTest : public EngineTest {
 protected:
  // Each transfer of pass p (0 = warm-up) takes latencyNs[p]; a pass of 8 ms
  // ends after its first batch of 160, however long that took.
  void TimeTransfers(std::vector<uint64_t> latencyNs) {
    spec.passLengthMs = 8;
    FireAfterTransfers({1 << 30});
    onPassTransfer = [this, latencyNs](int pass, int) {
      clock.AdvanceNs(latencyNs[static_cast<std::size_t>(pass) % latencyNs.size()]);
    };
  }
};

TEST_F(RunDetailsTest, Random4KBKeepsTheBestPassLatencyAndSlicesEveryPass) {
  spec.passes = 2;  // a warm-up and two scored passes per direction
  // Read: warm-up 10 ms per request, then 200 µs, then 50 µs (the best pass);
  // write: the same three again, so the passes follow on one another.
  TimeTransfers({10000000, 200000, 50000});
  RunTest(TEST_4K);
  ExpectRunEnded();

  const RunDetails details = DetailsOf(result);
  const ResultDetails& read = details[4];
  ASSERT_TRUE(read.ran);
  EXPECT_EQ(read.bestPass, 2);
  ASSERT_TRUE(read.hasLatency);
  EXPECT_EQ(read.latency.count, 160u);
  EXPECT_EQ(read.latency.min, 50000u);
  EXPECT_EQ(read.latency.p99, 50000u);
  EXPECT_EQ(read.latency.max, 50000u);
  // 160 × 4096 bytes in 8 ms.
  EXPECT_NEAR(Score(4), 81.92, 1e-9);

  // Warm-up: 1600 ms, six whole slices and 100 ms; then 32 ms and 8 ms.
  std::vector<int32_t> passes;
  uint64_t bytes[3] = {};
  uint64_t lengthsUs[3] = {};
  for (const TimelineSlice& s : read.timeline) {
    passes.push_back(s.pass);
    bytes[s.pass] += s.bytes;
    lengthsUs[s.pass] += s.lengthUs;
  }
  EXPECT_EQ(passes, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 2}));
  for (uint64_t b : bytes) EXPECT_EQ(b, 160u * 4096u);
  EXPECT_EQ(lengthsUs[0], 1600000u);
  EXPECT_EQ(lengthsUs[1], 32000u);
  EXPECT_EQ(lengthsUs[2], 8000u);
  // Requests of 10 ms: the 25th ends at 250 ms, in the second slice.
  EXPECT_EQ(read.timeline[0].bytes, 24u * 4096u);
  EXPECT_DOUBLE_EQ(read.timeline[0].Mbps(), 0.393216);
  // The axis runs on: the read's scored passes start after its warm-up.
  EXPECT_GE(read.timeline[7].startUs, 1600000u);

  EXPECT_TRUE(details[5].ran);
  EXPECT_TRUE(details[5].hasLatency);
  EXPECT_EQ(details[5].latency.p50, 50000u);
  EXPECT_FALSE(details[0].ran);  // the sequential test did not run
}

TEST_F(RunDetailsTest, TheFirstBestPassStaysWhenALaterOneIsSlower) {
  spec.passes = 3;
  TimeTransfers({1000000, 100000, 300000, 200000});
  RunTest(TEST_4K);
  const ResultDetails read = result.results[4].details;
  EXPECT_EQ(read.bestPass, 1);
  EXPECT_EQ(read.latency.p50, 100000u);
}

TEST_F(RunDetailsTest, SequentialHasSlicesButNoLatency) {
  TimeTransfers({1000000});
  RunTest(TEST_SEQ);
  const ResultDetails read = DetailsOf(result)[0];
  ASSERT_TRUE(read.ran);
  EXPECT_FALSE(read.hasLatency);
  EXPECT_EQ(read.bestPass, 1);
  ASSERT_FALSE(read.timeline.empty());
  EXPECT_EQ(read.timeline.back().pass, 1);
}

TEST_F(RunDetailsTest, NothingIsTimedWhenRecordingIsOff) {
  services.recordDetails = false;
  TimeTransfers({100000});
  RunTest(TEST_4K);
  const ResultDetails read = result.results[4].details;
  EXPECT_TRUE(read.ran);
  EXPECT_FALSE(read.hasLatency);
  EXPECT_TRUE(read.timeline.empty());
  EXPECT_GT(Score(4), 0.0);
}

TEST_F(RunDetailsTest, AStopKeepsWhatWasRecordedSoFar) {
  spec.passes = 3;
  TimeTransfers({100000});
  onPassTransfer = [this](int pass, int) {
    clock.AdvanceNs(100000);
    if (pass == 1) StopRun();
  };
  RunTest(TEST_4K);
  const RunDetails details = DetailsOf(result);
  EXPECT_TRUE(details[4].ran);
  EXPECT_EQ(details[4].bestPass, 1);
  EXPECT_FALSE(details[5].ran);
}

platform::LocalDateTime FixedTime() {
  return {2024, 5, 17, 9, 4, 30};
}

TEST_F(RunDetailsTest, AResultKeepsTheSettingsItRanWith) {
  services.localTime = FixedTime;
  spec.sizeBytes = 64 * MiB;
  spec.passes = 3;
  spec.passLengthMs = 400;
  spec.dataMode = 2;
  spec.ioMode = IO_MODE_DIRECT;
  RunTest(TEST_SEQ);

  const RunSettings s = SettingsOf(result);
  EXPECT_TRUE(s.ran);
  EXPECT_EQ(s.testSizeText, "64");
  EXPECT_EQ(s.passes, 3);
  EXPECT_EQ(s.passLengthMs, 400u);
  EXPECT_EQ(s.testData, 2);
  EXPECT_EQ(s.ioMode, IO_MODE_DIRECT);
  EXPECT_EQ(s.drive.rfind("C: ", 0), 0u) << s.drive;
  EXPECT_EQ(s.location, LOCATION);
  EXPECT_EQ(s.startedAt.year, 2024);
  EXPECT_EQ(s.startedAt.second, 30);
}

TEST_F(RunDetailsTest, ARunThatMadeNoFolderNamesNoLocation) {
  spec.location = {"", std::nullopt, 'Q'};  // no such drive
  RunTest(TEST_SEQ);
  const RunSettings s = SettingsOf(result);
  EXPECT_TRUE(s.ran);
  EXPECT_EQ(s.location, "");
  EXPECT_EQ(s.drive, "Q: -");
}

}  // namespace
}  // namespace vqx::bench
