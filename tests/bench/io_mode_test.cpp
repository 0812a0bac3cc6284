// The direct I/O mode of a run on the doubles: which opens it reaches, the
// refusal of a drive that does not take it, and the drive share of each result.
#include <errno.h>

#include "bench/io_mode.h"
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

// Storage counters that the fake file service's transfers drive: every byte
// read reaches the "drive", half of every byte written does.
class FakeCounters final : public platform::IoCounterSource {
 public:
  class Watch final : public platform::IoCounterWatch {
   public:
    explicit Watch(FakeCounters& owner) : owner_(owner) {}
    bool HasBlockDevice() const override { return owner_.blockDevice; }
    platform::IoCounterSample Sample() override {
      return {owner_.read, owner_.written, owner_.read, owner_.written};
    }

   private:
    FakeCounters& owner_;
  };
  std::unique_ptr<platform::IoCounterWatch> Watch(const platform::FileSystemId& fs) override {
    watched.push_back(fs);
    return std::make_unique<class Watch>(*this);
  }

  bool blockDevice = true;
  uint64_t read = 0;
  uint64_t written = 0;
  std::vector<platform::FileSystemId> watched;
};

class IoModeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services.counters = &counters;
    CountTransfers();
    spec.sizeBytes = 4 * MiB;
  }

  // Keeps whatever else the fake's transfers drive (the pass timer).
  void CountTransfers() {
    files.onTransfer = [this, next = files.onTransfer] {
      const testing::FakeTransfer& t = files.transfers.back();
      if (t.write) {
        counters.written += t.bytes / 2;
      } else {
        counters.read += t.bytes;
      }
      if (next) next();
    };
  }

  FakeCounters counters;
};

TEST_F(IoModeTest, TheRunsModeReachesEveryOpenButTheWritabilityProbe) {
  for (const IoMode mode : {IO_MODE_CACHED, IO_MODE_DIRECT}) {
    files.opens.clear();
    files.directIoChecks.clear();
    spec.ioMode = mode;
    RunTest(TEST_ALL);
    const platform::IoMode expected = PlatformIoMode(mode);
    ASSERT_GE(files.opens.size(), 2u + 16u);  // probe, preparation, 8 directions x 2 passes
    // Eight bytes from a static array can never go past the cache.
    EXPECT_EQ(files.opens[0].io, platform::IoMode::Cached);
    for (std::size_t i = 1; i < files.opens.size(); ++i) {
      EXPECT_EQ(files.opens[i].io, expected) << "mode " << mode << ", open " << i;
    }
    EXPECT_TRUE(files.opens.back().async);
    EXPECT_EQ(files.directIoChecks.size(), IsDirect(mode) ? 1u : 0u);
    EXPECT_TRUE(window.boxTexts.empty());
    ExpectNothingLeft();
  }
}

TEST_F(IoModeTest, AModeChosenDuringARunTakesEffectWithTheNextRun) {
  spec.ioMode = IO_MODE_DIRECT;
  // The spec is the run's own copy: the window's later choice is another spec's.
  window.onStatus = [this](const std::string&) { spec.ioMode = IO_MODE_CACHED; };
  RunTest(TEST_SEQ);
  for (const auto& open : PassFiles()) EXPECT_EQ(open.io, platform::IoMode::Direct);
}

TEST_F(IoModeTest, TheDirectPreparationIsFlushedSoThatReadsFindItOnTheDrive) {
  for (const IoMode mode : {IO_MODE_CACHED, IO_MODE_DIRECT}) {
    files.opens.clear();
    spec.ioMode = mode;
    RunTest(TEST_SEQ);
    ASSERT_GE(files.opens.size(), 2u);
    EXPECT_EQ(files.opens[1].mode, platform::OpenMode::CreateNew);
    EXPECT_EQ(files.opens[1].flushed, IsDirect(mode)) << mode;
  }
}

