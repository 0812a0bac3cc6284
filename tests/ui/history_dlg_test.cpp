// Edit > History: the stored runs, the default and any chosen comparison,
// deleting after the page asked, exporting through the save dialog, the
// messages of a history that is empty or cannot be read, and a new run
// shown while the window is open.
#include "ui/history_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "history/history_status.h"
#include "history/run_storing.h"
#include "platform/ini_file.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;

// Mode, data, test set, size and passes are the same for each run made here, so only the drive can
// make two of them unlike. The mount point follows the letter: "/" for C, the stick for anything
// else.
history::RunRecord Stored(const std::string& id, const std::string& startedAt, const std::string& letter,
                       double seqRead, double seqWrite) {
  history::RunRecord run;
  run.id = id;
  run.startedAt = startedAt;
  run.drive.letter = letter;
  run.drive.mountPoint = letter == "C" ? "/" : "/media/stick";
  run.ioMode = "cached";
  run.testData = "random";
  run.testSet = "seq";
  run.sizeMib = 50;
  run.passes = 1;
  run.passLengthMs = 400;
  run.results.resize(2);
  // Slot 0 holds the sequential read and slot 1 the sequential write; no other slot has a result,
  // so its score stays empty in the window and in the CSV.
  run.results[0].slot = 0;
  run.results[0].mbps = seqRead;
  run.results[1].slot = 1;
  run.results[1].mbps = seqWrite;
  return run;
}

// Adds a history path in the settings and helpers for the history window to the main window
// fixture. Tests fill the fake history first, then open the main window, then the history window
// from its menu.
class HistoryWindowTest : public MainWindowTest {
 protected:
  // The base set-up runs first, and the path is in the settings before a test opens its dialog.
  // The first test checks that the history was opened at this path.
  void SetUp() override {
    MainWindowTest::SetUp();
    platform::WriteIniString(paths.settingsPath, "Setting", "HistoryFile", historyPath);
  }
  static bool HistoryItemEnabled(const test::FakeHtmlWindow& w) {
    // A missing menu bar or a missing item counts as disabled, so a check for an enabled item
    // fails instead of following a null pointer.
    const platform::MenuItem* item = w.menuBar ? w.menuBar->FindCommand(ID_EDIT_HISTORY) : nullptr;
    return item != nullptr && item->enabled;
  }

  // The history window, its page laid out as History.html has it and loaded.
  test::FakeHtmlWindow& OpenHistory(test::FakeHtmlWindow& main) {
    main.ChooseMenuCommand(ID_EDIT_HISTORY);
    // The newest window of the factory is taken as the history window. Had the command opened
    // none, this would still be the main window, which the next check catches.
    test::FakeHtmlWindow& h = *factory.Last();
    EXPECT_NE(&h, &main);
    for (const char* id : {"Runs", "Pair", "CompareLabel", "AgainstLabel", "Compare", "Comparison",
                           "Confirm", "ConfirmText", "DeleteYes", "DeleteNo", "Actions", "Delete",
                           "Export", "Status"}) {
      h.AddElement(id);
    }
    h.AddSelect("First", {});
    h.AddSelect("Second", {});
    // The elements and both selects have to exist before the document is completed, because the
    // dialog fills them once the page has loaded.
    h.CompleteDocument();
    return h;
  }

  static std::string Html(test::FakeHtmlWindow& w, const char* id) { return w.Element(id)->innerHtml; }
  static bool Shown(test::FakeHtmlWindow& w, const char* id) {
    // Compares the whole class attribute: an element counts as hidden only when its class is
    // exactly "hidden".
    return w.Element(id)->className != "hidden";
  }

  // Three runs: the newest and the oldest on C: with the same settings, one
  // on D: between them.
  void ThreeRuns() {
    // Added from oldest to newest, as AddNewest expects. In the lists of the window the order is
    // reversed: index 0 is "new", 1 is "stick" and 2 is "old".
    history.AddNewest(Stored("old", "2026-12-20T08:00:00Z", "C", 1000.0, 400.0));
    history.AddNewest(Stored("stick", "2026-12-21T08:00:00Z", "D", 30.0, 10.0));
    history.AddNewest(Stored("new", "2026-12-22T08:00:00Z", "C", 1100.0, 300.0));
  }

  // Initialized from the base's dir when the fixture is constructed, so it is ready when SetUp
  // writes it to the settings.
  std::string historyPath = (dir / "runs.sqlite3").string();
};

