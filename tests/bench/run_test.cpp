// A run's life: which tests each of the five runs, in which order, the pass
// length by the clock, stops, cuts, and that every run ends with its clean-up
// and one OnDone.
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using RunTestCase = EngineTest;

TEST(RandomSource, StartsWithThePublishedSequenceAndGoesOnAcrossRuns) {
  RandomSource random;
  EXPECT_EQ(random.Next(), 3701687786u);
  EXPECT_EQ(random.Next(), 458299110u);
  EXPECT_EQ(random.Next(), 2500872618u);
  EXPECT_EQ(random.Next(), 3633119408u);
}

// A pass lasts the spec's length by the clock, whatever else happens.
TEST_F(RunTestCase, APassEndsWhenItsLengthHasRunOutByTheClock) {
  spec.passLengthMs = 250;
  spec.sizeBytes = 4 * MiB;
  FireAfterTransfers({1 << 30});  // the fixture never moves the clock
  clock.step = 100;               // every reading moves it by 100 ms
  RunTest(TEST_SEQ);
  // Every pass read the clock at its start and after each sweep of 4 blocks:
  // at +100, +200 it goes on, at +300 it is over.
  for (const auto& pass : PassFiles()) EXPECT_EQ(pass.transfers, 12u);
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(RunTestCase, EachEntryPointRunsItsTestsOnly) {
  struct Case {
    const char* name;
    std::size_t test;
    std::vector<int> scores;
    std::vector<std::string> firstTexts;  // first text of each test, in order
  };
  const Case cases[] = {
      {"All",
       TEST_ALL,
       {0, 1, 2, 3, 4, 5, 6, 7},
       {"Preparing... Sequential Read", "Preparing... Random Read 512KB",
        "Preparing... Random Read 4KB", "Preparing... Random Read (QD=32)"}},
      {"Sequential", TEST_SEQ, {0, 1}, {"Preparing... Sequential Read"}},
      {"Random512KB", TEST_512K, {2, 3}, {"Preparing... Random Read 512KB"}},
      {"Random4KB", TEST_4K, {4, 5}, {"Preparing... Random Read 4KB"}},
      {"Random4KB32QD", TEST_4KQD32, {6, 7}, {"Preparing... Random Read (QD=32)"}},
  };
  for (const Case& c : cases) {
    window.Clear();
    window.journal = &files.journal;
    spec.dataMode = 1;
    FireAfterTransfers({300});
    RunTest(c.test);
    for (int i = 0; i < SCORE_COUNT; ++i) {
      const bool written = std::find(c.scores.begin(), c.scores.end(), i) != c.scores.end();
      EXPECT_EQ(Score(i) > 0.0, written) << c.name << " score " << i;
      if (!written) {
        EXPECT_EQ(Score(i), 0.0) << c.name;
      }
    }
    std::vector<std::string> firsts;
    for (const auto& text : window.statuses) {
      if (text.rfind("Preparing... ", 0) == 0 && text.find(" Read") != std::string::npos) {
        firsts.push_back(text);
      }
    }
    EXPECT_EQ(firsts, c.firstTexts) << c.name;
    EXPECT_TRUE(window.boxTexts.empty()) << c.name;
    EXPECT_EQ(result.spec.dataMode, 1);
    EXPECT_EQ(result.spec.test, c.test);
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

// The devices of the run's location, read once at its start, without their
// serial numbers unless the spec keeps them.
class OneDiskReader final : public platform::DriveDeviceReader {
 public:
  platform::DriveDevices DevicesOf(const std::string& folder) override {
    folders.push_back(folder);
    platform::DriveDevices facts;
    facts.none = platform::NoDevice::None;
    facts.fsType = "ext4";
    facts.blockDevices = {"/dev/vda"};
    facts.disks.push_back({});
    facts.disks[0].path = "/dev/vda";
    facts.disks[0].serial = "overlayblk";
    return facts;
  }
  std::vector<std::string> folders;
};

TEST_F(RunTestCase, TheResultNamesTheDevicesOfItsLocationAndTheirSerialsOnlyWhenKept) {
  for (const bool keep : {false, true}) {
    window.Clear();
    window.journal = &files.journal;
    OneDiskReader reader;
    services.devices = &reader;
    spec.keepSerial = keep;
    RunTest(TEST_SEQ);
    EXPECT_EQ(reader.folders, std::vector<std::string>{LOCATION});
    ASSERT_EQ(result.device.disks.size(), 1u);
    EXPECT_EQ(result.device.disks[0].device, "/dev/vda");
    EXPECT_EQ(result.device.disks[0].serial, keep ? "overlayblk" : "");
    ExpectRunEnded();
  }
}

TEST_F(RunTestCase, StopSkipsTheRemainingTests) {
  FireAfterTransfers({150});
  onPassTransfer = [this](int pass, int) {
    if (pass == 1) StopRun();
  };
  RunTest(TEST_ALL);
  EXPECT_EQ(StatusesFrom("Preparing... Sequential"),
            (std::vector<std::string>{"Preparing... Sequential Read", "Sequential Read [1/1]"}));
  for (const auto& open : files.opens) EXPECT_NE(open.hint, platform::AccessHint::Random);
  EXPECT_GT(Score(0), 0.0);
  for (int i = 1; i < SCORE_COUNT; ++i) EXPECT_EQ(Score(i), 0.0);
  ExpectRunEnded();
  ExpectNothingLeft();
}

// A second stop request: the warm-up ends at its next checkpoint and the
// scored pass that a first request still lets run never starts.
TEST_F(RunTestCase, RunCutShortCleansUpWithoutAnotherPass) {
  FireAfterTransfers({1000000});  // the timer never fires by itself
  onPassTransfer = [this](int pass, int transfers) {
    if (pass == 0 && transfers == 3) CurrentRun().CutShort();
  };
  RunTest(TEST_SEQ);
  EXPECT_EQ(StatusesFrom("Preparing... Sequential"),
            std::vector<std::string>{"Preparing... Sequential Read"});
  EXPECT_EQ(Score(0), 0.0);
  EXPECT_TRUE(window.boxTexts.empty());
  ExpectRunEnded();
  ExpectNothingLeft();
  // The next run is not cut.
  onPassTransfer = nullptr;
  passesStarted = 0;
  FireAfterTransfers({5});
  RunTest(TEST_SEQ);
  EXPECT_GT(Score(1), 0.0);
}

// What a process that must end at once tells the user it leaves behind.
TEST_F(RunTestCase, LeftBehindNamesTheRunsFileUntilItIsRemoved) {
  std::vector<std::string> seen;
  FireAfterTransfers({5});
  std::string said;
  onPassTransfer = [&](int, int) {
    seen.push_back(CurrentRun().LeftBehindPath());
    said = CurrentRun().LeftBehindText();
  };
  RunTest(TEST_SEQ);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().rfind(std::string(LOCATION) + "/VeskQuarrim", 0), 0u) << seen.front();
  EXPECT_EQ(seen.front().substr(seen.front().size() - 4), ".tmp");
  EXPECT_EQ(said, "The drive does not answer; the run ended without removing " + seen.back());
  EXPECT_EQ(CurrentRun().LeftBehindText(), "");
  EXPECT_EQ(CurrentRun().LeftBehindPath(), "");
}

TEST_F(RunTestCase, FailureInALaterTestSkipsTheRestAndCleansUp) {
  files.fail.read = 1 + 2 * 100 + 25;  // inside the 512 KB read warm-up
  FireAfterTransfers({100});
  RunTest(TEST_ALL);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{"read error"});
  EXPECT_GT(Score(0), 0.0);
  EXPECT_GT(Score(1), 0.0);
  for (int i = 2; i < SCORE_COUNT; ++i) EXPECT_EQ(Score(i), 0.0);
  EXPECT_EQ(window.statuses.back(), "Preparing... Random Read 512KB");
  ExpectRunEnded();
  ExpectNothingLeft();
}

// Whether a stop took anything from the run decides what vqx-cli reports.
TEST_F(RunTestCase, TellsWhetherTheTestsRanToTheirEnd) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool finished;
  };
  const Case cases[] = {
      {"undisturbed", [] {}, true},
      {"stop during the clean-up",
       [this] {
         // The first deletion is the probe's, the second the clean-up's.
         files.onDeleteFile = [this](const std::string&) {
           if (files.calls.deleteFile == 2) StopRun();
         };
       },
       true},
      {"stop in the last pass",
       [this] {
         window.onStatus = [this](const std::string& status) {
           if (status == "Sequential Write [1/1]") StopRun();
         };
       },
       false},
      {"failure", [this] { files.fail.flush = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.onDeleteFile = nullptr;
    window.onStatus = nullptr;
    files.fail = {};
    files.calls = {};
    c.arrange();
    RunTest(TEST_SEQ);
    EXPECT_EQ(result.testsFinished, c.finished);
    ExpectNothingLeft();
  }
}

}  // namespace
}  // namespace vqx::bench
