// Runs of the real engine, on its own thread, against an in-memory file
// system: the window is driven as the GTK main loop would drive it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/fake_clock.h"
#include "support/fake_file_service.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

// The engine works on a real thread here, so a test must call Pump after the click: what the
// worker posts is carried out only when the window's thread runs it.
class WorkerRunTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Comes first, because the lines below replace parts of the base fixture's setup, among them
    // its worker starter and its drives.
    MainWindowTest::SetUp();
    SetWorkerStarter(nullptr);  // the real thread
    drives = {MakeDrive('C', platform::DriveType::Fixed, "/fake/root"),
              MakeDrive('D', platform::DriveType::Fixed, "/fake/scratch")};
    space["/fake/root"] = {100 * GB, 50 * GB, 50 * GB};
    space["/fake/scratch"] = {100 * GB, 50 * GB, 50 * GB};
    files.folders = {"/fake", "/fake/root", "/fake/scratch"};
    clock.step = 1;
    // The services hold plain pointers to the fixture's members, so files and clock must outlive
    // each run. Pump lets the run end before the test returns.
    bench::RunServices services;
    services.files = &files;
    services.clock = &clock;
    SetRunServices(services);
    // Passes of 20 ms keep the tests short; TearDown removes the variable again so that it does
    // not reach other tests in the process.
    setenv("VQX_PASS_MS", "20", 1);
  }
  void TearDown() override {
    unsetenv("VQX_PASS_MS");
    MainWindowTest::TearDown();
  }

  // The window's thread: runs what the run posted until it has ended. Returns the titles the window showed.
  std::vector<std::string> Pump(CQuarrimDlg& dlg, test::FakeHtmlWindow& w) {
    // The limit keeps a run that hangs from blocking the test program. Pump does not report it, so
    // callers check RunExists afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      w.RunPosted();
      if (!dlg.RunExists()) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // One more round after the run's end, for anything posted between the last round and the
    // check.
    w.RunPosted();
    std::vector<std::string> titles;
    for (const std::string& event : w.events) {
      // rfind with position 0 is a test for a prefix. "Title " has six characters, so substr(6)
      // leaves the title alone.
      if (event.rfind("Title ", 0) == 0) titles.push_back(event.substr(6));
    }
    return titles;
  }

  vqx::testing::FakeFileService files;
  vqx::testing::FakeClock clock;
};

TEST_F(WorkerRunTest, SequentialRunOnTheChosenDriveEndsIdleWithItsScores) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.UserSelect("TestDrive", 1);
  w.Click("TestDrive");
  w.UserSelect("TestSize", 0);
  w.UserSelect("TestNumber", 0);
  // Mounts that change after the list was built do not move the run.
  drives = {MakeDrive('D', platform::DriveType::Fixed, "/fake/root")};

  w.Click("Sequential");
  std::vector<std::string> titles = Pump(dlg, w);

  ASSERT_FALSE(dlg.RunExists()) << "the run did not end";
  ASSERT_FALSE(files.opens.empty());
  for (const auto& open : files.opens) {
    EXPECT_EQ(open.path.rfind("/fake/scratch/VeskQuarrim", 0), 0u) << open.path;
  }
  // The run has to remove its test file and folder itself; nothing in this test cleans up.
  EXPECT_TRUE(files.EntriesBelow("/fake/scratch").empty());
  EXPECT_GT(dlg.score[0], 0.0);
  EXPECT_GT(dlg.score[1], 0.0);
  EXPECT_NE(w.Element("SequentialRead")->innerHtml, "&nbsp;0.000&nbsp;");
  EXPECT_EQ(w.Element("SequentialRead")->className, "meter1");
  ASSERT_GE(titles.size(), 3u);
  EXPECT_NE(std::find(titles.begin(), titles.end(), "VQX 3 - Preparing..."), titles.end());
  EXPECT_EQ(titles.back(), "VeskQuarrimX 3.0");
  EXPECT_EQ(w.Element("All")->innerHtml, "All");
  EXPECT_TRUE(MenuBarEnabled(w, true));
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(WorkerRunTest, AFailureIsShownByTheWorkerInTheMainWindowsBox) {
  // The free space is set in two places, for the window's drive list and for the file service that
  // the engine asks. 10 MiB is too little for the smallest test size.
  space["/fake/scratch"] = {100 * GB, 10 * 1024 * 1024, 10 * 1024 * 1024};
  files.space = {100 * GB, 10 * 1024 * 1024, 10 * 1024 * 1024};  // less than 50 MiB free
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.runTexts.diskCapacityError = "There is not enough free space on the drive.";
  w.UserSelect("TestDrive", 1);
  w.Click("TestDrive");
  w.UserSelect("TestSize", 0);

  w.Click("Sequential");
  Pump(dlg, w);

  ASSERT_FALSE(dlg.RunExists());
  const auto boxes = w.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "There is not enough free space on the drive.");
  EXPECT_EQ(boxes[0].caption, "vqx");
  // The box is raised from the worker's thread, so the error appears before the window has handled
  // the run's end.
  EXPECT_FALSE(boxes[0].fromWindowThread);
  EXPECT_TRUE(files.EntriesBelow("/fake/scratch").empty());
  EXPECT_EQ(dlg.score[0], 0.0);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0");
  EXPECT_EQ(w.Element("Sequential")->innerHtml, "Seq");
}

}  // namespace
}  // namespace vqx::ui