TEST_F(HistoryWindowTest, OpensOnceWithTheNewestRunAgainstTheOneBeforeItOnTheSameDrive) {
  ThreeRuns();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  EXPECT_EQ(main.menuBar->FindCommand(ID_EDIT_HISTORY)->text, "&History");
  test::FakeHtmlWindow& h = OpenHistory(main);

  EXPECT_EQ(h.title, "History of runs");
  ASSERT_FALSE(h.navigations.empty());
  EXPECT_NE(h.navigations.back().find("/VqxResource/dialog/History.html"), std::string::npos);
  EXPECT_NE(h.styleSheetHref.find("/theme/"), std::string::npos) << h.styleSheetHref;
  // The menu item is disabled while the window is open, which keeps a second one from being
  // opened; closing the window must enable it again, as checked at the end.
  EXPECT_FALSE(HistoryItemEnabled(main));
  EXPECT_EQ(history.state().openedPaths.back(), historyPath);

  // Newest first.
  const std::string runs = Html(h, "Runs");
  EXPECT_LT(runs.find("data-run=\"new\""), runs.find("data-run=\"stick\""));
  EXPECT_LT(runs.find("data-run=\"stick\""), runs.find("data-run=\"old\""));
  // The run on D: lies between them but measured another drive.
  EXPECT_EQ(h.Element("First")->value, "new");
  EXPECT_EQ(h.Element("Second")->value, "old");
  const std::string comparison = Html(h, "Comparison");
  // The change is measured against the second run: (1100 - 1000) / 1000 is +10.0 %, and for the
  // write below (300 - 400) / 400 is -25.0 %.
  EXPECT_NE(comparison.find("<td class=\"first\">1100</td><td class=\"second\">1000</td>"
                            "<td class=\"change up\">+10.0 %</td>"),
            std::string::npos)
      << comparison;
  EXPECT_NE(comparison.find("<td class=\"first\">300.0</td><td class=\"second\">400.0</td>"
                            "<td class=\"change down\">-25.0 %</td>"),
            std::string::npos)
      << comparison;
  EXPECT_TRUE(Shown(h, "Pair"));
  EXPECT_FALSE(Shown(h, "Confirm"));

  h.PressCloseBox();
  EXPECT_EQ(CHistoryDlg::OpenWindow(), nullptr);
  EXPECT_TRUE(HistoryItemEnabled(main));
}

// The user's choice need not follow the default rule: here an older run on D: stands first against
// a newer one on C:.
TEST_F(HistoryWindowTest, AnyTwoRunsCanBeCompared) {
  ThreeRuns();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
  h.UserSelect("First", 1);   // stick
  h.UserSelect("Second", 0);  // new
  h.Click("Compare");
  // (30 - 1100) / 1100 gives -97.3 %, so the sign follows the chosen order, not the dates.
  EXPECT_NE(Html(h, "Comparison").find("<td class=\"first\">30.00</td><td class=\"second\">1100</td>"
                                       "<td class=\"change down\">-97.3 %</td>"),
            std::string::npos)
      << Html(h, "Comparison");
  h.PressCloseBox();
}

// Covers the two steps down from the default pair: with one run there is nothing to compare, and
// with two runs on different drives the one just before the newest is taken.
TEST_F(HistoryWindowTest, ANewestRunWithoutAnEarlierOneLikeItIsComparedWithTheRunBeforeIt) {
  history.AddNewest(Stored("old", "2026-12-20T08:00:00Z", "D", 30.0, 10.0));
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& h = OpenHistory(main);
  EXPECT_EQ(h.Element("First")->value, "old");
  EXPECT_NE(Html(h, "Comparison").find("id=\"OneRun\""), std::string::npos);  // one run alone
  h.PressCloseBox();

  // Added while no history window is open, so the second opening must read the history again to
  // find it.
  history.AddNewest(Stored("new", "2026-12-22T08:00:00Z", "C", 1100.0, 300.0));
  test::FakeHtmlWindow& again = OpenHistory(main);
  EXPECT_EQ(again.Element("First")->value, "new");
  EXPECT_EQ(again.Element("Second")->value, "old");
  EXPECT_NE(Html(again, "Comparison").find("<td class=\"first\">1100</td><td class=\"second\">30.00</td>"),
            std::string::npos)
      << Html(again, "Comparison");
  again.PressCloseBox();
}

