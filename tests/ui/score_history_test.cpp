// After a run each score's tooltip names its change against the previous
// comparable run of the history.
#include "ui/score_history.h"

#include <gtest/gtest.h>

#include "history/run_record_of.h"
#include "support/main_window_fixture.h"
#include "ui/history_rows.h"

namespace vqx::ui {
namespace {

// Fills only results 0 and 7. Result 7 is 10.0 in each run, so its change is +0.0 %; a different
// mount makes a run not comparable.
history::RunRecord Stored(const std::string& id, const std::string& startedAt, double seqRead,
                          const std::string& mount = "/") {
  history::RunRecord run;
  run.id = id;
  run.startedAt = startedAt;
  run.drive.letter = "C";
  run.drive.mountPoint = mount;
  run.testSet = "all";
  run.sizeMib = 50;
  run.passes = 1;
  run.results.resize(2);
  run.results[0] = {0, seqRead, {}, {}, {}};
  run.results[1] = {7, 10.0, {}, {}, {}};
  return run;
}

TEST(ScoreHistory, EachResultBothRunsHaveNamesItsChangeAndThePreviousRunsDate) {
  // The middle run is on /mnt and must be passed over: against its 1.0 the change would be huge
  // and the date a day later. Against "old" it is (1042 - 1000) / 1000 = +4.2 %.
  const std::vector<history::RunRecord> newestFirst = {
      Stored("new", "2026-12-22T08:00:00Z", 1042.0), Stored("other", "2026-12-21T08:00:00Z", 1.0, "/mnt"),
      Stored("old", "2026-12-20T08:00:00Z", 1000.0)};
  const HistoryChangeLines lines = ChangeLinesOf(newestFirst, newestFirst[0], "%1 % against %2");
  // Converted like the code under test, so the expected day holds in any time zone.
  const std::string date = LocalDateOfUtc("2026-12-20T08:00:00Z");
  EXPECT_EQ(lines[0], "+4.2 % against " + date);
  EXPECT_EQ(lines[7], "+0.0 % against " + date);
  EXPECT_EQ(lines[1], "");  // neither run has it

  // The oldest run has nothing before it.
  EXPECT_EQ(ChangeLinesOf(newestFirst, newestFirst[2], "%1 % against %2"), HistoryChangeLines{});
}

using ScoreTooltipHistoryTest = MainWindowTest;

TEST_F(ScoreTooltipHistoryTest, AFinishedRunsTooltipsNameTheChangeUntilTheNextRunOfThatTest) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  bench::RunResult result;
  result.spec.test = 0;  // All
  result.spec.location.letter = 'C';
  result.startedAt = {2026, 12, 22, 9, 30, 0};
  result.results[0].mbps = 1042.0;
  result.results[7].mbps = 10.0;
  history.AddNewest(Stored("old", "2026-12-20T08:00:00Z", 1000.0));
  // Carries the finished run's own start, turned from local time into UTC.
  history.AddNewest(Stored("new", history::IsoUtcOfLocal(result.startedAt), 1042.0));

  dlg.RunObserverOf().OnDone(result);
  // OnDone leaves work posted to the window; the tooltips can be checked only after it has run.
  main.RunPosted();
  const std::string date = LocalDateOfUtc("2026-12-20T08:00:00Z");
  EXPECT_EQ(main.Element("SequentialRead")->title, "+4.2 % against " + date);
  // 10.0 MB/s in 4096-byte blocks is 10,000,000 / 4096 = 2441.4 IOPS.
  EXPECT_EQ(main.Element("RandomWrite4KB32QD")->title,
            "  2441.4 IOPS\n+0.0 % against " + date);

  // A new run of the test takes its tooltips' changes away until it is stored.
  main.Click("Sequential");
  EXPECT_EQ(main.Element("SequentialRead")->title, "");
  EXPECT_EQ(main.Element("RandomWrite4KB32QD")->title, "  2441.4 IOPS\n+0.0 % against " + date);
  // Ends the run the click started before dlg goes out of scope.
  FinishRun(dlg, main);
}

}  // namespace
}  // namespace vqx::ui
