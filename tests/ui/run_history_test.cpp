// A finished run from the window goes into the history with what tells its
// drive apart, a stopped one with the results it finished, a failed one not
// at all; "History=0" keeps none; a history that cannot take the run costs a
// warning, never the run's scores.
#include <gtest/gtest.h>

#include <unistd.h>

#include "history/history_status.h"
#include "history/sqlite_store.h"
#include "platform/ini_file.h"
#include "support/history_fixture.h"
#include "support/main_window_fixture.h"
#include "support/postgres_server.h"

namespace vqx::ui {
namespace {

// No engine runs here: each test hands a ready result to the observer's OnDone, as the worker
// would, and then calls RunPosted so that the window handles it. Storing, warnings and scores can
// be checked only after that second step.
class RunHistoryTest : public MainWindowTest {
 protected:
  // A sequential run's end as the engine reports it.
  static bench::RunResult Finished() {
    bench::RunResult result;
    result.spec.test = 1;  // Sequential
    result.spec.location.letter = 'C';
    result.spec.sizeBytes = 50ull << 20;
    result.spec.passes = 1;
    result.startedAt = {2026, 12, 25, 10, 0, 0};
    result.testsFinished = true;
    // Only slots 0 and 1 are finished, with 500.0 and 501.0, so read and write can be told apart
    // in the stored run.
    for (int i : {0, 1}) {
      result.results[static_cast<std::size_t>(i)].mbps = 500.0 + i;
      result.results[static_cast<std::size_t>(i)].finished = true;
    }
    result.device.fileSystem = "ext4";
    result.device.blockDevices = {"/dev/nvme0n1p2"};
    result.device.disks.resize(1);
    result.device.disks[0].model = "Fast SSD 1TB";
    return result;
  }
};

TEST_F(RunHistoryTest, AFinishedRunIsStoredWithItsDriveModelAndComment) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  main.UserType("Comment", "after the firmware");
  // Typing changes the page alone. A click on a test button would fetch the page's values, but no
  // button is clicked here, so the comment is brought into the dialog by hand.
  dlg.UpdateData(true);
  dlg.RunObserverOf().OnDone(Finished());
  main.RunPosted();
  ASSERT_EQ(history.state().runs.size(), 1u);
  const history::RunRecord& run = history.state().runs[0];
  EXPECT_EQ(run.drive.letter, "C");
  // The result built above sets a drive letter but no folder, so the mount point cannot have come
  // from it.
  EXPECT_EQ(run.drive.mountPoint, "/");
  EXPECT_EQ(run.drive.fsType, "ext4");
  EXPECT_EQ(run.drive.blockDevice, "/dev/nvme0n1p2");
  EXPECT_EQ(run.drive.model, "Fast SSD 1TB");
  EXPECT_EQ(run.comment, "after the firmware");
  EXPECT_FALSE(run.stopped);
  // Slots that did not finish are left out, so the record has two entries rather than one for each
  // score.
  ASSERT_EQ(run.results.size(), 2u);
  EXPECT_EQ(run.results[1].mbps, 501.0);
  EXPECT_TRUE(main.MessageBoxes().empty());
}

TEST_F(RunHistoryTest, ARunThatFinishedNothingOrFailedOrWithHistoryOffIsNotStored) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  bench::RunResult nothing = Finished();
  // Both changes are needed for a run that leaves nothing to store: a stopped run with some
  // finished results would still be kept.
  nothing.testsFinished = false;
  for (auto& r : nothing.results) r.finished = false;
  dlg.RunObserverOf().OnDone(nothing);
  main.RunPosted();
  EXPECT_TRUE(history.state().runs.empty());

  // Written while the window is already open, which shows that the setting is looked up when a run
  // ends and not just when the window opens.
  platform::WriteIniString(paths.settingsPath, "Setting", "History", "0");
  dlg.RunObserverOf().OnDone(Finished());
  main.RunPosted();
  EXPECT_TRUE(history.state().runs.empty());
}

TEST_F(RunHistoryTest, AHistoryThatRefusesTheRunWarnsAndKeepsTheScores) {
  // The store is told to fail with Busy. The error's text and the configured file name then form
  // the second line of the warning.
  history.state().addError = make_error_code(history::HistoryError::Busy);
  platform::WriteIniString(paths.settingsPath, "Setting", "HistoryFile", "/data/runs.sqlite3");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  dlg.RunObserverOf().OnDone(Finished());
  main.RunPosted();
  ASSERT_EQ(main.MessageBoxes().size(), 1u);
  EXPECT_EQ(main.MessageBoxes()[0].text,
            "The run could not be added to the history.\n"
            "Locked by another program for too long: /data/runs.sqlite3");
  EXPECT_EQ(dlg.score[0], 500.0);
  EXPECT_EQ(dlg.score[1], 501.0);
}

TEST_F(RunHistoryTest, WithASharedServerTheRunGoesThereOrWaitsInTheFileWithAWarning) {
  vqx::testing::PostgresServer server;
  VQX_REQUIRE_POSTGRES(server);
  ASSERT_TRUE(server.RequirePassword("lab", "s3cret-horse"));
  std::string out;
  // The history creates its tables under this role, and an ordinary PostgreSQL role may not have
  // the right to do so in the public schema.
  ASSERT_TRUE(server.Sql("GRANT CREATE ON SCHEMA public TO lab", &out)) << out;
  const std::string connection = "host=" + server.SocketDir() +
                                 " port=" + std::to_string(vqx::testing::PostgresServer::kPort) +
                                 " user=lab password=s3cret-horse dbname=postgres";
  history::testing::TempFolder folder;
  const std::string file = folder / "runs.sqlite3";
  platform::WriteIniString(paths.settingsPath, "Setting", "HistoryStore", connection);
  platform::WriteIniString(paths.settingsPath, "Setting", "HistoryFile", file);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);

  dlg.RunObserverOf().OnDone(Finished());
  main.RunPosted();
  EXPECT_TRUE(main.MessageBoxes().empty());
  ASSERT_TRUE(server.Sql("SELECT drive_model FROM runs", &out)) << out;
  EXPECT_EQ(out, "Fast SSD 1TB\n");
  EXPECT_TRUE(history.state().runs.empty());  // not the file's store
  // access returns 0 when the file exists, so anything else means the local file was not even
  // created while the server took the run.
  EXPECT_NE(access(file.c_str(), F_OK), 0);

  // From here on the same window and the same result meet a server that is gone, so the run has to
  // go to the local file.
  ASSERT_TRUE(server.Stop());
  dlg.RunObserverOf().OnDone(Finished());
  main.RunPosted();
  ASSERT_EQ(main.MessageBoxes().size(), 1u);
  const std::string warning = main.MessageBoxes()[0].text;
  EXPECT_NE(warning.find("could not be sent to the history server"), std::string::npos) << warning;
  EXPECT_NE(warning.find("password=***"), std::string::npos) << warning;
  // Searches for the first part of the password only, so a shortened or partly masked one would be
  // found as well.
  EXPECT_EQ(warning.find("s3cret"), std::string::npos) << warning;
  auto kept = history::OpenSqliteHistory(file, history::Access::ReadOnly);
  ASSERT_TRUE(kept) << kept.error().message();
  auto waiting = history::UnsentRunsOf(**kept)->Unsent();
  ASSERT_TRUE(waiting);
  // Two runs ended but one is waiting: the first reached the server and must not be queued a
  // second time.
  EXPECT_EQ(waiting->size(), 1u);
}

}  // namespace
}  // namespace vqx::ui