TEST_F(HistoryWindowTest, AnEmptyOrUnreadableHistorySaysSoInTheWindow) {
  struct Case {
    const char* what;
    std::error_code openError;
    std::error_code listError;
    const char* shown;
    const char* reason;  // as the page names it
  };
  // Opening and listing can fail separately: the second case fails on opening, the third opens but
  // fails when its runs are read. Both show the same sentence, and only the reason below it
  // differs.
  const Case cases[] = {
      {"empty", {}, {}, "No runs in the history yet: every finished run is kept here.", nullptr},
      {"not a database", make_error_code(history::HistoryError::NotADatabase), {},
       "The history could not be opened.", "Not a history file"},
      {"unreadable", {}, std::error_code(EIO, std::system_category()),
       "The history could not be opened.", "Input/output error"},
  };
  for (const Case& c : cases) {
    // Both errors are set in each round, also to none, so that the error of one case does not
    // carry over to the next.
    history.state().openError = c.openError;
    history.state().listError = c.listError;
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
    const std::string runs = Html(h, "Runs");
    EXPECT_NE(runs.find(c.shown), std::string::npos) << c.what << ": " << runs;
    if (c.reason != nullptr) {
      // The reason stands on its own line and is followed by the path, so the user can tell which
      // file is meant.
      EXPECT_NE(runs.find(std::string("<br>") + c.reason + ": " + historyPath), std::string::npos)
          << c.what << ": " << runs;
    }
    // Without runs there is nothing to compare, delete or export, so these parts must be hidden in
    // the empty case as well as after an error.
    for (const char* part : {"Pair", "Comparison", "Actions"}) {
      EXPECT_FALSE(Shown(h, part)) << c.what << ": " << part;
    }
    h.PressCloseBox();
    // Each round creates a new main dialog within the same test, so the page state is reset before
    // the next one loads.
    testing::ResetPageInitialized();
  }
}

TEST_F(HistoryWindowTest, AHistoryThatCannotBeWrittenIsStillListed) {
  ThreeRuns();
  // Only opening for writing fails here. Reading still works, so the list and the comparison must
  // appear as usual.
  history.state().writeOpenError = make_error_code(history::HistoryError::ReadOnly);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
  EXPECT_NE(Html(h, "Runs").find("data-run=\"new\""), std::string::npos) << Html(h, "Runs");
  EXPECT_TRUE(Shown(h, "Pair"));
  h.PressCloseBox();
}

TEST_F(HistoryWindowTest, DeletingAsksFirstAndKeepsTheRunWhenTheUserSaysNo) {
  ThreeRuns();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
  // Deletion applies to the run chosen in First, not to the newest one, and the question names its
  // date and drive.
  h.UserSelect("First", 1);  // stick
  h.Click("Delete");
  EXPECT_TRUE(Shown(h, "Confirm"));
  EXPECT_NE(h.Element("ConfirmText")->innerText.find("Delete the run of "), std::string::npos);
  EXPECT_NE(h.Element("ConfirmText")->innerText.find("D: /media/stick"), std::string::npos)
      << h.Element("ConfirmText")->innerText;
  // Asking alone must not touch the history; the run is forgotten only after DeleteYes.
  EXPECT_TRUE(history.state().forgotten.empty());
  h.Click("DeleteNo");
  EXPECT_FALSE(Shown(h, "Confirm"));
  EXPECT_TRUE(history.state().forgotten.empty());

  // The choice in First outlives the refusal: the second Delete is for the same run, as the
  // forgotten id shows.
  h.Click("Delete");
  h.Click("DeleteYes");
  EXPECT_EQ(history.state().forgotten, std::vector<std::string>{"stick"});
  EXPECT_EQ(Html(h, "Runs").find("data-run=\"stick\""), std::string::npos);
  EXPECT_NE(Html(h, "Runs").find("data-run=\"new\""), std::string::npos);
  EXPECT_FALSE(Shown(h, "Confirm"));
  EXPECT_TRUE(h.MessageBoxes().empty());
  h.PressCloseBox();
}

TEST_F(HistoryWindowTest, ADeletionTheHistoryRefusesIsShownWithItsCauseAndChangesNothing) {
  ThreeRuns();
  // The history can be listed, but forgetting a run fails. The run must then stay both in the
  // store and in the list on the page.
  history.state().forgetError = make_error_code(history::HistoryError::ReadOnly);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
  h.Click("Delete");
  h.Click("DeleteYes");
  ASSERT_EQ(h.MessageBoxes().size(), 1u);
  // The reason comes from HistoryReason rather than a fixed text, so this checks how the message
  // is put together: sentence, new line, reason, path.
  EXPECT_EQ(h.MessageBoxes()[0].text,
            "The run could not be deleted from the history.\n" +
                history::HistoryReason(make_error_code(history::HistoryError::ReadOnly), {}) +
                ": " + historyPath);
  EXPECT_EQ(history.state().runs.size(), 3u);
  EXPECT_NE(Html(h, "Runs").find("data-run=\"new\""), std::string::npos);
  h.PressCloseBox();
}

