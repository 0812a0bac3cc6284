#include <gtest/gtest.h>

#include "bench/engine_state.h"
#include "main_window_fixture.h"

namespace vqx::ui {
namespace {

using SessionEndTest = MainWindowTest;

TEST_F(SessionEndTest, IdleWindowEndsAtOnce) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  CQuarrimDlg::EndSession();
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
  EXPECT_TRUE(w.MessageBoxes().empty()) << "no refusal: nothing is running";
}

// A signal during a run stops it like a click on a button; the window goes
// only once the worker has cleaned up and let go of the window.
TEST_F(SessionEndTest, RunningWindowStopsTheRunAndEndsAfterTheWorker) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("Sequential");
  ASSERT_EQ(dlg.running.load(), 1);

  CQuarrimDlg::EndSession();
  EXPECT_EQ(dlg.running.load(), 0);
  EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...");
  EXPECT_FALSE(w.endCode.has_value());

  // The worker posts its end but has not yet cleared `worker`.
  dlg.BenchWindowOf().PostBenchMessage({bench::WM_BENCH_DONE, std::nullopt, std::nullopt});
  w.RunPosted();
  ASSERT_TRUE(w.FireTimer(5965));
  EXPECT_FALSE(w.endCode.has_value());

  dlg.worker.store(nullptr);
  ASSERT_TRUE(w.FireTimer(5965));
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
}

// A second signal cuts the run short; when the worker has ended within the
// grace the window ends as after one signal.
TEST_F(SessionEndTest, SecondRequestCutsTheRunShortAndEndsWithTheWorker) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("Sequential");
  CQuarrimDlg::EndSession();
  CQuarrimDlg::EndSession();
  EXPECT_EQ(dlg.running.load(), 0);
  EXPECT_FALSE(bench::PassTimerActive());
  dlg.worker.store(nullptr);
  ASSERT_TRUE(w.FireTimer(5966));  // the grace is over: nothing is left
  ASSERT_TRUE(w.FireTimer(5965));
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
  EXPECT_TRUE(w.MessageBoxes().empty());
}

// A worker stuck on a drive that does not answer: the program ends without
// it and says which file it leaves.
TEST_F(SessionEndTest, SecondRequestWithAStuckWorkerEndsTheProgramNamingTheFile) {
  EXPECT_EXIT(
      {
        CQuarrimDlg dlg;
        test::FakeHtmlWindow& w = OpenLoaded(dlg);
        w.Click("Sequential");
        bench::detail::PublishLeftBehind("/mnt/x/VeskQuarrim0000002A/VeskQuarrim0000002B.tmp");
        CQuarrimDlg::EndSession();
        CQuarrimDlg::EndSession();
        w.FireTimer(5966);
        std::exit(0);  // not reached
      },
      ::testing::ExitedWithCode(1),
      "vqx: The drive does not answer; the run ended without removing "
      "/mnt/x/VeskQuarrim0000002A/VeskQuarrim0000002B.tmp");
}

}  // namespace
}  // namespace vqx::ui
