#include <gtest/gtest.h>

#include "support/main_window_fixture.h"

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
// only once the run has cleaned up and ended.
TEST_F(SessionEndTest, RunningWindowStopsTheRunAndEndsAfterTheRun) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("Sequential");
  ASSERT_TRUE(dlg.RunExists());

  CQuarrimDlg::EndSession();
  EXPECT_FALSE(dlg.CurrentRun()->Going());
  EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...");
  EXPECT_FALSE(w.endCode.has_value());

  // The run has told its end but has not yet returned.
  dlg.RunObserverOf().OnDone(bench::RunResult{});
  w.RunPosted();
  ASSERT_TRUE(w.FireTimer(5965));
  EXPECT_FALSE(w.endCode.has_value());

  FinishRun(dlg, w);
  ASSERT_TRUE(w.FireTimer(5965));
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
}

// A second signal cuts the run short; when the run has ended within the
// grace the window ends as after one signal.
TEST_F(SessionEndTest, SecondRequestCutsTheRunShortAndEndsWithTheRun) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("Sequential");
  CQuarrimDlg::EndSession();
  CQuarrimDlg::EndSession();
  EXPECT_FALSE(dlg.CurrentRun()->Going());
  EXPECT_TRUE(dlg.CurrentRun()->CutShortAsked());
  FinishRun(dlg, w);
  ASSERT_TRUE(w.FireTimer(5966));  // the grace is over: nothing is left
  ASSERT_TRUE(w.FireTimer(5965));
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
  EXPECT_TRUE(w.MessageBoxes().empty());
}

// A run stuck on a drive that does not answer (here: prepared, its test file
// written, and never going on): the program ends without it and says which
// file it leaves.
TEST_F(SessionEndTest, SecondRequestWithAStuckRunEndsTheProgramNamingTheFile) {
  EXPECT_EXIT(
      {
        CQuarrimDlg dlg;
        test::FakeHtmlWindow& w = OpenLoaded(dlg);
        w.Click("Sequential");
        dlg.CurrentRun()->Prepare();
        CQuarrimDlg::EndSession();
        CQuarrimDlg::EndSession();
        w.FireTimer(5966);
        std::exit(0);  // not reached
      },
      ::testing::ExitedWithCode(1),
      "vqx: The drive does not answer; the run ended without removing "
      "/VeskQuarrim[0-9A-F]{8}/VeskQuarrim[0-9A-F]{8}[.]tmp");
}

}  // namespace
}  // namespace vqx::ui
