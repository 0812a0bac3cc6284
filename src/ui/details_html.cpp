#include "ui/details_html.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench/bench_tests.h"
#include "ui/drive_select_html.h"

namespace vqx::ui {
namespace {

// The plot's frame in SVG user units; the page scales it to its width.
constexpr int PLOT_WIDTH = 520;
constexpr int PLOT_HEIGHT = 170;
constexpr int LEFT = 52;
constexpr int RIGHT = 12;
constexpr int TOP = 22;
constexpr int BOTTOM = 34;

// A round step for about `ticks` divisions of `span`: 1, 2 or 5 times a power of ten.
double NiceStep(double span, int ticks) {
  if (span <= 0) return 1.0;
  const double raw = span / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10.0 * power;
}

std::string Attr(const char* name, double value) {
  return std::string(" ") + name + "=\"" + DecimalText(value, 1) + "\"";
}

struct Frame {
  double maxMs;
  double maxMbps;
  double X(double ms) const { return LEFT + ms / maxMs * (PLOT_WIDTH - LEFT - RIGHT); }
  double Y(double mbps) const {
    return PLOT_HEIGHT - BOTTOM - mbps / maxMbps * (PLOT_HEIGHT - TOP - BOTTOM);
  }
};

// One polyline per pass: a step for each slice.
std::string Lines(const std::vector<bench::TimelineSlice>& slices, const Frame& f,
                  const char* cls) {
  std::string out;
  std::size_t i = 0;
  while (i < slices.size()) {
    const int32_t pass = slices[i].pass;
    std::string points;
    for (; i < slices.size() && slices[i].pass == pass; ++i) {
      const bench::TimelineSlice& s = slices[i];
      const double y = f.Y(s.Mbps());
      for (double ms :
           {static_cast<double>(s.startMs), static_cast<double>(s.startMs) + s.lengthMs}) {
        if (!points.empty()) points += ' ';
        points += DecimalText(f.X(ms), 1) + "," + DecimalText(y, 1);
      }
    }
    out += std::string("<polyline class=\"") + cls + (pass == 0 ? " warmup" : "") +
           "\" data-pass=\"" + std::to_string(pass) + "\" points=\"" + points + "\"/>";
  }
  return out;
}

std::string LatencyCell(uint64_t ns) {
  return "<td>" + DecimalText(static_cast<double>(ns) / 1000.0, 1) + "</td>";
}

}  // namespace

std::string DecimalText(double value, int places) {
  if (!std::isfinite(value)) value = 0.0;
  int64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const long long scaled = std::llround(std::fabs(value) * static_cast<double>(scale));
  std::string text = (value < 0 && scaled != 0) ? "-" : "";
  text += std::to_string(scaled / scale);
  if (places > 0) {
    std::string fraction = std::to_string(scaled % scale);
    fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    text += "." + fraction;
  }
  return text;
}

std::string SpeedPlotSvg(const std::string& id, const std::string& title,
                         const std::vector<bench::TimelineSlice>& read,
                         const std::vector<bench::TimelineSlice>& write,
                         const DetailsTexts& texts) {
  if (read.empty() && write.empty()) return {};
  double lastMs = 0, topMbps = 0;
  for (const auto* slices : {&read, &write}) {
    for (const bench::TimelineSlice& s : *slices) {
      lastMs = std::max(lastMs, static_cast<double>(s.startMs) + s.lengthMs);
      topMbps = std::max(topMbps, s.Mbps());
    }
  }
  const double yStep = NiceStep(topMbps > 0 ? topMbps : 1.0, 4);
  const double xStep = NiceStep(lastMs > 0 ? lastMs / 1000.0 : 1.0, 6);
  const Frame f{std::max(1.0, std::ceil(lastMs / 1000.0 / xStep) * xStep * 1000.0),
                std::max(yStep, std::ceil(topMbps / yStep) * yStep)};
  const int xDecimals = xStep < 1.0 ? 1 : 0;
  const int yDecimals = yStep < 1.0 ? (yStep < 0.1 ? 2 : 1) : 0;

  std::string svg = "<svg id=\"" + HtmlEscape(id) + "\" class=\"plot\" viewBox=\"0 0 " +
                    std::to_string(PLOT_WIDTH) + " " + std::to_string(PLOT_HEIGHT) +
                    "\" role=\"group\" aria-label=\"" + HtmlEscape(title) + "\">";
  svg += "<text class=\"title\" x=\"" + std::to_string(LEFT) + "\" y=\"14\">" + HtmlEscape(title) +
         "</text>";
  // Legend, right-aligned in the title line.
  svg += "<text class=\"legend\" text-anchor=\"end\"" + Attr("x", PLOT_WIDTH - RIGHT) +
         " y=\"14\"><tspan class=\"read-text\">&#x25A0; " + HtmlEscape(texts.read) +
         "</tspan><tspan class=\"write-text\" dx=\"10\">&#x25A0; " + HtmlEscape(texts.write) +
         "</tspan><tspan class=\"muted\" dx=\"10\">" + HtmlEscape(texts.warmUp) + "</tspan></text>";
  const double x0 = f.X(0), x1 = f.X(f.maxMs), y0 = f.Y(0), y1 = f.Y(f.maxMbps);
  for (double v = 0; v <= f.maxMbps + yStep / 2; v += yStep) {
    svg += "<line class=\"grid\"" + Attr("x1", x0) + Attr("x2", x1) + Attr("y1", f.Y(v)) +
           Attr("y2", f.Y(v)) + "/>";
    svg += "<text class=\"tick\" text-anchor=\"end\"" + Attr("x", x0 - 4) +
           Attr("y", f.Y(v) + 3.5) + ">" + DecimalText(v, yDecimals) + "</text>";
  }
  for (double s = 0; s * 1000.0 <= f.maxMs + xStep * 500.0; s += xStep) {
    svg += "<line class=\"axis\"" + Attr("x1", f.X(s * 1000)) + Attr("x2", f.X(s * 1000)) +
           Attr("y1", y0) + Attr("y2", y0 + 4) + "/>";
    svg += "<text class=\"tick\" text-anchor=\"middle\"" + Attr("x", f.X(s * 1000)) +
           Attr("y", y0 + 14) + ">" + DecimalText(s, xDecimals) + "</text>";
  }
  svg += "<line class=\"axis\"" + Attr("x1", x0) + Attr("x2", x1) + Attr("y1", y0) +
         Attr("y2", y0) + "/>";
  svg += "<line class=\"axis\"" + Attr("x1", x0) + Attr("x2", x0) + Attr("y1", y0) +
         Attr("y2", y1) + "/>";
  svg += "<text class=\"unit x-unit\" text-anchor=\"middle\"" + Attr("x", (x0 + x1) / 2) +
         Attr("y", PLOT_HEIGHT - 4) + ">" + HtmlEscape(texts.timeAxis) + "</text>";
  svg += "<text class=\"unit y-unit\" text-anchor=\"middle\" transform=\"rotate(-90)\"" +
         Attr("x", -(y0 + y1) / 2) + " y=\"12\">" + HtmlEscape(texts.speedAxis) + "</text>";
  svg += Lines(read, f, "read");
  svg += Lines(write, f, "write");
  svg += "</svg>";
  return svg;
}

std::string LatencyTableHtml(const bench::RunDetails& details, const DetailsTexts& texts) {
  std::string rows;
  for (std::size_t t = 0; t < bench::BENCH_TESTS.size(); ++t) {
    const bench::BenchTest& test = bench::BENCH_TESTS[t];
    if (test.firstSlot < 0) continue;
    for (int way = 0; way < 2; ++way) {
      const int slot = test.firstSlot + way;
      const bench::ResultDetails& r = details[static_cast<std::size_t>(slot)];
      if (!r.hasLatency || r.latency.count == 0) continue;
      const bench::LatencySummary& l = r.latency;
      rows += "<tr data-result=\"" +
              HtmlEscape(bench::SCORE_NAMES[static_cast<std::size_t>(slot)]) +
              "\"><th scope=\"row\">" + HtmlEscape(texts.tests[t]) + " " +
              HtmlEscape(way == 0 ? texts.read : texts.write) + "</th>" + LatencyCell(l.min) +
              LatencyCell(l.p50) + LatencyCell(l.p90) + LatencyCell(l.p99) + LatencyCell(l.p999) +
              LatencyCell(l.max) + "<td>" + DecimalText(l.mean / 1000.0, 1) + "</td></tr>";
    }
  }
  if (rows.empty()) return {};
  return "<table id=\"Latency\"><caption>" + HtmlEscape(texts.latency) +
         "</caption><thead><tr><th scope=\"col\">" + HtmlEscape(texts.result) +
         "</th><th scope=\"col\">" + HtmlEscape(texts.min) +
         "</th><th scope=\"col\">p50</th><th scope=\"col\">p90</th>"
         "<th scope=\"col\">p99</th><th scope=\"col\">p99.9</th><th scope=\"col\">" +
         HtmlEscape(texts.max) + "</th><th scope=\"col\">" +
         HtmlEscape(texts.mean) + "</th></tr></thead><tbody>" + rows + "</tbody></table>";
}

std::string DetailsContentHtml(const bench::RunDetails& details, const DetailsTexts& texts) {
  std::string out;
  for (std::size_t t = 0; t < bench::BENCH_TESTS.size(); ++t) {
    const bench::BenchTest& test = bench::BENCH_TESTS[t];
    if (test.firstSlot < 0) continue;
    const auto slot = static_cast<std::size_t>(test.firstSlot);
    out += SpeedPlotSvg(std::string("Plot-") + test.word, texts.tests[t], details[slot].timeline,
                        details[slot + 1].timeline, texts);
  }
  out += LatencyTableHtml(details, texts);
  if (out.empty()) return "<p id=\"NoRun\">" + HtmlEscape(texts.noRun) + "</p>";
  return out;
}

}  // namespace vqx::ui
