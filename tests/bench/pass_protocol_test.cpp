// The end of a pass: late write errors that only the close reports.
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using PassEndTest = EngineTest;

TEST_F(PassEndTest, AFailedCloseAfterAWritePassIsAWriteError) {
  struct Case {
    const char* name;
    std::function<void(BenchmarkContext&)> test;
  };
  const Case cases[] = {
      {"sequential", [](BenchmarkContext& c) { SequentialTest(c); }},
      {"random 512KB", [](BenchmarkContext& c) { RandomTest(c, 512, c.score[2], c.score[3]); }},
      {"random 4KB", [](BenchmarkContext& c) { RandomTest(c, 4, c.score[4], c.score[5]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closes: the probe, the pre-writing, two read passes, then the write warm-up.
    for (const int failedClose : {3, 5}) {
      files.fail = {};
      files.calls = {};
      window.boxTexts.clear();
      window.messages.clear();
      context.running.store(1);
      files.fail.close = failedClose;
      files.fail.error = EIO;
      RunPrepared([&] { c.test(context); });
      if (failedClose == 3) {
        EXPECT_TRUE(window.boxTexts.empty()) << "a read pass's close changes nothing";
      } else {
        ASSERT_EQ(window.BoxFirstLines(), std::vector<std::string>{"write error"});
        EXPECT_NE(window.boxTexts[0].find("\nInput/output error: /mnt/c/VeskQuarrim"),
                  std::string::npos)
            << window.boxTexts[0];
      }
      ExpectRunEnded();
      ExpectNothingLeft();
    }
  }
}

}  // namespace
}  // namespace vqx::bench
