// The queued test in direct mode on btrfs, which checksums every block it
// reads in the reader's own pages: a block that another request overwrites
// while it is checked fails the check, the read fails with EIO and btrfs
// counts a corruption on its disk for good. A loop-mounted image of the
// test's own, through both backends.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "bench/bench_tests.h"
#include "bench/io_mode.h"
#include "bench/run.h"
#include "loop_image.h"
#include "platform/linux/async_backends.h"
#include "support/recording_run_observer.h"

namespace vqx::bench {
namespace {

namespace fs = std::filesystem;

// The sum of the *.corruption_errs lines of `btrfs device stats`, or nothing
// when the tool gave none.
std::optional<long> CorruptionErrors(const std::string& mountPoint) {
  FILE* out = popen(("btrfs device stats " + mountPoint + " 2>/dev/null").c_str(), "r");
  if (out == nullptr) return std::nullopt;
  std::optional<long> sum;
  char line[256];
  while (fgets(line, sizeof line, out) != nullptr) {
    const char* key = strstr(line, ".corruption_errs");
    if (key == nullptr) continue;
    sum = sum.value_or(0) + strtol(key + strlen(".corruption_errs"), nullptr, 10);
  }
  pclose(out);
  return sum;
}

std::size_t QueuedTest() {
  for (std::size_t i = 0; i < BENCH_TESTS.size(); ++i) {
    if (BENCH_TESTS[i].queueDepth == 32) return i;
  }
  return 0;
}

class QueuedBtrfsTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { btrfs_ = new testing::LoopImage("btrfs", 160); }
  static void TearDownTestSuite() {
    delete btrfs_;
    btrfs_ = nullptr;
  }
  void SetUp() override {
    if (btrfs_->path().empty()) GTEST_SKIP() << btrfs_->why();
    if (std::string(GetParam()) == "uring" && !platform::linux_detail::UringAvailable()) {
      GTEST_SKIP() << "io_uring is refused here";
    }
    setenv("VQX_ASYNC", GetParam(), 1);
  }
  void TearDown() override { unsetenv("VQX_ASYNC"); }

  static testing::LoopImage* btrfs_;
};
testing::LoopImage* QueuedBtrfsTest::btrfs_ = nullptr;

TEST_P(QueuedBtrfsTest, DirectReadsAndWritesPassTheChecksumsAndCountNoCorruption) {
  const std::optional<long> before = CorruptionErrors(btrfs_->path());
  ASSERT_TRUE(before.has_value()) << "btrfs device stats said nothing";

  RunSpec spec;
  spec.location = {btrfs_->path(), std::nullopt, 'T'};
  spec.sizeBytes = 16u << 20;
  spec.passes = 1;
  spec.passLengthMs = 300;
  spec.ioMode = IO_MODE_DIRECT;
  spec.test = QueuedTest();
  RunTexts texts;
  texts.diskReadError = "read error";
  texts.diskWriteError = "write error";
  texts.diskCreateFileError = "create error";
  texts.diskCapacityError = "capacity error";
  vqx::testing::RecordingRunObserver observer;
  {
    bench::Run run(spec, texts, RunServices{}, observer);
    ASSERT_TRUE(run.Start(platform::BeginWorkerThread));
    while (!run.Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  EXPECT_TRUE(observer.boxTexts.empty()) << observer.boxTexts.front();
  EXPECT_GT(observer.last.results[6].mbps, 0.0);
  EXPECT_GT(observer.last.results[7].mbps, 0.0);
  EXPECT_EQ(CorruptionErrors(btrfs_->path()), before);
  EXPECT_TRUE(fs::is_empty(btrfs_->path())) << "the run left something behind";
}

std::string BackendLabel(const ::testing::TestParamInfo<const char*>& backend) {
  return backend.param;
}

INSTANTIATE_TEST_SUITE_P(Backends, QueuedBtrfsTest, ::testing::Values("uring", "threads"),
                         BackendLabel);

}  // namespace
}  // namespace vqx::bench
