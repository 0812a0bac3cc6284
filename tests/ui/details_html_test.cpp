// The details window's markup: plots drawn from the slices, the latency
// table, escaping and locale-free numbers.
#include "ui/details_html.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace vqx::ui {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Warm-up of 2 slices, two scored passes of 1.5 slices each.
std::vector<bench::TimelineSlice> Passes(uint64_t bytesPerSlice) {
  return {{0, 250, bytesPerSlice, 0},   {250, 250, bytesPerSlice, 0},
          {510, 250, bytesPerSlice, 1}, {760, 125, bytesPerSlice / 2, 1},
          {900, 250, bytesPerSlice, 2}, {1150, 125, bytesPerSlice / 2, 2}};
}

TEST(DetailsHtml, DecimalTextUsesAPointAndRounds) {
  EXPECT_EQ(DecimalText(12.345, 1), "12.3");
  EXPECT_EQ(DecimalText(0.05, 1), "0.1");
  EXPECT_EQ(DecimalText(-3.0, 1), "-3.0");
  EXPECT_EQ(DecimalText(-0.01, 1), "0.0");
  EXPECT_EQ(DecimalText(7.0, 0), "7");
  EXPECT_EQ(DecimalText(1.005, 2), "1.00");  // as the double holds it
  EXPECT_EQ(DecimalText(NAN, 1), "0.0");
}

TEST(DetailsHtml, PlotHasALinePerPassWithTheWarmUpMarkedAndUnitsOnTheAxes) {
  DetailsTexts texts;
  const std::string svg =
      SpeedPlotSvg("Plot-seq", "Sequential 1MiB", Passes(250000000), Passes(125000000), texts);
  EXPECT_EQ(svg.rfind("<svg id=\"Plot-seq\"", 0), 0u) << svg;
  EXPECT_EQ(Count(svg, "<polyline class=\"read"), 3u);
  EXPECT_EQ(Count(svg, "<polyline class=\"write"), 3u);
  EXPECT_EQ(Count(svg, "warmup\""), 2u);
  EXPECT_NE(svg.find(">Time (s)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">MB/s</text>"), std::string::npos);
  // 1000 MB/s is the top: a nice scale ends at it, and the read's steps reach it.
  EXPECT_NE(svg.find(">1000</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">1.5</text>"), std::string::npos) << svg;  // 1.275 s rounded up
  // Each slice is a step: two points, at its start and its end.
  const std::regex warmup("class=\"read warmup\" data-pass=\"0\" points=\"([^\"]*)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, warmup));
  EXPECT_EQ(Count(m[1].str(), ","), 4u);
  EXPECT_EQ(SpeedPlotSvg("x", "y", {}, {}, texts), "");
}

TEST(DetailsHtml, TextsAreEscaped) {
  DetailsTexts texts;
  texts.read = "<b>Lesen</b>";
  texts.timeAxis = "Zeit & \"s\"";
  texts.result = "<i>";
  bench::RunDetails d;
  d[4].ran = true;
  d[4].hasLatency = true;
  d[4].latency = {10, 1000, 2000, 3000, 4000, 5000, 6000, 2500.0};
  d[4].timeline = Passes(1000000);
  const std::string html = DetailsContentHtml(d, texts);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;Lesen&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("Zeit &amp; &quot;s&quot;"), std::string::npos);
}

TEST(DetailsHtml, TableHasTheFourKBResultsInMicroseconds) {
  DetailsTexts texts;
  bench::RunDetails d;
  d[0].ran = true;  // no latency: no row
  d[0].timeline = Passes(1000000);
  d[7].ran = true;
  d[7].hasLatency = true;
  d[7].latency = {500, 25938, 28543, 31103, 46847, 61695, 106619, 29340.8};
  const std::string table = LatencyTableHtml(d, texts);
  EXPECT_EQ(Count(table, "<tr data-result="), 1u);
  EXPECT_NE(table.find("<tr data-result=\"RandomWrite4KB32QD\"><th scope=\"row\">"
                       "Random 4KB QD32 Write</th><td>25.9</td><td>28.5</td><td>31.1</td>"
                       "<td>46.8</td><td>61.7</td><td>106.6</td><td>29.3</td></tr>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("<th scope=\"col\">p99.9</th>"), std::string::npos);
  EXPECT_EQ(LatencyTableHtml(bench::RunDetails(), texts), "");
}

TEST(DetailsHtml, ContentHasAPlotPerTestThatRanOrTheNoRunText) {
  DetailsTexts texts;
  bench::RunDetails d;
  EXPECT_EQ(DetailsContentHtml(d, texts), "<p id=\"NoRun\">" + texts.noRun + "</p>");
  d[2].ran = true;
  d[2].timeline = Passes(1000000);
  d[5].ran = true;
  d[5].hasLatency = true;
  d[5].latency = {1, 2, 3, 4, 5, 6, 7, 4.0};
  d[5].timeline = Passes(1000000);
  const std::string html = DetailsContentHtml(d, texts);
  EXPECT_NE(html.find("id=\"Plot-512k\""), std::string::npos);
  EXPECT_NE(html.find("id=\"Plot-4k\""), std::string::npos);
  EXPECT_EQ(html.find("id=\"Plot-seq\""), std::string::npos);
  EXPECT_NE(html.find("<table id=\"Latency\">"), std::string::npos);
  EXPECT_LT(html.find("Plot-512k"), html.find("Plot-4k"));
}

}  // namespace
}  // namespace vqx::ui
