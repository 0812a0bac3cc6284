// The random test at queue depth 1: texts, batches, positions and failures.
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using RandomTestCase = EngineTest;

// Runs the two random tests on the fake files and checks what each run records: status texts,
// transfer counts, scores, offsets and error boxes. The Shape table drives most tests, with TestOf
// picking the test to run and ReadSlot the score to look at. FireAfterTransfers sets when a pass's
// time is up; the pass still finishes its batch, and the expected counts build on that.
struct Shape {
  int blockKB;
  uint64_t blockBytes;
  uint64_t batch;
};
constexpr Shape SHAPES[] = {{512, 524288, 20}, {4, 4096, 160}};

std::size_t TestOf(int blockKB) {
  return blockKB == 512 ? TEST_512K : TEST_4K;
}
// The write score lies in the slot after the read score, so 512 KB uses 2 and 3, and 4 KB uses 4
// and 5.
int ReadSlot(int blockKB) {
  return blockKB == 512 ? 2 : 4;
}

TEST_F(RandomTestCase, PostsItsTextsInOrder) {
  spec.passes = 2;
  for (const Shape& s : SHAPES) {
    window.Clear();
    window.journal = &files.journal;
    RunTest(TestOf(s.blockKB));
    const std::string kb = std::to_string(s.blockKB) + "KB";
    EXPECT_EQ(window.statuses,
              (std::vector<std::string>{
                  "Preparing...", "Preparing... Random Read " + kb, "Random Read " + kb + " [1/2]",
                  "Random Read " + kb + " [2/2]", "Preparing... Random Write " + kb,
                  "Random Write " + kb + " [1/2]", "Random Write " + kb + " [2/2]"}));
    EXPECT_EQ(window.scores, 6);
    EXPECT_GT(Score(ReadSlot(s.blockKB)), 0.0);
    EXPECT_GT(Score(ReadSlot(s.blockKB) + 1), 0.0);
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

TEST_F(RandomTestCase, PassesEndOnlyAfterWholeBatches) {
  const struct {
    int fireAfter;
    uint64_t batches;
  } timings[] = {{1, 1}, {7, 1}, {19, 1}, {20, 1}, {21, 2}, {159, 8}, {161, 9}};
  for (const Shape& s : SHAPES) {
    for (const auto& timing : timings) {
      files.opens.clear();
      FireAfterTransfers({timing.fireAfter});
      RunTest(TestOf(s.blockKB));
      for (const auto& pass : PassFiles()) {
        // Integer division rounds up to whole batches. Fired after 21, a 512 KB pass makes (21 +
        // 19) / 20 = 2 batches or 40 transfers, a 4 KB pass (21 + 159) / 160 = 1 batch or 160.
        const uint64_t expected =
            ((static_cast<uint64_t>(timing.fireAfter) + s.batch - 1) / s.batch) * s.batch;
        EXPECT_EQ(pass.transfers, expected) << s.blockKB << " KB, fired after " << timing.fireAfter;
      }
    }
  }
}

TEST_F(RandomTestCase, FourKBPassOfOneBatchScoresItsRate) {
  FireAfterTransfers({100});
  RunTest(TEST_4K);
  // Time is up after 100 transfers but the batch is finished, so 160 × 4.096 kB = 655.36 kB count
  // over 6000 ms.
  EXPECT_NEAR(Score(4), 4.096 * 160 / 6000, 1e-12);  // about 0.1092 MB/s
  EXPECT_NEAR(Score(5), 0.10922666, 1e-8);
}

TEST_F(RandomTestCase, PositionsLieOnBlockBoundariesInsideTheFile) {
  // 1000 MB and a size past 4 GiB, where 32-bit positions would wrap.
  for (const char* size : {"1000", "5000"}) {
    for (const Shape& s : SHAPES) {
      // A transfer's file is an index into opens, so both lists are emptied together.
      files.transfers.clear();
      files.opens.clear();
      spec.sizeBytes = std::stoull(size) * MiB;
      FireAfterTransfers({2000});
      RunTest(TestOf(s.blockKB));
      const uint64_t fileBytes = std::stoull(size) * MiB;
      uint64_t highest = 0;
      std::size_t checked = 0;
      for (const auto& t : files.transfers) {
        if (files.opens[t.file].mode != platform::OpenMode::OpenExisting) continue;
        ASSERT_EQ(t.offset % s.blockBytes, 0u);
        ASSERT_LE(t.offset + s.blockBytes, fileBytes);  // the file never grows
        ASSERT_EQ(t.bytes, s.blockBytes);
        highest = std::max(highest, t.offset);
        ++checked;
      }
      // Read and write each have a warm-up and at least one scored pass, and each pass makes 2000
      // transfers or more: 4 × 2000.
      EXPECT_GE(checked, 8000u);
      EXPECT_GT(highest, fileBytes - fileBytes / 50) << size << " MB, " << s.blockKB << " KB";
      if (fileBytes > (4ull << 30)) {
        EXPECT_GT(highest, 4ull << 30);
      }
    }
  }
}

TEST_F(RandomTestCase, FailuresShowTheDirectionsText) {
  struct Case {
    const char* name;
    int failRead, failWrite, failSeek;
    const char* text;
  };
  // The probe and 100 pre-written blocks are the first 101 writes.
  const Case cases[] = {{"read", 5, 0, 0, "read error"},
                        {"write", 0, 101 + 20 + 3, 0, "write error"},
                        {"seek", 0, 0, 3, "read error"}};
  // Write 124 lies past the 101 of the preparation, so it hits a pass. The failed seek shows the
  // read text because the read passes come first.
  for (const Case& c : cases) {
    files.fail = {};
    files.calls = {};
    files.journal.clear();
    window.boxTexts.clear();
    window.Clear();
    window.journal = &files.journal;
    files.fail.read = c.failRead;
    files.fail.write = c.failWrite;
    files.fail.seek = c.failSeek;
    RunTest(TEST_512K);
    EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{c.text}) << c.name;
    const auto box =
        std::find(files.journal.begin(), files.journal.end(), std::string("box ") + c.text);
    ASSERT_NE(box, files.journal.end());
    // The file is closed before the box appears, and after a failed write it is flushed before
    // that.
    EXPECT_EQ(*(box - 1), "close") << c.name;
    if (c.failWrite != 0) {
      EXPECT_EQ(*(box - 2), "flush");
    }
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

}  // namespace
}  // namespace vqx::bench
