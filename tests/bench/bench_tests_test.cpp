// The table of the five tests says what each entry point really does.
#include "bench/bench_tests.h"

#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using BenchTestsTable = EngineTest;

TEST_F(BenchTestsTable, EachEntryWritesTheSlotsItsRowNames) {
  for (std::size_t index = 0; index < BENCH_TESTS.size(); ++index) {
    const BenchTest& test = BENCH_TESTS[index];
    SCOPED_TRACE(test.name);
    files.transfers.clear();
    files.opens.clear();
    passesStarted = 0;
    FireAfterTransfers({200});
    RunTest(index);
    for (int i = 0; i < SCORE_COUNT; ++i) {
      const bool written = test.firstSlot < 0 || i == test.firstSlot || i == test.firstSlot + 1;
      EXPECT_EQ(Score(i) > 0.0, written) << SCORE_NAMES[i];
    }
    if (test.firstSlot >= 0) {
      // Every transfer of the passes has the row's block size.
      for (const auto& t : files.transfers) {
        if (files.opens[t.file].mode == platform::OpenMode::OpenExisting) {
          ASSERT_EQ(t.bytes, test.blockBytes);
        }
      }
      std::size_t queued = 0;
      for (const auto& open : files.opens) queued += open.async ? 1 : 0;
      EXPECT_EQ(queued > 0, test.queueDepth == 32);
    }
    ExpectNothingLeft();
  }
}

}  // namespace
}  // namespace vqx::bench
