// The history window's markup: the runs' values, escaping of what users and
// drives name, the comparison's values and changes, and its bars.
#include "ui/history_html.h"

#include <gtest/gtest.h>

#include <regex>

namespace vqx::ui {
namespace {

// The day must be a single digit, as it is appended to "2026/12/2": 3 gives 2026/12/23. The write
// score is half of the read score, and slots 2 to 6 stay empty.
HistoryRow Row(int day, double seqRead, std::optional<double> qd32Write = std::nullopt) {
  HistoryRow row;
  row.id = "run" + std::to_string(day);
  row.date = "2026/12/2" + std::to_string(day) + " 10:00";
  row.drive = "C: /home/ann";
  row.mode = "Cached";
  row.size = "50 MB \u00d7 1";
  row.scores[0] = seqRead;
  row.scores[1] = seqRead / 2;
  row.scores[7] = qd32Write;
  return row;
}

// The cells of the comparison's row of a result: first, second, change.
std::vector<std::string> CompareCells(const std::string& html, const std::string& result) {
  // The result name goes into the pattern as it is, so it must not hold characters special to a
  // regex. The class of the change cell may have more after "change", such as up or down.
  const std::regex row("<tr data-result=\"" + result +
                       "\"><th scope=\"row\">[^<]*</th><td class=\"first\">([^<]*)</td>"
                       "<td class=\"second\">([^<]*)</td><td class=\"change[^\"]*\">([^<]*)</td>"
                       "<td class=\"bars\"");
  std::smatch m;
  // An unknown row gives an empty list, so a comparison with three expected cells fails plainly.
  if (!std::regex_search(html, m, row)) return {};
  return {m[1], m[2], m[3]};
}

TEST(HistoryHtml, ScoresReadAsOnTheMainPageAndChangesCarryTheirSign) {
  struct Case {
    std::optional<double> mbps;
    const char* text;
  };
  // Below 1000 the text keeps more decimals the smaller the value is, and the last one is rounded.
  // From 1000 on the fraction is cut off, not rounded: 1234.9 reads 1234.
  for (const Case& c : {Case{0.512, "0.512"}, Case{52.4288, "52.43"}, Case{123.45, "123.5"},
                        Case{1234.9, "1234"}, Case{20000.0, "20000"}, Case{std::nullopt, "\u2013"}}) {
    EXPECT_EQ(HistoryScoreText(c.mbps), c.text);
  }
  // 4.25 is an exact tie, and it must go up to 4.3; rounding ties to the even digit would give
  // 4.2.
  EXPECT_EQ(PercentChangeText(4.25), "+4.3 %");
  EXPECT_EQ(PercentChangeText(-12.0), "-12.0 %");
  EXPECT_EQ(PercentChangeText(0.0), "+0.0 %");
  EXPECT_EQ(PercentChangeText(-0.01), "+0.0 %");  // no "-0.0"
}

TEST(HistoryHtml, RunsNewestFirstWithTheirValuesAndEscapedNames) {
  HistoryRow newer = Row(2, 1234.9, 3.5);
  // The drive, model and comment each carry characters that mean something in HTML, since users
  // and devices choose these texts freely.
  newer.drive = "D: /media/<ann>&co";
  newer.model = "Fast \"SSD\" <1TB>";
  newer.comment = "after <b>firmware</b> & 'trim'";
  newer.stopped = true;
  const HistoryRow older = Row(1, 52.4288);
  const std::string html = HistoryRunsHtml({newer, older}, HistoryTexts{});

  EXPECT_LT(html.find("data-run=\"run2\""), html.find("data-run=\"run1\""));
  EXPECT_NE(html.find("D: /media/&lt;ann&gt;&amp;co"), std::string::npos) << html;
  EXPECT_NE(html.find("Fast &quot;SSD&quot; &lt;1TB&gt;"), std::string::npos) << html;
  EXPECT_NE(html.find("after &lt;b&gt;firmware&lt;/b&gt; &amp; &#39;trim&#39;"), std::string::npos)
      << html;
  // The markup has no bold element of its own, so a raw "<b>" could only come from the unescaped
  // comment.
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"stopped\">stopped</span>"), std::string::npos);
  // Eight score cells per run in the order of the scores, "–" where not measured.
  const std::regex scores("<td class=\"score\">([^<]*)</td>");
  std::vector<std::string> cells;
  for (std::sregex_iterator it(html.begin(), html.end(), scores), end; it != end; ++it) {
    cells.push_back((*it)[1]);
  }
  // Cells 0 to 7 belong to the newer run and 8 to 15 to the older one. Cell 1 is half of 1234.9,
  // and cell 7 is the 3.5 given for slot 7.
  ASSERT_EQ(cells.size(), 16u);
  EXPECT_EQ(cells[0], "1234");
  EXPECT_EQ(cells[1], "617.5");
  EXPECT_EQ(cells[2], "\u2013");
  EXPECT_EQ(cells[7], "3.500");
  EXPECT_EQ(cells[8], "52.43");
  EXPECT_EQ(cells[15], "\u2013");
  // The older run has no model: no empty line for one.
  EXPECT_EQ(html.find("class=\"model\""), html.rfind("class=\"model\""));
}