TEST_F(HistoryWindowTest, ExportWritesTheListAsCsvWhereTheUserChose) {
  ThreeRuns();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
  const std::string csv = (dir / "out.csv").string();
  h.Click("Export");
  ASSERT_EQ(h.saveChoosers.size(), 1u);
  EXPECT_EQ(h.saveChoosers[0].title, "Export the history as CSV");
  EXPECT_EQ(h.saveChoosers[0].proposedName, "vqx-history.csv");
  EXPECT_EQ(h.saveChoosers[0].filterPattern, "*.csv");
  // The click only opens the save chooser; the file is written when the chooser is answered with a
  // path.
  ASSERT_TRUE(h.AnswerSaveChooser(csv));
  std::stringstream written;
  written << std::ifstream(csv).rdbuf();
  const std::string text = written.str();
  // rfind with position 0 can match only at the very start, so the header must be the first thing
  // in the file.
  EXPECT_EQ(text.rfind("id,started,ended,", 0), 0u) << text;
  // The line end before each id ties the match to the start of a row, and the newest run must come
  // before the oldest.
  EXPECT_LT(text.find("\r\nnew,2026-12-22T08:00:00Z,"), text.find("\r\nold,"));
  EXPECT_NE(text.find(",1100.000,300.000,"), std::string::npos) << text;
  EXPECT_EQ(h.Element("Status")->innerText, "Exported to " + csv);
  EXPECT_TRUE(h.MessageBoxes().empty());
  h.PressCloseBox();
}

TEST_F(HistoryWindowTest, AnExportCancelledOrFailingLeavesNothingBehind) {
  ThreeRuns();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& h = OpenHistory(OpenLoaded(dlg));
  // Lists the whole tree below dir, so a half-written or temporary file would be noticed. The
  // names are sorted because directory iteration has no fixed order.
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    return names;
  };
  // Taken after the window has opened, so files made while starting up are already in it and do
  // not count as left behind.
  const std::vector<std::string> before = listing();

  h.Click("Export");
  ASSERT_TRUE(h.AnswerSaveChooser(std::nullopt));  // cancelled
  EXPECT_TRUE(h.MessageBoxes().empty());

  // The folder "gone" does not exist, so the file cannot be created, and the system's own reason
  // must appear in the message. The export must not create the folder either.
  const std::string missing = (dir / "gone" / "out.csv").string();
  h.Click("Export");
  ASSERT_TRUE(h.AnswerSaveChooser(missing));
  ASSERT_EQ(h.MessageBoxes().size(), 1u);
  EXPECT_EQ(h.MessageBoxes()[0].text,
            "The history could not be exported.\nNo such file or directory: " + missing);
  EXPECT_EQ(h.MessageBoxes()[0].caption, "History of runs");
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(h.Element("Status")->innerText, "");
  h.PressCloseBox();
}

TEST_F(HistoryWindowTest, ARunThatFinishesWhileTheWindowIsOpenIsShownAndCompared) {
  ThreeRuns();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& h = OpenHistory(main);
  // Index 2 is the oldest run. This choice is made so that the test can see it replaced by the
  // default pair once a new run arrives.
  h.UserSelect("First", 2);
  h.Click("Compare");

  // The run is in the history before OnDone is reported, so the refresh that follows can find it.
  history.AddNewest(Stored("newest", "2026-12-23T08:00:00Z", "C", 1210.0, 330.0));
  bench::RunResult result;
  result.spec.test = 1;
  dlg.RunObserverOf().OnDone(result);
  // The main window's posted work has to run before the history window can be expected to show the
  // new run.
  main.RunPosted();
  EXPECT_NE(Html(h, "Runs").find("data-run=\"newest\""), std::string::npos);
  EXPECT_EQ(h.Element("First")->value, "newest");
  EXPECT_EQ(h.Element("Second")->value, "new");
  // Both results rose by the same share, 1100 to 1210 and 300 to 330, so each row reads +10.0 %.
  EXPECT_NE(Html(h, "Comparison").find("<td class=\"change up\">+10.0 %</td>"), std::string::npos);
  h.PressCloseBox();
}

}  // namespace
}  // namespace vqx::ui
