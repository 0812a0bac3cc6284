/*
 * Checks how scores reach the page: number, meter position, class and, for the 4 KB tests, the
 * IOPS tooltip. RefreshScores shows the dialog's whole score array, ShowScore a single element.
 * The fake window logs each write in ops, so the tests can check the order of writes and the
 * absence of a write as well as the final page. A common pattern is to note the log's size first
 * and then look only at what was added.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

class ScoreDisplayTest : public MainWindowTest {};

TEST_F(ScoreDisplayTest, EachScoreGetsItsNumberMeterAndClass) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  const struct {
    int slot;
    double score;
    const char* html;
    const char* position;
    const char* cls;
  } cases[] = {
      {0, 0.0, "&nbsp;0.000&nbsp;", "-150px", "meter0"},
      {1, 52.4288, "&nbsp;52.43&nbsp;", "-69px", "meter1"},
      {2, 1234.9, "&nbsp;1234&nbsp;", "-28px", "meter1"},
      {3, 100000.0, "100000&nbsp;", "0px", "meter1"},
      {4, 52.4288, "&nbsp;52.43&nbsp;", "-69px", "meter1"},
      {5, 0.5, "&nbsp;0.500&nbsp;", "-130px", "meter1"},
      {6, 20000.0, "20000&nbsp;", "0px", "meter1"},
      {7, 100000.01, "99999&nbsp;", "0px", "meter1"},
  };
  for (const auto& c : cases) dlg.score[c.slot] = c.score;
  dlg.RefreshScores();
  for (const auto& c : cases) {
    const test::FakeElement& e = *w.Element(bench::SCORE_NAMES[c.slot]);
    EXPECT_EQ(e.innerHtml, c.html) << c.slot;
    EXPECT_EQ(e.style.at("background-position-x"), c.position) << c.slot;
    EXPECT_EQ(e.className, c.cls) << c.slot;
  }
  // Only the four 4 KB results carry the IOPS tooltip.
  EXPECT_EQ(w.Element("RandomRead4KB")->title, " 12800.0 IOPS");
  EXPECT_EQ(w.Element("RandomWrite4KB")->title, "   122.1 IOPS");
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->title, "4882812.5 IOPS");
  EXPECT_EQ(w.Element("RandomWrite4KB32QD")->title, "24414064.9 IOPS");
  std::set<std::string> titled;
  for (const auto& op : w.OpsOf("title")) {
    // The buttons get titles too, so the log is narrowed to score elements, whose ids contain Read
    // or Write.
    if (std::string(op.id).find("Read") != std::string::npos ||
        std::string(op.id).find("Write") != std::string::npos) {
      titled.insert(op.id);
    }
  }
  EXPECT_EQ(titled, (std::set<std::string>{"RandomRead4KB", "RandomWrite4KB", "RandomRead4KB32QD",
                                           "RandomWrite4KB32QD"}));
}

TEST_F(ScoreDisplayTest, ZeroScoresAfterThePageLoadedShowEmptyMetersAndZeroIops) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  for (const char* id : bench::SCORE_NAMES) {
    EXPECT_EQ(w.Element(id)->innerHtml, "&nbsp;0.000&nbsp;") << id;
    EXPECT_EQ(w.Element(id)->className, "meter0") << id;
    EXPECT_EQ(w.Element(id)->style.at("background-position-x"), "-150px") << id;
  }
  // A tooltip is written even for a score of zero, while the sequential result has none.
  EXPECT_EQ(w.Element("RandomWrite4KB32QD")->title, "     0.0 IOPS");
  EXPECT_EQ(w.Element("SequentialRead")->title, "");
}

TEST_F(ScoreDisplayTest, APageWithoutOneScoreElementStillShowsTheOthers) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.RemoveElement("RandomWrite512KB");
  for (auto& slot : dlg.score) slot = 42.0;
  // Taken after the element is removed and the scores are set, so the loop below sees only the
  // writes of this refresh.
  const std::size_t before = w.ops.size();
  dlg.RefreshScores();
  for (std::size_t i = before; i < w.ops.size(); ++i) {
    EXPECT_NE(w.ops[i].id, "RandomWrite512KB") << w.ops[i].op;
  }
  for (const char* id : bench::SCORE_NAMES) {
    if (std::string(id) == "RandomWrite512KB") continue;
    EXPECT_EQ(w.Element(id)->innerHtml, "&nbsp;42.00&nbsp;") << id;
  }
}

TEST_F(ScoreDisplayTest, ShowScoreWritesMeterNumberFieldsThenClass) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  const std::size_t before = w.ops.size();
  dlg.ShowScore("SequentialWrite", 200.0);
  std::vector<std::string> order;
  for (std::size_t i = before; i < w.ops.size(); ++i) {
    // Writes to other elements get the prefix "page ", which separates the score's own writes from
    // the fields that are sent in between.
    order.push_back((w.ops[i].id == "SequentialWrite" ? "" : "page ") + w.ops[i].op);
  }
  // Stops the test here if writes are missing, since the lines below index into the list.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.front(), "style:background-position-x");
  EXPECT_EQ(order[1], "innerHTML");
  EXPECT_EQ(order.back(), "className");
  // Between them the window's fields go into the page (the selects' values).
  EXPECT_EQ(order[2], "page value");
  // 200 fills 99 of the meter's 150 pixels: 30 * log10(200 * 10) = 99.03, cut to 99, and 99 - 150
  // = -51.
  EXPECT_EQ(w.Element("SequentialWrite")->style.at("background-position-x"), "-51px");
}

}  // namespace
}  // namespace vqx::ui
