// The sequential test: passes and their texts, the score of whole sweeps,
// stops and failures.
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using SequentialTestCase = EngineTest;

TEST_F(SequentialTestCase, RunsAWarmUpAndEachScoredPassPerDirection) {
  spec.passes = 3;
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.statuses,
            (std::vector<std::string>{
                "Preparing...", "Preparing... Sequential Read", "Sequential Read [1/3]",
                "Sequential Read [2/3]", "Sequential Read [3/3]", "Preparing... Sequential Write",
                "Sequential Write [1/3]", "Sequential Write [2/3]", "Sequential Write [3/3]"}));
  // 3 pass scores and the best, per direction.
  EXPECT_EQ(window.scores, 8);
  EXPECT_EQ(PassFiles().size(), 8u);
  EXPECT_GT(Score(0), 0.0);
  EXPECT_GT(Score(1), 0.0);
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(SequentialTestCase, ScoresWholeSweepsOverTheElapsedTime) {
  // 100 blocks; the timer fires in the third sweep, 6000 ms after t0.
  FireAfterTransfers({250});
  RunTest(TEST_SEQ);
  EXPECT_DOUBLE_EQ(Score(0), 1048.576 * 300 / 6000);  // 52.4288
  EXPECT_DOUBLE_EQ(Score(1), 52.4288);
  for (const auto& pass : PassFiles()) EXPECT_EQ(pass.transfers, 300u);
}

TEST_F(SequentialTestCase, EverySweepStartsAtOffsetZero) {
  FireAfterTransfers({150});
  RunTest(TEST_SEQ);
  std::map<std::size_t, uint64_t> index;  // transfers seen so far per file
  for (const auto& t : files.transfers) {
    if (files.opens[t.file].mode != platform::OpenMode::OpenExisting) continue;
    const uint64_t n = index[t.file]++;
    ASSERT_EQ(t.offset, (n % 100) * MiB);
    ASSERT_EQ(t.bytes, MiB);
  }
  EXPECT_EQ(index.size(), 4u);
}

TEST_F(SequentialTestCase, KeepsTheBestPassAndAfterAStopTheLastOne) {
  spec.passes = 3;
  // Sweeps per pass (warm-up, 1, 2, 3): 1, 3, 2, 1.
  FireAfterTransfers({50, 250, 150, 50});
  RunTest(TEST_SEQ);
  EXPECT_DOUBLE_EQ(Score(0), 52.4288);

  // Again, stopped during pass 2: the slot keeps pass 2's score, the write
  // direction never starts.
  files.transfers.clear();
  window.Clear();
    window.journal = &files.journal;
  passesStarted = 0;
  onPassTransfer = [this](int pass, int) {
    if (pass == 2) StopRun();
  };
  RunTest(TEST_SEQ);
  EXPECT_DOUBLE_EQ(Score(0), 1048.576 * 200 / 6000);
  EXPECT_EQ(Score(1), 0.0);
  EXPECT_EQ(StatusesFrom("Preparing... Sequential Read"),
            (std::vector<std::string>{"Preparing... Sequential Read", "Sequential Read [1/3]",
                                      "Sequential Read [2/3]"}));
  EXPECT_TRUE(window.boxTexts.empty());
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(SequentialTestCase, StopDuringTheWarmUpLetsTheFirstScoredPassFinish) {
  spec.passes = 3;
  FireAfterTransfers({150});
  onPassTransfer = [this](int pass, int) {
    if (pass == 0) StopRun();
  };
  RunTest(TEST_SEQ);
  EXPECT_EQ(StatusesFrom("Preparing... Sequential Read"),
            (std::vector<std::string>{"Preparing... Sequential Read", "Sequential Read [1/3]"}));
  EXPECT_DOUBLE_EQ(Score(0), 1048.576 * 200 / 6000);
  EXPECT_EQ(Score(1), 0.0);
  EXPECT_EQ(PassFiles().back().transfers, 200u);  // pass 1 ran to its end
}

TEST_F(SequentialTestCase, ReadFailureClosesTheFileBeforeTheMessage) {
  files.fail.read = 30;
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{"read error"});
  const auto box = std::find(files.journal.begin(), files.journal.end(), "box read error");
  ASSERT_NE(box, files.journal.end());
  EXPECT_EQ(*(box - 1), "close");
  EXPECT_EQ(Score(0), 0.0);
  EXPECT_EQ(Score(1), 0.0);
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(SequentialTestCase, WriteFailureFlushesAndClosesBeforeTheMessage) {
  spec.passes = 2;
  // The probe and 100 pre-written blocks come first; then fail in write pass 1.
  files.fail.write = 1 + 100 + 100 + 50;
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{"write error"});
  const auto box = std::find(files.journal.begin(), files.journal.end(), "box write error");
  ASSERT_NE(box, files.journal.end());
  EXPECT_EQ(*(box - 2), "flush");
  EXPECT_EQ(*(box - 1), "close");
  EXPECT_GT(Score(0), 0.0);   // the read direction was done
  EXPECT_EQ(Score(1), 0.0);  // the failed direction keeps its value
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(SequentialTestCase, FailedFlushAtTheEndOfAWritePassIsAWriteError) {
  files.fail.flush = 1;
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{"write error"});
  EXPECT_EQ(window.statuses.back(), "Preparing... Sequential Write");
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(SequentialTestCase, StartsNoPassWhenTheRunIsOverBeforeIt) {
  window.onStatus = [this](const std::string& status) {
    if (status == "Preparing...") StopRun();
  };
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.statuses, std::vector<std::string>{"Preparing..."});
  EXPECT_EQ(window.scores, 0);
  ExpectRunEnded();
  ExpectNothingLeft();
}

}  // namespace
}  // namespace vqx::bench