TEST_F(IoModeTest, ADriveThatRefusesDirectIoGetsTheTextAndKeepsNothing) {
  // The second line says why, like every failure's cause, and names the drive
  // as the drive list shows it: the run's own folder is gone by then.
  const struct {
    platform::DirectIoFacts facts;
    const char* why;
  } cases[] = {
      {{0, false, false}, "Invalid argument"},
      {{0, false, true}, "The file system keeps its files in memory"},
      {{8192, true, false}, "Direct transfers must be multiples of 8192 bytes"},
  };
  for (const auto& c : cases) {
    files.opens.clear();
    files.directIoChecks.clear();
    window.boxTexts.clear();
    window.Clear();
    window.journal = &files.journal;
    files.directIo = platform::Status::FromErrno(EINVAL);
    files.directIoFacts = c.facts;
    spec.ioMode = IO_MODE_DIRECT;
    RunTest(TEST_ALL);
    ASSERT_EQ(files.directIoChecks.size(), 1u);
    const std::string& folder = files.directIoChecks[0];
    EXPECT_EQ(folder.rfind(std::string(LOCATION) + "/VeskQuarrim", 0), 0u);
    EXPECT_EQ(window.boxTexts,
              std::vector<std::string>{"no direct\n" + std::string(c.why) + ": C: /mnt/c"});
    EXPECT_EQ(files.opens.size(), 1u) << "only the probe: no test file is written";
    for (int i = 0; i < SCORE_COUNT; ++i) EXPECT_EQ(Score(i), 0.0);
    EXPECT_EQ(window.scores, 0);
    ExpectNothingLeft();
    ExpectRunEnded();
  }
}

TEST_F(IoModeTest, EachScoredPassCountsTowardsItsResultsShareAndTheWarmUpDoesNot) {
  spec.ioMode = IO_MODE_DIRECT;
  FireAfterTransfers({40});  // the queued test needs transfers to see the timer
  CountTransfers();
  RunTest(TEST_ALL);
  ASSERT_TRUE(window.boxTexts.empty());
  for (int i = 0; i < SCORE_COUNT; ++i) {
    const DriveShare share = result.results[i].share;
    EXPECT_GT(share.bytesMoved, 0u) << SCORE_NAMES[i];
    EXPECT_EQ(SharePercent(share), i % 2 == 0 ? 100.0 : 50.0) << SCORE_NAMES[i];
  }
  // The one scored pass's 40 blocks; the warm-up's 40 are not in it.
  EXPECT_EQ(result.results[0].share.bytesMoved, 40 * MiB);
  EXPECT_FALSE(counters.watched.empty());
  // The run's folder's file system, as the open folder tells it.
  for (const auto& fs : counters.watched) EXPECT_EQ(fs, files.folderFileSystem);
}

TEST_F(IoModeTest, AFolderWithoutABlockDeviceGivesUnknownSharesNeverZero) {
  counters.blockDevice = false;
  RunTest(TEST_4K);
  EXPECT_EQ(SharePercentText(result.results[4].share), "unknown");
  EXPECT_EQ(SharePercentText(result.results[5].share), "unknown");
  EXPECT_EQ(result.results[0].share.bytesMoved, 0u);  // not run: nothing to say
}


TEST(IoModeTexts, TitleReportAndCommandLineWords) {
  EXPECT_TRUE(IsDirect(IO_MODE_DIRECT));
  EXPECT_FALSE(IsDirect(7));  // a hand-edited value acts as cached
  EXPECT_EQ(IoModeReportText(IO_MODE_DIRECT), " <Direct I/O>");
  EXPECT_EQ(IoModeReportText(IO_MODE_CACHED), "");
  EXPECT_STREQ(IoModeWord(IO_MODE_DIRECT), "direct");
  EXPECT_STREQ(IoModeWord(-1), "cached");
  EXPECT_EQ(JoinModeTexts("<All 0xFF, 1Fill>", "<Direct>"), "<All 0xFF, 1Fill> <Direct>");
  EXPECT_EQ(JoinModeTexts("", "<Direct>"), "<Direct>");
  EXPECT_EQ(JoinModeTexts("<All 0x00, 0Fill>", ""), "<All 0x00, 0Fill>");
}

}  // namespace
}  // namespace vqx::bench
