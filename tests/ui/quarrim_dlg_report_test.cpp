// Edit > Copy and Ctrl+S: the report on the clipboard of the main window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/main_window_fixture.h"
#include "sysinfo/os_name.h"

#include "support/text_lines.h"

namespace vqx::ui {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  return test::SplitLines(text, "\n");
}

class CopyReportTest : public MainWindowTest {};

TEST_F(CopyReportTest, BeforeAnyRunTheReportHasZeroScoresAndThePagesSettings) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_EDIT_COPY);
  ASSERT_EQ(w.clipboard.size(), 1u);
  const std::string& report = w.clipboard[0];
  EXPECT_EQ(report.find('\r'), std::string::npos) << "Linux text ends its lines with \\n";
  const auto lines = Lines(report);
  // Without a comment on the page the report splits into 19 pieces, and the last is just the
  // two-space indent. With a comment, as in the next test, there are 20, because the comment line
  // ends with a newline and leaves an empty piece after it.
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], std::string(71, 'z'));
  EXPECT_EQ(lines[6], "           Sequential Read :     0.000 MB/s");
  EXPECT_EQ(lines[13], "  Random Write 4KB (QD=32) :     0.000 MB/s [     0.0 IOPS]");
  // The brackets are empty because no drive capacity text has been set yet.
  EXPECT_EQ(lines[15], "  Test : 1000 MB [] (x3)");
  EXPECT_EQ(lines[16].substr(0, 9), "  Date : ");
  std::string os;
  sysinfo::ComposeOsName(os);
  // The expected name is composed at run time, so the check holds on whatever system runs the
  // tests.
  EXPECT_EQ(lines[17], "    OS : " + os);
  EXPECT_EQ(lines[18], "  ");
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(CopyReportTest, TheReportTakesTheLastRunsScoresAndWhatThePageShowsNow) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.score[0] = 123.4567;
  // For the 4KB rows IOPS is derived from the score: 40.96 MB/s is 40,960,000 bytes per second,
  // and divided by 4096 bytes per block that gives 10000.0.
  dlg.score[6] = 40.96;
  dlg.driveCapacityText = "C: 41.5% (80.2/193.2 GB)";
  dlg.testDataMode = 1;
  // The selectors take zero-based indexes: 4 picks the fifth count, reported as x5, and 1 picks
  // the second size, 100 MB.
  w.UserSelect("TestNumber", 4);
  w.UserSelect("TestSize", 1);
  w.UserType("Comment", "after %OS% upgrade");
  EXPECT_TRUE(w.PressKey({'s', true, false, false}));
  ASSERT_EQ(w.clipboard.size(), 1u);
  const auto lines = Lines(w.clipboard[0]);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[6], "           Sequential Read :   123.457 MB/s");
  EXPECT_EQ(lines[12], "   Random Read 4KB (QD=32) :    40.960 MB/s [ 10000.0 IOPS]");
  EXPECT_EQ(lines[15], "  Test : 100 MB [C: 41.5% (80.2/193.2 GB)] (x5) <All 0x00, 0Fill>");
  std::string os;
  sysinfo::ComposeOsName(os);
  EXPECT_EQ(lines[18], "    after " + os + " upgrade");
  EXPECT_EQ(lines[19], "");
}

TEST_F(CopyReportTest, AClipboardThatRefusesTheTextSaysNothing) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.clipboardWorks = false;
  w.ChooseMenuCommand(ID_EDIT_COPY);
  EXPECT_TRUE(w.clipboard.empty());
  EXPECT_TRUE(w.MessageBoxes().empty());
  EXPECT_TRUE(w.visible);
}

}  // namespace
}  // namespace vqx::ui
