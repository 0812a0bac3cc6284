#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace vqx::ui {
namespace {

using SessionEndTest = MainWindowTest;

TEST_F(SessionEndTest, IdleWindowEndsAtOnce) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  CQuarrimDlg::EndSession();
  EXPECT_EQ(w.endCode, std::optional<int>(IDCANCEL));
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
  EXPECT_EQ(w.endCode, std::optional<int>(IDCANCEL));
}

}  // namespace
}  // namespace vqx::ui
