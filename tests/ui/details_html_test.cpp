// The details window's markup: the run's settings, plots drawn from the
// slices with reads and writes on scales of their own, the latency table,
// escaping and locale-free numbers.
#include "ui/details_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace vqx::ui {
namespace {

// Steps on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A quarter of a second in microseconds. One MB/s is one byte per microsecond, so a speed times
// this length is a slice's bytes.
constexpr uint64_t SLICE_US = 250000;

// Warm-up of 2 slices, two scored passes of 1.5 slices each, at `mbps`.
std::vector<bench::TimelineSlice> Passes(double mbps) {
  // At 1000 MB/s a full slice holds 1000 x 250000 = 250,000,000 bytes. The half slices get half
  // the bytes over half the time, so every slice has the same speed and each line is level.
  const auto bytes = static_cast<uint64_t>(mbps * SLICE_US);
  // Each entry is start, length, bytes and pass, with pass 0 the warm-up. The starts leave gaps
  // between passes: the warm-up ends at 500000 and pass 1 begins at 510000, and pass 1 ends at
  // 885000 with pass 2 beginning at 900000.
  return {{0, SLICE_US, bytes, 0},           {250000, SLICE_US, bytes, 0},
          {510000, SLICE_US, bytes, 1},      {760000, SLICE_US / 2, bytes / 2, 1},
          {900000, SLICE_US, bytes, 2},      {1150000, SLICE_US / 2, bytes / 2, 2}};
}

// The part of the markup between `begin` and the next `end`.
std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
  const std::size_t from = text.find(begin);
  if (from == std::string::npos) return {};
  // The search starts at `begin`, which stays in the result while `end` does not; that is why
  // callers that want only a value cut off the four characters of "<dd>".
  const std::size_t to = text.find(end, from);
  // Without an `end` the rest of the text is returned.
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Returns the labels in document order, so a comparison with a list checks their order as well.
// Other attributes may follow the class in the tag.
std::vector<std::string> TickLabels(const std::string& svg) {
  std::vector<std::string> labels;
  const std::regex tick("<text class=\"tick\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), tick), end; it != end; ++it) {
    labels.push_back((*it)[1].str());
  }
  return labels;
}

// The y of every point of the lines in a piece of markup.
std::vector<double> LineYs(const std::string& svg) {
  std::vector<double> ys;
  // Matches a comma and the number after it, so from a pair such as "12.0,34.5" only the y is
  // taken.
  const std::regex point(",([0-9.]+)");
  const std::regex lines("points=\"([^\"]*)\"");
  // The outer loop takes each line's points attribute, the inner one the pairs in it, so commas
  // elsewhere in the markup are not read as coordinates.
  for (std::sregex_iterator it(svg.begin(), svg.end(), lines), end; it != end; ++it) {
    // Copied into a named string because the inner iterators point into it and need it to live
    // through the loop.
    const std::string points = (*it)[1].str();
    for (std::sregex_iterator p(points.begin(), points.end(), point); p != end; ++p) {
      ys.push_back(std::stod((*p)[1].str()));
    }
  }
  return ys;
}

TEST(DetailsHtml, DecimalTextUsesAPointAndRounds) {
  EXPECT_EQ(DecimalText(12.345, 1), "12.3");
  // The double nearest to 0.05 lies slightly above it, so it rounds up.
  EXPECT_EQ(DecimalText(0.05, 1), "0.1");
  EXPECT_EQ(DecimalText(-3.0, 1), "-3.0");
  // A negative value that rounds to zero loses its minus sign.
  EXPECT_EQ(DecimalText(-0.01, 1), "0.0");
  EXPECT_EQ(DecimalText(7.0, 0), "7");
  // The nearest double is just under 1.005, so two decimals give 1.00 and not 1.01.
  EXPECT_EQ(DecimalText(1.005, 2), "1.00");  // as the double holds it
  // What is not a number is written as zero, so no "nan" gets into the markup.
  EXPECT_EQ(DecimalText(NAN, 1), "0.0");
}

TEST(DetailsHtml, PlotHasALinePerPassWithTheWarmUpDashedInLineAndLegend) {
  DetailsTexts texts;
  const std::string html =
      SpeedPlotHtml("Plot-seq", "Sequential 1MiB", Passes(1000), Passes(500), texts);
  // rfind with position 0 can match only at the start, so this checks what the markup begins with.
  EXPECT_EQ(html.rfind("<figure id=\"Plot-seq\"", 0), 0u) << html;
  // The class is left without its closing quote so that both "read" and "read warmup" match: one
  // warm-up line and two passes make three.
  EXPECT_EQ(Count(html, "<polyline class=\"read"), 3u);
  EXPECT_EQ(Count(html, "<polyline class=\"write"), 3u);
  EXPECT_EQ(Count(html, "<polyline class=\"read warmup\" data-pass=\"0\""), 1u);
  EXPECT_EQ(Count(html, "<polyline class=\"write warmup\" data-pass=\"0\""), 1u);
  // The legend's warm-up key is a line of the class the warm-up is drawn in.
  const std::string legend = Between(html, "<span class=\"legend\">", "</figcaption>");
  EXPECT_NE(legend.find("<line class=\"warmup\""), std::string::npos) << legend;
  EXPECT_NE(legend.find(texts.warmUp), std::string::npos);
  EXPECT_NE(html.find(">Time (s)</text>"), std::string::npos);
  EXPECT_EQ(Count(html, ">MB/s</text>"), 2u);  // a unit on each panel's axis
  // Each slice is a step: two points, at its start and its end.
  const std::regex warmup("class=\"read warmup\" data-pass=\"0\" points=\"([^\"]*)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, warmup));
  // Each point has one comma, so the two warm-up slices with two points each give four.
  EXPECT_EQ(Count(m[1].str(), ","), 4u);
  // With no slices in either direction there is no figure at all, not an empty one.
  EXPECT_EQ(SpeedPlotHtml("x", "y", {}, {}, texts), "");
}

// Where a line's level sits in its panel: 0 on the axis, 1 at the top tick.
double HeightInPanel(const std::string& panel, const std::string& topLabel) {
  // Finds the level of a labelled tick. Taking 3.5 off brings the y of the label's text to that of
  // the tick's line. The label has to fill the whole element, so "0" does not match "1000".
  const auto tickY = [&](const std::string& label) {
    const std::regex tick("<text class=\"tick\"[^>]* y=\"([0-9.]+)\">" + label + "</text>");
    std::smatch m;
    return std::regex_search(panel, m, tick) ? std::stod(m[1].str()) - 3.5 : NAN;
  };
  const std::vector<double> ys = LineYs(panel);
  if (ys.empty()) return NAN;
  // In SVG y grows downwards, so the smallest value is the highest point of the line.
  const double top = *std::min_element(ys.begin(), ys.end());
  // A line at 3700 under a top tick of 4000 gives 0.925. A label that is not found makes the
  // result NAN, which fails EXPECT_NEAR instead of passing unnoticed.
  return (tickY("0") - top) / (tickY("0") - tickY(topLabel));
}

TEST(DetailsHtml, SlowWritesFillAPanelOfTheirOwnUnderFastReads) {
  DetailsTexts texts;
  const std::string html = SpeedPlotHtml("Plot-seq", "Sequential 1MiB", Passes(3700),
                                         Passes(280), texts);
  const std::string read = Between(html, "<g class=\"panel panel-read\">", "</g>");
  const std::string write = Between(html, "<g class=\"panel panel-write\">", "</g>");
  ASSERT_FALSE(read.empty());
  ASSERT_FALSE(write.empty());
  // Each scale ends at the first round tick that holds its own maximum: 3700 ends at 4000 in steps
  // of 1000, and 280 at 300 in steps of 100.
  EXPECT_EQ(TickLabels(read), (std::vector<std::string>{"0", "1000", "2000", "3000", "4000"}));
  EXPECT_EQ(TickLabels(write), (std::vector<std::string>{"0", "100", "200", "300"}));
  // On one scale the writes would lie at 7 % of the height; on their own
  // they stand as high as the reads.
  EXPECT_NEAR(HeightInPanel(read, "4000"), 3700.0 / 4000.0, 0.01);
  EXPECT_NEAR(HeightInPanel(write, "300"), 280.0 / 300.0, 0.01);
  // The write panel lies wholly below the read panel.
  const std::vector<double> readYs = LineYs(read), writeYs = LineYs(write);
  // The largest y of the reads is their lowest point on the page and the smallest y of the writes
  // their highest, so the lines of the two panels cannot overlap.
  EXPECT_LT(*std::max_element(readYs.begin(), readYs.end()),
            *std::min_element(writeYs.begin(), writeYs.end()));
}

TEST(DetailsHtml, EveryAxisHasRoundTicksInOneStyle) {
  struct Case {
    double readMbps;
    uint64_t lastEndUs;  // where the last slice ends
    std::vector<std::string> speedTicks;
    std::vector<std::string> timeTicks;
  };
  // The speed scale is rounded up to a tick that holds the maximum, while time ticks stop at the
  // last one within the run: 810000 us ends at 0.8 and 18250000 us at 15. Labels of one axis share
  // their number of decimals, hence "0.0" beside "0.2" but "0" beside "5". A speed of zero still
  // gets a scale, from 0 to 1.
  const Case cases[] = {
      {3700, 800000, {"0", "1000", "2000", "3000", "4000"},
       {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}},
      {9100, 810000, {"0", "2000", "4000", "6000", "8000", "10000"},
       {"0.0", "0.2", "0.4", "0.6", "0.8"}},
      {45, 1275000, {"0", "10", "20", "30", "40", "50"},
       {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2"}},
      {0.35, 6000000, {"0.0", "0.1", "0.2", "0.3", "0.4"}, {"0", "1", "2", "3", "4", "5", "6"}},
      {0, 18250000, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, {"0", "5", "10", "15"}},
  };
  DetailsTexts texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readMbps);
    // The first slice alone sets the maximum speed; the second carries no bytes and only stretches
    // the time to lastEndUs.
    const std::vector<bench::TimelineSlice> read = {
        {0, SLICE_US, static_cast<uint64_t>(c.readMbps * SLICE_US), 1},
        {c.lastEndUs - SLICE_US, SLICE_US, 0, 1}};
    const std::string html = SpeedPlotHtml("p", "t", read, {}, texts);
    EXPECT_EQ(TickLabels(Between(html, "<g class=\"panel panel-read\">", "</g>")), c.speedTicks);
    // The panels are groups and the time axis follows them, so what comes after the last closing
    // group tag holds only the time labels.
    const std::string timeAxis = html.substr(html.rfind("</g>"));
    EXPECT_EQ(TickLabels(timeAxis), c.timeTicks);
    // Grid lines at the ticks of both axes, in both panels (the empty write
    // panel's scale runs from 0 to 1 in six ticks).
    const std::size_t vertical = c.timeTicks.size() - 1;
    // The time tick at zero has no grid line, hence the one less, and the others are drawn once in
    // each panel. The first case has 5 speed ticks and 9 time ticks: 5 + 6 + 2 x 8 = 27.
    EXPECT_EQ(Count(html, "<line class=\"grid\""), c.speedTicks.size() + 6 + 2 * vertical);
  }
}

TEST(DetailsHtml, SettingsNameWhatTheRunWasGiven) {
  DetailsTexts texts;
  // Settings whose `ran` is not set give no markup, so the test sets it before anything else.
  EXPECT_EQ(RunSettingsHtml(bench::RunSettings(), texts), "");
  bench::RunSettings s;
  s.ran = true;
  s.testSizeText = "64";
  s.passes = 3;
  s.passLengthMs = 400;
  s.testData = 2;
  s.ioMode = bench::IO_MODE_DIRECT;
  s.drive = "D: 12.5% (1.0/8.0 GB)";
  s.location = "/media/usb <1>";
  s.startedAt = {2024, 5, 17, 9, 4, 30};
  const std::string html = RunSettingsHtml(s, texts);
  // Looks up a setting by its element's id, not its label, so the check holds whatever the
  // language. The substr drops the "<dd>" that Between leaves in front.
  const auto value = [&](const char* id) {
    const std::string item = Between(html, std::string("id=\"") + id + "\"", "</div>");
    return Between(item, "<dd>", "</dd>").substr(4);
  };
  EXPECT_EQ(value("SettingTestSize"), "64 MB");
  EXPECT_EQ(value("SettingPasses"), "3");
  // 400 ms are shown in seconds, with as many decimals as the value needs.
  EXPECT_EQ(value("SettingPassLength"), "0.4 s");
  EXPECT_EQ(value("SettingTestData"), "All 0xFF");
  EXPECT_EQ(value("SettingIoMode"), "Direct");
  // The month is padded to two digits and the hour is not.
  EXPECT_EQ(value("SettingStarted"), "2024/05/17 9:04:30");
  // The drive's text and the folder are joined by a space, and the folder is escaped because a
  // mount point may contain markup characters.
  EXPECT_EQ(value("SettingDrive"), "D: 12.5% (1.0/8.0 GB) /media/usb &lt;1&gt;");
  EXPECT_NE(html.find("<dt>Pass length</dt>"), std::string::npos);
  EXPECT_EQ(html.find("SettingDevice"), std::string::npos) << "nobody looked for the device";
  // The device row depends on this flag: without it the row is left out, and with it a run without
  // a device says why in the language's words.
  s.device.looked = true;
  s.device.none = bench::NO_DEVICE_IN_MEMORY;
  texts.deviceWords.inMemory = "keines: im Arbeitsspeicher <RAM>";
  EXPECT_EQ(Between(Between(RunSettingsHtml(s, texts), "id=\"SettingDevice\"", "</div>"), "<dd>",
                    "</dd>")
                .substr(4),
            "keines: im Arbeitsspeicher &lt;RAM&gt;");
  s.device = {};

  // Trailing zeros go and up to three decimals stay: 6000 ms is "6 s", 1500 is "1.5 s", and a
  // single millisecond still shows as "0.001 s" and not as zero.
  const std::pair<uint32_t, const char*> lengths[] = {
      {6000, "6 s"}, {1500, "1.5 s"}, {250, "0.25 s"}, {1, "0.001 s"}};
  for (const auto& [ms, text] : lengths) {
    s.passLengthMs = ms;
    EXPECT_EQ(Between(Between(RunSettingsHtml(s, texts), "id=\"SettingPassLength\"", "</div>"),
                      "<dd>", "</dd>").substr(4),
              text);
  }
  s.testData = 0;
  s.ioMode = bench::IO_MODE_CACHED;
  // Replaced after the settings were built, since the names of the data and the mode are looked up
  // in the texts when the markup is made. The umlauts pass through unescaped.
  texts.random = "Zufällig";
  texts.cached = "Über den Cache";
  const std::string german = RunSettingsHtml(s, texts);
  EXPECT_NE(german.find(">Zufällig<"), std::string::npos);
  EXPECT_NE(german.find(">Über den Cache<"), std::string::npos);
}

TEST(DetailsHtml, TextsAreEscaped) {
  DetailsTexts texts;
  texts.read = "<b>Lesen</b>";
  texts.timeAxis = "Zeit & \"s\"";
  texts.result = "<i>";
  texts.passes = "<u>";
  // The settings, a timeline and a latency are all filled in so that the settings list, the plot
  // and the table are each built, and every text with markup has a place to appear.
  bench::RunSettings settings;
  settings.ran = true;
  bench::RunDetails d;
  d[4].ran = true;
  d[4].hasLatency = true;
  d[4].latency = {10, 1000, 2000, 3000, 4000, 5000, 6000, 2500.0};
  d[4].timeline = Passes(4);
  const std::string html = DetailsContentHtml(settings, d, texts);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_EQ(html.find("<u>"), std::string::npos);
  // The checks above would also pass if the texts were missing; these two show that they are there
  // in escaped form, the quotes included.
  EXPECT_NE(html.find("&lt;b&gt;Lesen&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("Zeit &amp; &quot;s&quot;"), std::string::npos);
}

TEST(DetailsHtml, TableHasTheFourKBResultsInMicroseconds) {
  DetailsTexts texts;
  bench::RunDetails d;
  d[0].ran = true;  // no latency: no row
  d[0].timeline = Passes(4);
  d[7].ran = true;
  d[7].hasLatency = true;
  // The first number, 500, is not shown in the row. The other seven are nanoseconds and appear in
  // the same order as microseconds with one decimal: 25938 becomes 25.9 and 106619 becomes 106.6.
  d[7].latency = {500, 25938, 28543, 31103, 46847, 61695, 106619, 29340.8};
  const std::string table = LatencyTableHtml(d, texts);
  EXPECT_EQ(Count(table, "<tr data-result="), 1u);
  // The row is compared whole, so a value in the wrong column fails as well as a wrong value.
  EXPECT_NE(table.find("<tr data-result=\"RandomWrite4KB32QD\"><th scope=\"row\">"
                       "Random 4KB QD32 Write</th><td>25.9</td><td>28.5</td><td>31.1</td>"
                       "<td>46.8</td><td>61.7</td><td>106.6</td><td>29.3</td></tr>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("<th scope=\"col\">p99.9</th>"), std::string::npos);
  // A run without latencies gives no table, not one with only its header.
  EXPECT_EQ(LatencyTableHtml(bench::RunDetails(), texts), "");
}

TEST(DetailsHtml, ContentHasTheSettingsAndAPlotPerTestThatRanOrTheNoRunText) {
  DetailsTexts texts;
  bench::RunSettings settings;
  bench::RunDetails d;
  EXPECT_EQ(DetailsContentHtml(settings, d, texts), "<p id=\"NoRun\">" + texts.noRun + "</p>");
  settings.ran = true;  // a run that failed before its tests: its settings, no plots
  const std::string failed = DetailsContentHtml(settings, d, texts);
  EXPECT_EQ(failed.rfind("<dl id=\"RunSettings\">", 0), 0u) << failed;
  EXPECT_NE(failed.find("<p id=\"NoRun\">"), std::string::npos);
  // Results 2 and 5 stand for two different tests with one direction each, which shows that a plot
  // needs only one of its two directions.
  d[2].ran = true;
  d[2].timeline = Passes(4);
  d[5].ran = true;
  d[5].hasLatency = true;
  d[5].latency = {1, 2, 3, 4, 5, 6, 7, 4.0};
  d[5].timeline = Passes(4);
  const std::string html = DetailsContentHtml(settings, d, texts);
  EXPECT_EQ(html.rfind("<dl id=\"RunSettings\">", 0), 0u);
  EXPECT_NE(html.find("id=\"Plot-512k\""), std::string::npos);
  EXPECT_NE(html.find("id=\"Plot-4k\""), std::string::npos);
  // A test that did not run leaves no empty plot behind.
  EXPECT_EQ(html.find("id=\"Plot-seq\""), std::string::npos);
  EXPECT_NE(html.find("<table id=\"Latency\">"), std::string::npos);
  EXPECT_EQ(html.find("NoRun"), std::string::npos);
  // The plots follow the order of the results, so 512k (result 2) comes before 4k (result 5).
  EXPECT_LT(html.find("Plot-512k"), html.find("Plot-4k"));
}

}  // namespace
}  // namespace vqx::ui
