/*
 * Plays runs of the benchmark through the main window's buttons and checks what the page shows at
 * each stage. The tests stand in for the worker: they post its messages, then clear running and
 * worker themselves. A click that starts a run sets running to 1 and stores the starter's result
 * in worker; a click during the run sets only running back to 0, and the buttons stay on Stop
 * until the end message is handled. Posted messages take effect in RunPosted, so a check on their
 * outcome has to follow that call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "main_window_fixture.h"

namespace vqx::ui {
namespace {

class RunControlTest : public MainWindowTest {
 protected:
  // The worker's last notifications and its clean-up, as the engine ends a run.
  static void FinishRun(CQuarrimDlg& dlg, test::FakeHtmlWindow& w, const std::string& mode) {
    // RunPosted comes last, so the window handles both messages with running already 0 and worker
    // already null. Delivering them earlier would show it a run whose worker is still there.
    bench::BenchWindow& bw = dlg.BenchWindowOf();
    bw.PostBenchMessage({bench::WM_BENCH_STATUS, std::nullopt, mode});
    bw.PostBenchMessage({bench::WM_BENCH_DONE, std::nullopt, std::nullopt});
    dlg.running.store(0);
    dlg.worker.store(nullptr);
    w.RunPosted();
  }

  // The look before a run and after its end: own label and tooltip on each button, and the three
  // selects usable. Random4KB32QD is the one button with class button2, as its label takes two
  // lines.
  static void ExpectIdleLook(test::FakeHtmlWindow& w) {
    const struct {
      const char* id;
      const char* cls;
      const char* title;
      const char* html;
    } looks[] = {{"All", "button1", "All", "All"},
                 {"Sequential", "button1", "Sequential", "Seq"},
                 {"Random512KB", "button1", "Random 512KB", "512K"},
                 {"Random4KB", "button1", "Random 4KB, Queue Depth=1", "4K"},
                 {"Random4KB32QD", "button2", "Random 4KB, Queue Depth=32", "4K<br>QD32"}};
    for (const auto& look : looks) {
      const test::FakeElement& e = *w.Element(look.id);
      EXPECT_EQ(e.className, look.cls) << look.id;
      EXPECT_EQ(e.title, look.title) << look.id;
      EXPECT_EQ(e.innerHtml, look.html) << look.id;
    }
    for (const char* select : {"TestDrive", "TestNumber", "TestSize"}) {
      EXPECT_FALSE(w.Element(select)->disabled) << select;
    }
  }

  // While a run goes on, and while it is stopping, all five buttons read Stop. Random4KB32QD also
  // changes its class from button2 to button1, so going back to idle must restore class, title and
  // text together.
  static void ExpectRunningLook(test::FakeHtmlWindow& w) {
    for (const char* id : {"All", "Sequential", "Random512KB", "Random4KB", "Random4KB32QD"}) {
      const test::FakeElement& e = *w.Element(id);
      EXPECT_EQ(e.className, "button1") << id;
      EXPECT_EQ(e.title, "Stop") << id;
      EXPECT_EQ(e.innerHtml, "Stop") << id;
    }
    for (const char* select : {"TestDrive", "TestNumber", "TestSize"}) {
      EXPECT_TRUE(w.Element(select)->disabled) << select;
    }
  }
};

// Scores lie in pairs, two neighbouring indices per kind of test: Random4KB owns 4 and 5. A single
// button may reset only its own pair, while All resets the eight of them.
TEST_F(RunControlTest, EachButtonStartsItsWorkerAndClearsOnlyItsScores) {
  const struct {
    const char* button;
    platform::WorkerEntry entry;
    std::vector<int> cleared;
  } cases[] = {
      {"All", bench::BenchWorkerAll, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"Sequential", bench::BenchWorkerSequential, {0, 1}},
      {"Random512KB", bench::BenchWorkerRandom512KB, {2, 3}},
      {"Random4KB", bench::BenchWorkerRandom4KB, {4, 5}},
      {"Random4KB32QD", bench::BenchWorkerRandom4KB32QD, {6, 7}},
  };
  for (const auto& c : cases) {
    // A new dialog is built in each round of one test, so what the round before left must go.
    // Without the clear, starts would hold 2 entries in the second round.
    testing::ResetPageInitialized();
    starts.clear();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    // Distinct values other than zero make an untouched score recognisable: index 3 must still
    // read 13.0 after a click on All's neighbours, and 0.0 when it was cleared.
    for (int i = 0; i < bench::SCORE_COUNT; ++i) dlg.score[i].store(10.0 + i);
    w.UserSelect("TestSize", 1);

    EXPECT_EQ(w.Click(c.button), std::optional<bool>(true)) << c.button;

    ASSERT_EQ(starts.size(), 1u) << c.button;
    EXPECT_EQ(starts[0].entry, c.entry) << c.button;
    // The worker gets a void pointer and casts it back to BenchmarkContext, so the address passed
    // must be that of the context part, which need not equal the dialog's own address.
    EXPECT_EQ(starts[0].parameter, static_cast<bench::BenchmarkContext*>(&dlg)) << c.button;
    EXPECT_EQ(dlg.running.load(), 1);
    EXPECT_EQ(dlg.worker.load(), startResult);
    EXPECT_EQ(dlg.testSizeText, "100") << "the page's values are read before the start";
    for (int i = 0; i < bench::SCORE_COUNT; ++i) {
      const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), i) != c.cleared.end();
      EXPECT_EQ(dlg.score[i].load(), cleared ? 0.0 : 10.0 + i) << c.button << " " << i;
      // The meter's class follows the score: a cleared 0.0 shows meter0, the values from 10.0 to
      // 17.0 show meter1.
      EXPECT_EQ(w.Element(bench::SCORE_NAMES[i])->className, cleared ? "meter0" : "meter1")
          << c.button << " " << i;
    }
    ExpectRunningLook(w);
    EXPECT_TRUE(MenuBarEnabled(w, false)) << c.button;
    // No worker will end this run, so the test clears the pointer itself before the dialog goes
    // out of scope.
    dlg.worker.store(nullptr);
  }
}

// The run is started with Random4KB and stopped with each of the five buttons in turn, its own
// included. Stopping must not start a second worker, so starts stays at 1.
TEST_F(RunControlTest, AnyButtonStopsTheRunAndASecondClickOnlyEnablesTheMenus) {
  for (const char* stopper : {"All", "Sequential", "Random512KB", "Random4KB", "Random4KB32QD"}) {
    testing::ResetPageInitialized();
    starts.clear();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    w.Click("Random4KB");
    ASSERT_EQ(dlg.running.load(), 1);

    w.Click(stopper);
    EXPECT_EQ(starts.size(), 1u) << stopper;
    EXPECT_EQ(dlg.running.load(), 0) << stopper;
    EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...") << stopper;
    EXPECT_TRUE(MenuBarEnabled(w, true)) << stopper;
    ExpectRunningLook(w);  // the buttons wait for the worker's end

    // Stopping phase: the worker has not ended yet.
    dlg.LockMenuBar();
    // Counting the innerHTML writes shows more than comparing texts would: an equal count proves
    // that the second click did not write the same Stopping text again.
    const std::size_t messageWrites = w.OpsOf("innerHTML").size();
    w.Click("All");
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(w.OpsOf("innerHTML").size(), messageWrites);
    EXPECT_TRUE(MenuBarEnabled(w, true));

    // Only now does the worker's end arrive, and with it the buttons leave the Stop look.
    FinishRun(dlg, w, "");
    ExpectIdleLook(w);
    EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...") << "the text stays";
  }
}

// A status message has two texts: the second field is progress, shown after the short prefix
// during the run, and the third is the mode, shown after the full program name once the run is
// over.
TEST_F(RunControlTest, TitleFollowsTheWorkersStatusAndTheModeAfterTheRun) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("Sequential");
  bench::BenchWindow& bw = dlg.BenchWindowOf();
  bw.PostBenchMessage({bench::WM_BENCH_STATUS, std::string("Preparing..."), std::nullopt});
  w.RunPosted();
  EXPECT_EQ(w.title, "VQX 3 - Preparing...");
  bw.PostBenchMessage({bench::WM_BENCH_STATUS, std::string("Sequential Read [1/3]"), std::nullopt});
  w.RunPosted();
  EXPECT_EQ(w.title, "VQX 3 - Sequential Read [1/3]");
  // The score message carries no number. The window reads dlg.score when it handles the message,
  // so the value has to be stored before the message is delivered.
  dlg.score[0].store(512.5);
  bw.PostBenchMessage({bench::WM_BENCH_SCORE, std::nullopt, std::nullopt});
  w.RunPosted();
  EXPECT_EQ(w.Element("SequentialRead")->innerHtml, "&nbsp;512.5&nbsp;");

  FinishRun(dlg, w, "<All 0xFF, 1Fill>");
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <All 0xFF, 1Fill>");
  ExpectIdleLook(w);
  EXPECT_TRUE(MenuBarEnabled(w, true));

  // Another run on the same dialog must not keep the first run's mode in the title.
  w.Click("Sequential");
  FinishRun(dlg, w, "");
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0");
}

// A null startResult plays a thread that could not be created. The attempt is still recorded in
// starts, but running and worker must both be back at their idle values.
TEST_F(RunControlTest, AThreadThatCannotStartLeavesTheWindowIdle) {
  startResult = nullptr;
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("All");
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_EQ(dlg.running.load(), 0);
  EXPECT_EQ(dlg.worker.load(), nullptr);
  // These loops go through the recorded writes, not the final state, so a Stop look or a greyed
  // select that was shown only briefly would fail too.
  for (const auto& op : w.OpsOf("title")) EXPECT_NE(op.value, "Stop");
  for (const auto& op : w.OpsOf("disabled")) EXPECT_EQ(op.value, "false");
  // No notification will come, so nothing may stay greyed.
  EXPECT_TRUE(MenuBarEnabled(w, true));
  // The next click tries again rather than stopping a run that does not exist.
  w.Click("All");
  EXPECT_EQ(starts.size(), 2u);
}

TEST_F(RunControlTest, AWorkerThatEndsBeforeItsStartReturnsLeavesNoRunBehind) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The replacement starter ends the run inside the start call and still returns a result that is
  // not null. Storing that result over the worker's null afterwards would leave a worker that
  // nobody clears.
  SetWorkerStarter([&](platform::WorkerEntry, void* parameter) {
    auto* context = static_cast<bench::BenchmarkContext*>(parameter);
    context->running.store(0);  // the worker's clean-up, finished at once
    context->worker.store(nullptr);
    return startResult;
  });
  w.Click("Sequential");
  EXPECT_EQ(dlg.worker.load(), nullptr);
  // Closing shows whether such a leftover exists: with worker null the dialog ends at once.
  w.PressCloseBox();
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL)) << "no run may hold the window open";
}

TEST_F(RunControlTest, RunsUseTheListedDrivesAndThePassLengthFromTheEnvironment) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The variable exists only around the first click, so the 250 shows that the environment is read
  // at the click, and the second click must come back to the default.
  setenv("VQX_PASS_MS", "250", 1);
  w.Click("Sequential");
  unsetenv("VQX_PASS_MS");
  const bench::EngineServices& services = bench::GetEngineServices();
  EXPECT_EQ(services.passLengthMs, 250u);
  EXPECT_EQ(services.drives, &ListedDrives());
  EXPECT_EQ(services.appName, "vqx");
  // Only worker is cleared and running is left alone; the next click must still set up the
  // services anew.
  dlg.worker.store(nullptr);
  w.Click("Sequential");
  EXPECT_EQ(bench::GetEngineServices().passLengthMs, bench::DEFAULT_PASS_MS);
  dlg.worker.store(nullptr);
}

// The accepted range is 1 to 3600000, which is 60 * 60 * 1000. Anything else gives 6000: one above
// the limit, zero, a sign, a leading blank, trailing letters, or a number too long for the type.
TEST(PassLengthFromText, AcceptsWholeMillisecondsUpToAnHour) {
  const struct {
    const char* text;
    uint32_t ms;
  } cases[] = {{nullptr, 6000},
               {"", 6000},
               {"250", 250},
               {"1", 1},
               {"3600000", 3600000},
               {"3600001", 6000},
               {"0", 6000},
               {"-5", 6000},
               {" 5", 6000},
               {"12x", 6000},
               {"99999999999999999999", 6000}};
  for (const auto& c : cases) {
    // A null pointer must not be streamed as text, hence the substitute in the failure message.
    EXPECT_EQ(PassLengthFromText(c.text), c.ms) << (c.text ? c.text : "(unset)");
  }
}

}  // namespace
}  // namespace vqx::ui
