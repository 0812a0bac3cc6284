// The five worker entry points: which tests run, in which order, and that
// every run ends with its clean-up and one WM_BENCH_DONE.
#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using WorkerEntryTest = EngineTest;

// The generator's state outlives a single test, so the reset comes first; without it the values
// would depend on what had drawn numbers before. The four draws are compared in order, which also
// pins how the state advances.
TEST(RandomSource, StartsWithThePublishedSequence) {
  ResetRandomForTesting();
  EXPECT_EQ(NextRandom(), 3701687786u);
  EXPECT_EQ(NextRandom(), 458299110u);
  EXPECT_EQ(NextRandom(), 2500872618u);
  EXPECT_EQ(NextRandom(), 3633119408u);
}

// Drives a whole sequential run on local fakes instead of the fixture. The checks sit in the
// window's timer hook, so they run on each timer start, while the worker is setting up a pass.
TEST(PassTimer, ClearsTheFlagOnlyForItsOwnIdentifier) {
  testing::RecordingBenchWindow window;
  BenchmarkContext context;
  context.window = &window;
  // A stop request is a 0 in this flag, so it has to be 1 before the worker starts.
  context.running.store(1);
  // A pass sets the flag; another timer's identifier leaves it alone.
  window.onSetTimer = [&](uint32_t) {
    EXPECT_TRUE(PassTimerActive());
    OnPassTimer(&window, PASS_TIMER_ID + 1);
    EXPECT_TRUE(PassTimerActive());
    // Earlier passes have already added kills, so the count is taken just before firing and must
    // grow by exactly one.
    const std::size_t kills = window.timerKills.size();
    // Firing from inside the hook ends the pass at once, so the test never waits for the 250 ms it
    // configures.
    EXPECT_TRUE(window.FireTimer());
    EXPECT_EQ(window.timerKills.size(), kills + 1);
    EXPECT_FALSE(PassTimerActive());
  };
  testing::FakeFileService files;
  testing::FakeClock clock;
  testing::FakeDriveLocator drives;
  files.folders.insert("/d");
  drives.locations['D'] = "/d";
  // The services hold pointers to the fakes on this stack frame. They are replaced with empty ones
  // after the run so that no later test reaches a destroyed fake.
  SetEngineServices({&files, &clock, &drives, 250, "vqx"});
  context.testDrive = "D";
  context.testSizeText = "4";
  BenchWorkerSequential(&context);
  SetEngineServices(EngineServices{});
  EXPECT_FALSE(PassTimerActive());
  ASSERT_FALSE(window.timerStarts.empty());
  EXPECT_EQ(window.timerStarts.front().elapseMs, 250u);
  // One kill for each start means no pass leaves its timer running. The loop below adds that the
  // neighbouring identifier was never killed.
  EXPECT_EQ(window.timerKills.size(), window.timerStarts.size());
  for (const uint32_t id : window.timerKills) EXPECT_EQ(id, PASS_TIMER_ID);
}