TEST(HistoryHtml, AnEmptyHistorySaysSo) {
  HistoryTexts texts;
  // The window's own texts are escaped like the values from the runs.
  texts.empty = "Nothing <yet>";
  EXPECT_EQ(HistoryRunsHtml({}, texts), "<p id=\"Empty\" class=\"note\">Nothing &lt;yet&gt;</p>");
}

TEST(HistoryHtml, OptionsNameEachRunByNumberDateAndDrive) {
  HistoryRow row = Row(7, 100);
  row.model = "A&B";
  // The option's value is the run's id, by which the page's choice is matched to a run; only the
  // visible text needs the model escaped.
  EXPECT_EQ(HistoryOptionsHtml({row}),
            "<option value=\"run7\">2026/12/27 10:00 C: /home/ann (A&amp;B)</option>");
}

TEST(HistoryHtml, TheComparisonShowsBothValuesAndTheChangeOfEachResultEitherRunHas) {
  const std::vector<HistoryRow> rows = {Row(3, 2000.0, 40.0), Row(2, 1000.0)};
  HistoryPair pair;
  pair.first = "run3";
  pair.second = "run2";
  // The changes are handed in with the pair, and only slots 0 and 1 have one. Slot 7 has a value
  // in the first run alone and shows a dash for its change.
  pair.changePercent[0] = 100.0;
  pair.changePercent[1] = 100.0;
  const std::string html = HistoryComparisonHtml(rows, pair, HistoryTexts{});

  EXPECT_EQ(CompareCells(html, "SequentialRead"),
            (std::vector<std::string>{"2000", "1000", "+100.0 %"}));
  EXPECT_EQ(CompareCells(html, "SequentialWrite"),
            (std::vector<std::string>{"1000", "500.0", "+100.0 %"}));
  // Only the first run has it: both values shown, no change.
  EXPECT_EQ(CompareCells(html, "RandomWrite4KB32QD"),
            (std::vector<std::string>{"40.00", "\u2013", "\u2013"}));
  // Neither run has it: no row at all.
  EXPECT_EQ(html.find("data-result=\"RandomRead512KB\""), std::string::npos);
  EXPECT_NE(html.find("<td class=\"change up\">+100.0 %</td>"), std::string::npos);

  // Each pair of bars on its own scale: the larger one full, the other in proportion.
  const std::regex bars("<rect class=\"bar (first|second)\" x=\"0\" y=\"[0-9]+\" width=\"([0-9.]+)\"");
  std::vector<std::string> widths;
  for (std::sregex_iterator it(html.begin(), html.end(), bars), end; it != end; ++it) {
    widths.push_back((*it)[2]);
  }
  // Three rows with two bars each: 1000 of 2000 gives 120 of the full 240, 500 of 1000 the same,
  // and the missing value of slot 7 gives a bar of width 0.
  EXPECT_EQ(widths, (std::vector<std::string>{"240.0", "120.0", "240.0", "120.0", "240.0", "0.0"}));
}

TEST(HistoryHtml, ALowerResultIsMarkedDown) {
  HistoryPair pair;
  pair.first = "run2";
  pair.second = "run1";
  // The negative sign alone selects the "down" class; 750 against 1000 is -25 %.
  pair.changePercent[0] = -25.0;
  const std::string html =
      HistoryComparisonHtml({Row(2, 750.0), Row(1, 1000.0)}, pair, HistoryTexts{});
  EXPECT_EQ(CompareCells(html, "SequentialRead"),
            (std::vector<std::string>{"750.0", "1000", "-25.0 %"}));
  EXPECT_NE(html.find("<td class=\"change down\">-25.0 %</td>"), std::string::npos);
}

TEST(HistoryHtml, APairWithoutTwoListedRunsAsksForTwo) {
  HistoryTexts texts;
  texts.oneRun = "Two <runs>";
  HistoryPair alone;
  alone.first = "run1";
  const std::string want = "<p id=\"OneRun\" class=\"note\">Two &lt;runs&gt;</p>";
  // The same note must appear for three pairs that cannot be compared: no second run, the same run
  // twice, and an id that is not among the rows.
  EXPECT_EQ(HistoryComparisonHtml({Row(1, 10)}, alone, texts), want);
  HistoryPair same = alone;
  same.second = "run1";
  EXPECT_EQ(HistoryComparisonHtml({Row(1, 10)}, same, texts), want);
  HistoryPair gone = alone;
  gone.second = "run9";  // deleted meanwhile
  EXPECT_EQ(HistoryComparisonHtml({Row(1, 10)}, gone, texts), want);
}

}  // namespace
}  // namespace vqx::ui
