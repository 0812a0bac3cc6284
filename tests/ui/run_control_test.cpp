/*
 * Drives the main window through the life of a benchmark run: start, stop, end, failed start, and
 * the look of buttons, selects, menus and title in each phase. Most runs never execute; the
 * fixture's starter records the start in starts, and FinishRun plays the worker's end. What a run
 * reports through its observer is posted to the window, so RunPosted must be called before the
 * page shows it. A stop has two steps, since the run exists until its worker has ended, and the
 * tests check both. The last test covers the parser for the pass length by itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "bench/bench_tests.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

class RunControlTest : public MainWindowTest {
 protected:
  // The queue depth button is the only one with class "button2" when idle, because its label has
  // two lines. The class is therefore checked along with the text.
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

  // While a run exists all five buttons share one look, so the queue depth button must change from
  // "button2" to "button1" and back again. The selects are disabled for the same period.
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

// Scores lie in pairs, read then write, in the order of the buttons after All: Random4KB is the
// third pair and owns slots 4 and 5. All owns the eight slots together.
TEST_F(RunControlTest, EachButtonStartsItsWorkerAndClearsOnlyItsScores) {
  const struct {
    const char* button;
    std::vector<int> cleared;
  } cases[] = {
      {"All", {0, 1, 2, 3, 4, 5, 6, 7}},      {"Sequential", {0, 1}}, {"Random512KB", {2, 3}},
      {"Random4KB", {4, 5}}, {"Random4KB32QD", {6, 7}},
  };
  for (const auto& c : cases) {
    testing::ResetPageInitialized();
    starts.clear();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    // Each slot gets its own value, 10.0 to 17.0, so a score that was kept can also be seen to be
    // in its own place.
    for (int i = 0; i < bench::SCORE_COUNT; ++i) dlg.score[i] = 10.0 + i;
    // This changes only the page's select. The size of 100 MiB checked in the run's spec proves
    // that the click itself fetches the page's values.
    w.UserSelect("TestSize", 1);

    EXPECT_EQ(w.Click(c.button), std::optional<bool>(true)) << c.button;

    ASSERT_EQ(starts.size(), 1u) << c.button;
    ASSERT_NE(dlg.CurrentRun(), nullptr);
    // A reference into the current run, so it is used only before FinishRun ends that run.
    const bench::RunSpec& spec = dlg.CurrentRun()->Spec();
    EXPECT_STREQ(bench::BENCH_TESTS[spec.test].name, c.button);
    EXPECT_TRUE(dlg.RunExists());
    EXPECT_EQ(spec.sizeBytes, 100u << 20) << "the page's values are read before the start";
    EXPECT_EQ(spec.passes, 3);
    for (int i = 0; i < bench::SCORE_COUNT; ++i) {
      const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), i) != c.cleared.end();
      EXPECT_EQ(dlg.score[i], cleared ? 0.0 : 10.0 + i) << c.button << " " << i;
      EXPECT_EQ(w.Element(bench::SCORE_NAMES[i])->className, cleared ? "meter0" : "meter1")
          << c.button << " " << i;
    }
    ExpectRunningLook(w);
    EXPECT_TRUE(MenuBarEnabled(w, false)) << c.button;
    FinishRun(dlg, w);
  }
}

TEST_F(RunControlTest, AnyButtonStopsTheRunAndASecondClickOnlyEnablesTheMenus) {
  for (const char* stopper : {"All", "Sequential", "Random512KB", "Random4KB", "Random4KB32QD"}) {
    testing::ResetPageInitialized();
    starts.clear();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    w.Click("Random4KB");
    ASSERT_TRUE(dlg.RunExists());

    // The first click only asks the run to stop: Going turns false while RunExists stays true.
    // Both are checked, because the buttons follow the run's existence and the menus are free
    // again at once.
    w.Click(stopper);
    EXPECT_EQ(starts.size(), 1u) << stopper;
    EXPECT_FALSE(dlg.CurrentRun()->Going()) << stopper;
    EXPECT_TRUE(dlg.RunExists()) << "until the worker has cleaned up";
    EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...") << stopper;
    EXPECT_TRUE(MenuBarEnabled(w, true)) << stopper;
    ExpectRunningLook(w);  // the buttons wait for the worker's end

    // Stopping phase: the worker has not ended yet.
    dlg.LockMenuBar();
    // Counting the writes catches a message that is written again with the same text, which a
    // comparison of the text would miss.
    const std::size_t messageWrites = w.OpsOf("innerHTML").size();
    w.Click("All");
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(w.OpsOf("innerHTML").size(), messageWrites);
    EXPECT_TRUE(MenuBarEnabled(w, true));

    FinishRun(dlg, w);
    ExpectIdleLook(w);
    EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...") << "the text stays";
  }
}

TEST_F(RunControlTest, TitleFollowsTheRunsStatusAndItsTestDataAfterTheRun) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // Chosen before the start, since the title after the run names the mode that the run was started
  // with.
  dlg.OnTestModeAllFF();
  w.Click("Sequential");
  bench::RunObserver& observer = dlg.RunObserverOf();
  observer.OnStatus("Preparing...");
  w.RunPosted();
  EXPECT_EQ(w.title, "VQX 3 - Preparing...");
  observer.OnStatus("Sequential Read [1/3]");
  w.RunPosted();
  EXPECT_EQ(w.title, "VQX 3 - Sequential Read [1/3]");
  bench::RunResult scored;
  scored.spec = dlg.CurrentRun()->Spec();
  // Slot 0 belongs to the sequential test and is taken over; slot 2 belongs to Random 512KB and is
  // ignored, although the same result carries a value for it.
  scored.results[0].mbps = 512.5;
  scored.results[2].mbps = 99.0;  // not this test's: the window keeps its own
  observer.OnScore(scored);
  w.RunPosted();
  EXPECT_EQ(w.Element("SequentialRead")->innerHtml, "&nbsp;512.5&nbsp;");
  EXPECT_EQ(dlg.score[2], 0.0);

  FinishRun(dlg, w);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <All 0xFF, 1Fill>");
  ExpectIdleLook(w);
  EXPECT_TRUE(MenuBarEnabled(w, true));

  // The mode of the run that ended, not the one chosen since.
  dlg.OnTestModeDefault();
  w.Click("Sequential");
  dlg.OnTestModeAll00();
  FinishRun(dlg, w);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0");
}

TEST_F(RunControlTest, AThreadThatCannotStartLeavesTheWindowIdle) {
  // A null start result stands for a thread that could not be created. The attempt is still
  // recorded in starts, so the count tells how often the window tried.
  startResult = nullptr;
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("All");
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_FALSE(dlg.RunExists());
  // These loops go through the recorded writes and not the final state, so a running look that was
  // set and then taken back would be found too.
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
  // Runs the work inside the starter, on the window's own thread. The window must already hold the
  // run at this point, as CurrentRun is used here, and must not take it up again once the starter
  // returns.
  SetWorkerStarter([&](std::function<void()> work) {
    // Asking for the stop first makes the work end without measuring anything.
    dlg.CurrentRun()->RequestStop();
    work();  // the whole run, ended before the start returns
    return startResult;
  });
  w.Click("Sequential");
  EXPECT_FALSE(dlg.RunExists());
  w.PressCloseBox();
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL)) << "no run may hold the window open";
}

TEST_F(RunControlTest, RunsUseTheListedDrivesAndThePassLengthFromTheEnvironment) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The variable is needed only during the click: the length is read at the start and kept in the
  // run's spec, so 250 still stands after unsetenv. The second run finds no variable and takes the
  // default.
  setenv("VQX_PASS_MS", "250", 1);
  w.Click("Sequential");
  unsetenv("VQX_PASS_MS");
  // The drive list showed C at "/": later mounts do not move the run.
  drives = {MakeDrive('C', platform::DriveType::Fixed, "/elsewhere")};
  // Copied rather than referenced, because the spec is looked at before the run is finished and a
  // second one takes its place.
  const bench::RunSpec first = dlg.CurrentRun()->Spec();
  EXPECT_EQ(first.passLengthMs, 250u);
  EXPECT_EQ(first.location.letter, 'C');
  EXPECT_EQ(first.location.folder, "/");
  FinishRun(dlg, w);
  w.Click("Sequential");
  EXPECT_EQ(dlg.CurrentRun()->Spec().passLengthMs, bench::DEFAULT_PASS_MS);
  FinishRun(dlg, w);
}

// Anything but a plain whole number from 1 to 3600000 (60 * 60 * 1000) gives the default of 6000.
// There is no clamping: 3600001 becomes 6000, not an hour. The leading space, the trailing letter
// and the number too large for 64 bits are cases that the C conversion functions do not reject by
// themselves.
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
    // A null pointer must not be streamed as text, hence the substitute for the unset case.
    EXPECT_EQ(PassLengthFromText(c.text), c.ms) << (c.text ? c.text : "(unset)");
  }
}

}  // namespace
}  // namespace vqx::ui