TEST_F(WorkerEntryTest, EachEntryPointRunsItsTestsOnly) {
  // Each test owns two neighbouring scores, read first and write second: the 4 KB test, third in
  // order, has 4 and 5.
  struct Case {
    const char* name;
    unsigned (*entry)(void*);
    std::vector<int> scores;
    std::vector<std::string> firstTexts;  // first text of each test, in order
  };
  const Case cases[] = {
      {"All",
       BenchWorkerAll,
       {0, 1, 2, 3, 4, 5, 6, 7},
       {"Preparing... Sequential Read", "Preparing... Random Read 512KB",
        "Preparing... Random Read 4KB", "Preparing... Random Read (QD=32)"}},
      {"Sequential", BenchWorkerSequential, {0, 1}, {"Preparing... Sequential Read"}},
      {"Random512KB", BenchWorkerRandom512KB, {2, 3}, {"Preparing... Random Read 512KB"}},
      {"Random4KB", BenchWorkerRandom4KB, {4, 5}, {"Preparing... Random Read 4KB"}},
      {"Random4KB32QD", BenchWorkerRandom4KB32QD, {6, 7}, {"Preparing... Random Read (QD=32)"}},
  };
  for (const Case& c : cases) {
    window.messages.clear();
    context.running.store(1);
    context.testDataMode.store(1);
    // The marker -1.0 differs from any measured score and from zero, so a score that was touched
    // by the wrong entry point shows up.
    for (auto& score : context.score) score.store(-1.0);
    FireAfterTransfers({300});
    EXPECT_EQ(c.entry(&context), 0u);
    for (int i = 0; i < SCORE_COUNT; ++i) {
      const bool written = std::find(c.scores.begin(), c.scores.end(), i) != c.scores.end();
      EXPECT_EQ(context.score[i].load() > 0.0, written) << c.name << " score " << i;
      if (!written) {
        EXPECT_EQ(context.score[i].load(), -1.0) << c.name;
      }
    }
    std::vector<std::string> firsts;
    for (const auto& text : window.StatusTexts()) {
      // Pass texts such as "Sequential Read [1/1]" lack the prefix and write texts lack " Read",
      // which leaves the text that opens each test.
      if (text.rfind("Preparing... ", 0) == 0 && text.find(" Read") != std::string::npos) {
        firsts.push_back(text);
      }
    }
    EXPECT_EQ(firsts, c.firstTexts) << c.name;
    EXPECT_TRUE(window.boxTexts.empty()) << c.name;
    // The last message is the done message, so the closing status is the one before it. It carries
    // no text, just the mode, which follows from the data mode 1 set above.
    const auto& last = window.messages[window.messages.size() - 2];
    EXPECT_EQ(last.id, WM_BENCH_STATUS);
    EXPECT_FALSE(last.status.has_value());
    EXPECT_EQ(last.mode, "<All 0x00, 0Fill>");
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

TEST_F(WorkerEntryTest, StopSkipsTheRemainingTests) {
  FireAfterTransfers({150});
  onPassTransfer = [this](int pass, int) {
    // Pass 0 is the warm-up and pass 1 the scored read. A first stop lets the pass under way
    // finish, so score 0 is still written while the write direction never starts.
    if (pass == 1) context.running.store(0);
  };
  BenchWorkerAll(&context);
  EXPECT_EQ(StatusesFrom("Preparing... Sequential"),
            (std::vector<std::string>{"Preparing... Sequential Read", "Sequential Read [1/1]"}));
  // Random tests open their file with the Random hint, so its absence shows that none of them got
  // as far as opening one.
  for (const auto& open : files.opens) EXPECT_NE(open.hint, platform::AccessHint::Random);
  EXPECT_GT(context.score[0].load(), 0.0);
  for (int i = 1; i < SCORE_COUNT; ++i) EXPECT_EQ(context.score[i].load(), -1.0);
  ExpectRunEnded();
  ExpectNothingLeft();
}

// A second stop request: the warm-up ends at its next checkpoint and the
// scored pass that a first request still lets run never starts.
TEST_F(WorkerEntryTest, RunCutShortCleansUpWithoutAnotherPass) {
  FireAfterTransfers({1000000});  // the timer never fires by itself
  onPassTransfer = [this](int pass, int transfers) {
    if (pass == 0 && transfers == 3) CutRunShort(context);
  };
  BenchWorkerSequential(&context);
  EXPECT_EQ(StatusesFrom("Preparing... Sequential"),
            std::vector<std::string>{"Preparing... Sequential Read"});
  EXPECT_EQ(context.score[0].load(), -1.0);
  EXPECT_TRUE(window.boxTexts.empty());
  ExpectRunEnded();
  ExpectNothingLeft();
  // The next run is not cut.
  onPassTransfer = nullptr;
  // The hook is removed and the pass count restarted so the second run begins like a first one.
  // Its write score, the last thing measured, proves that the cut did not carry over.
  passesStarted = 0;
  FireAfterTransfers({5});
  context.running.store(1);
  BenchWorkerSequential(&context);
  EXPECT_GT(context.score[1].load(), 0.0);
}

// What a process that must end at once tells the user it leaves behind.
TEST_F(WorkerEntryTest, LeftBehindNamesTheRunsFileUntilItIsRemoved) {
  std::vector<std::string> seen;
  FireAfterTransfers({5});
  // The path exists only while the run does, so it is sampled during the transfers and compared
  // with the empty answers after the run.
  onPassTransfer = [&](int, int) { seen.push_back(LeftBehindPath()); };
  BenchWorkerSequential(&context);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().rfind(std::string(LOCATION) + "/VeskQuarrim", 0), 0u) << seen.front();
  EXPECT_EQ(seen.front().substr(seen.front().size() - 4), ".tmp");
  EXPECT_EQ(LeftBehindText(context), "");
  EXPECT_EQ(LeftBehindPath(), "");
}

TEST_F(WorkerEntryTest, FailureInALaterTestSkipsTheRestAndCleansUp) {
  // The sequential read uses two passes of 100 reads, warm-up and scored, so a count of 226 lies
  // about a quarter into the next warm-up. Both sequential scores exist by then.
  files.fail.read = 1 + 2 * 100 + 25;  // inside the 512 KB read warm-up
  FireAfterTransfers({100});
  BenchWorkerAll(&context);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{"read error"});
  EXPECT_GT(context.score[0].load(), 0.0);
  EXPECT_GT(context.score[1].load(), 0.0);
  for (int i = 2; i < SCORE_COUNT; ++i) EXPECT_EQ(context.score[i].load(), -1.0);
  EXPECT_EQ(window.StatusTexts().back(), "Preparing... Random Read 512KB");
  ExpectRunEnded();
  ExpectNothingLeft();
}

// Whether a stop took anything from the run decides what vqx-cli reports.
TEST_F(WorkerEntryTest, TellsWhetherTheTestsRanToTheirEnd) {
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
           if (files.calls.deleteFile == 2) context.running.store(0);
         };
       },
       true},
      {"stop in the last pass",
       [this] {
         window.onSetTimer = [this](uint32_t) {
           // One pass in each direction, each with its warm-up, makes four timers, so the fourth
           // start belongs to the scored write pass.
           if (window.timerStarts.size() == 4) context.running.store(0);
         };
       },
       false},
      {"failure", [this] { files.fail.flush = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context and fakes are shared by all cases. Hooks, counters and planned failures must be
    // reset before arrange(), because the cases compare counts such as the second deletion or the
    // fourth timer.
    files.onDeleteFile = nullptr;
    window.onSetTimer = nullptr;
    window.timerStarts.clear();
    files.fail = {};
    files.calls = {};
    context.running.store(1);
    c.arrange();
    BenchWorkerSequential(&context);
    EXPECT_EQ(LastRunFinishedItsTests(), c.finished);
    ExpectNothingLeft();
  }
}

}  // namespace
}  // namespace vqx::bench
