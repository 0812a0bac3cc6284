// The end of a pass: late write errors that only the close reports.
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using PassEndTest = EngineTest;

TEST_F(PassEndTest, AFailedCloseAfterAWritePassIsAWriteError) {
  struct Case {
    const char* name;
    std::size_t test;
  };
  const Case cases[] = {
      {"sequential", TEST_SEQ},
      {"random 512KB", TEST_512K},
      {"random 4KB", TEST_4K},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closes: the probe, the pre-writing, two read passes, then the write warm-up.
    for (const int failedClose : {3, 5}) {
      files.fail = {};
      files.calls = {};
      window.boxTexts.clear();
      window.Clear();
    window.journal = &files.journal;
      files.fail.close = failedClose;
      files.fail.error = EIO;
      RunTest(c.test);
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
