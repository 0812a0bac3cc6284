#include "ui/details_html.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "bench/bench_tests.h"
#include "ui/drive_select_html.h"

namespace vqx::ui {
namespace {

// The plot's frame in SVG user units; the page scales it to its width. Two
// panels, reads above writes, share the time axis at the bottom.
constexpr int PLOT_WIDTH = 520;
constexpr int LEFT = 56;
constexpr int RIGHT = 14;
constexpr int TOP = 8;
constexpr int PANEL_HEIGHT = 84;
constexpr int PANEL_GAP = 16;
constexpr int BOTTOM = 32;
constexpr int PLOT_HEIGHT = TOP + 2 * PANEL_HEIGHT + PANEL_GAP + BOTTOM;
constexpr int TICK_LENGTH = 4;
// At most this many steps on an axis: a panel is too low for more speeds,
// the width holds no more times.
constexpr int SPEED_STEPS = 5;
constexpr int TIME_STEPS = 8;

// An axis from 0 in round steps: the smallest of 1, 2 or 5 times a power of
// ten that covers the axis in at most so many steps, labelled with as many
// decimals as the step needs.
struct Scale {
  double top = 1.0;
  double step = 1.0;
  int decimals = 0;
  // The ticks at 0, step, ... up to the top.
  int Steps() const { return static_cast<int>(std::floor(top / step + 1e-9)); }
  std::string Label(int i) const { return DecimalText(step * i, decimals); }
};

// `roundTop`: the axis ends at the tick above `largest` (speeds: a frame with
// room above the highest line), else at `largest` (times: the last slice's end).
Scale NiceScale(double largest, int maxSteps, bool roundTop) {
  if (!(largest > 0)) largest = 1.0;
  Scale s;
  double power = std::pow(10.0, std::floor(std::log10(largest / maxSteps)));
  // The series grows by 2.5 at most, so the second decade always has one.
  for (int decade = 0; decade < 2; ++decade, power *= 10.0) {
    bool found = false;
    for (double m : {1.0, 2.0, 5.0}) {
      // 4.0000001 steps are 4, not 5.
      if (std::ceil(largest / (m * power) - 1e-9) <= maxSteps) {
        s.step = m * power;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  s.top = roundTop ? s.step * std::max(1.0, std::ceil(largest / s.step - 1e-9)) : largest;
  s.decimals = s.step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(s.step) - 1e-9));
  return s;
}

std::string Attr(const char* name, double value) {
  return std::string(" ") + name + "=\"" + DecimalText(value, 1) + "\"";
}

std::string Line(const char* cls, double x1, double y1, double x2, double y2) {
  return std::string("<line class=\"") + cls + "\"" + Attr("x1", x1) + Attr("y1", y1) +
         Attr("x2", x2) + Attr("y2", y2) + "/>";
}

// The plot area shared by the panels: x in ms from the direction's start.
struct Frame {
  Scale time;  // seconds
  double X(double ms) const {
    return LEFT + ms / 1000.0 / time.top * (PLOT_WIDTH - LEFT - RIGHT);
  }
  double Left() const { return LEFT; }
  double Right() const { return PLOT_WIDTH - RIGHT; }
};

struct Panel {
  double top;  // SVG y of the panel's upper edge
  Scale speed;
  double Y(double mbps) const { return top + PANEL_HEIGHT - mbps / speed.top * PANEL_HEIGHT; }
  double Bottom() const { return top + PANEL_HEIGHT; }
};

double LargestMbps(const std::vector<bench::TimelineSlice>& slices) {
  double top = 0;
  for (const bench::TimelineSlice& s : slices) top = std::max(top, s.Mbps());
  return top;
}

// One polyline per pass: a step for each slice.
std::string Lines(const std::vector<bench::TimelineSlice>& slices, const Frame& f,
                  const Panel& p, const char* cls) {
  std::string out;
  std::size_t i = 0;
  while (i < slices.size()) {
    const int32_t pass = slices[i].pass;
    std::string points;
    for (; i < slices.size() && slices[i].pass == pass; ++i) {
      const bench::TimelineSlice& s = slices[i];
      const double y = p.Y(s.Mbps());
      const double startMs = static_cast<double>(s.startUs) / 1000.0;
      for (double ms : {startMs, startMs + static_cast<double>(s.lengthUs) / 1000.0}) {
        if (!points.empty()) points += ' ';
        points += DecimalText(f.X(ms), 1) + "," + DecimalText(y, 1);
      }
    }
    out += std::string("<polyline class=\"") + cls + (pass == 0 ? " warmup" : "") +
           "\" data-pass=\"" + std::to_string(pass) + "\" points=\"" + points + "\"/>";
  }
  return out;
}

// A direction's panel: grid lines at every tick of both axes, the speed
// ticks with their labels, the unit, the direction's name and its lines.
std::string PanelSvg(const Frame& f, const Panel& p, const std::vector<bench::TimelineSlice>& slices,
                     const char* cls, const std::string& name, const DetailsTexts& texts) {
  std::string svg = std::string("<g class=\"panel panel-") + cls + "\">";
  for (int i = 0; i <= p.speed.Steps(); ++i) {
    const double y = p.Y(p.speed.step * i);
    svg += Line("grid", f.Left(), y, f.Right(), y);
    svg += Line("axis", f.Left() - TICK_LENGTH, y, f.Left(), y);
    svg += "<text class=\"tick\" text-anchor=\"end\"" + Attr("x", f.Left() - TICK_LENGTH - 2) +
           Attr("y", y + 3.5) + ">" + p.speed.Label(i) + "</text>";
  }
  for (int i = 1; i <= f.time.Steps(); ++i) {
    const double x = f.X(f.time.step * i * 1000.0);
    svg += Line("grid", x, p.top, x, p.Bottom());
  }
  svg += Line("axis", f.Left(), p.Bottom(), f.Right(), p.Bottom());
  svg += Line("axis", f.Left(), p.top, f.Left(), p.Bottom());
  svg += "<text class=\"unit y-unit\" text-anchor=\"middle\" transform=\"rotate(-90)\"" +
         Attr("x", -(p.top + PANEL_HEIGHT / 2.0)) + " y=\"12\">" + HtmlEscape(texts.speedAxis) +
         "</text>";
  svg += Lines(slices, f, p, cls);
  // After the lines, with a halo of the background, so a line at the top
  // does not hide it.
  svg += std::string("<text class=\"name ") + cls + "-text\"" + Attr("x", f.Left() + 6) +
         Attr("y", p.top + 12) + ">" + HtmlEscape(name) + "</text>";
  return svg + "</g>";
}

std::string Swatch(const char* cls) {
  return std::string("<svg class=\"swatch\" viewBox=\"0 0 24 8\" aria-hidden=\"true\">"
                     "<line class=\"") +
         cls + "\" x1=\"1\" y1=\"4\" x2=\"23\" y2=\"4\"/></svg>";
}

std::string LatencyCell(uint64_t ns) {
  return "<td>" + DecimalText(static_cast<double>(ns) / 1000.0, 1) + "</td>";
}

std::string Setting(const char* id, const std::string& label, const std::string& value) {
  return std::string("<div class=\"setting\" id=\"") + id + "\"><dt>" + HtmlEscape(label) +
         "</dt> <dd>" + HtmlEscape(value) + "</dd></div>";
}

// "6 s", "0.4 s", "0.25 s": as many decimals as the length has.
std::string SecondsText(uint32_t ms) {
  std::string text = DecimalText(ms / 1000.0, 3);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + " s";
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

std::string SpeedPlotHtml(const std::string& id, const std::string& title,
                          const std::vector<bench::TimelineSlice>& read,
                          const std::vector<bench::TimelineSlice>& write,
                          const DetailsTexts& texts) {
  if (read.empty() && write.empty()) return {};
  double lastUs = 0;
  for (const auto* slices : {&read, &write}) {
    for (const bench::TimelineSlice& s : *slices) {
      lastUs = std::max(lastUs, static_cast<double>(s.startUs + s.lengthUs));
    }
  }
  const Frame f{NiceScale(lastUs / 1e6, TIME_STEPS, false)};
  // Each direction its own scale: writes at a tenth of the reads' speed
  // would otherwise lie flat along the bottom.
  const Panel readPanel{TOP, NiceScale(LargestMbps(read), SPEED_STEPS, true)};
  const Panel writePanel{TOP + PANEL_HEIGHT + PANEL_GAP,
                         NiceScale(LargestMbps(write), SPEED_STEPS, true)};

  std::string html = "<figure id=\"" + HtmlEscape(id) + "\" class=\"plot\"><figcaption>" +
                     "<span class=\"title\">" + HtmlEscape(title) + "</span>" +
                     "<span class=\"legend\"><span class=\"key\">" + Swatch("read") +
                     HtmlEscape(texts.read) + "</span><span class=\"key\">" + Swatch("write") +
                     HtmlEscape(texts.write) + "</span><span class=\"key\">" + Swatch("warmup") +
                     HtmlEscape(texts.warmUp) + "</span></span></figcaption>";
  html += "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(PLOT_WIDTH) + " " +
          std::to_string(PLOT_HEIGHT) + "\" role=\"group\" aria-label=\"" + HtmlEscape(title) +
          "\">";
  html += PanelSvg(f, readPanel, read, "read", texts.read, texts);
  html += PanelSvg(f, writePanel, write, "write", texts.write, texts);
  const double axisY = writePanel.Bottom();
  for (int i = 0; i <= f.time.Steps(); ++i) {
    const double x = f.X(f.time.step * i * 1000.0);
    html += Line("axis", x, axisY, x, axisY + TICK_LENGTH);
    html += "<text class=\"tick\" text-anchor=\"middle\"" + Attr("x", x) +
            Attr("y", axisY + TICK_LENGTH + 10) + ">" + f.time.Label(i) + "</text>";
  }
  html += "<text class=\"unit x-unit\" text-anchor=\"middle\"" +
          Attr("x", (f.Left() + f.Right()) / 2) + Attr("y", PLOT_HEIGHT - 4) + ">" +
          HtmlEscape(texts.timeAxis) + "</text>";
  return html + "</svg></figure>";
}

std::string RunSettingsHtml(const bench::RunSettings& s, const DetailsTexts& texts) {
  if (!s.ran) return {};
  const char* pattern = s.testData == 1 ? "All 0x00" : s.testData == 2 ? "All 0xFF" : nullptr;
  const platform::LocalDateTime& d = s.startedAt;
  char date[64];
  // As the report writes its date.
  std::snprintf(date, sizeof date, "%04d/%02d/%02d %d:%02d:%02d", d.year, d.month, d.day, d.hour,
                d.minute, d.second);
  std::string drive = s.drive;
  if (!s.location.empty()) drive += (drive.empty() ? "" : " ") + s.location;
  // A description list: a screen reader reads each value with its name.
  return "<dl id=\"RunSettings\">" + Setting("SettingTestSize", texts.testSize, s.testSizeText + " MB") +
         Setting("SettingPasses", texts.passes, std::to_string(s.passes)) +
         Setting("SettingPassLength", texts.passLength, SecondsText(s.passLengthMs)) +
         Setting("SettingTestData", texts.testData, pattern ? pattern : texts.random) +
         Setting("SettingIoMode", texts.ioMode,
                 bench::IsDirect(s.ioMode) ? texts.direct : texts.cached) +
         Setting("SettingStarted", texts.started, date) +
         Setting("SettingDrive", texts.drive, drive) +
         (s.device.looked
              ? Setting("SettingDevice", texts.device, bench::DeviceLine(s.device, texts.deviceWords))
              : std::string()) +
         "</dl>";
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

std::string DetailsContentHtml(const bench::RunSettings& settings, const bench::RunDetails& details,
                               const DetailsTexts& texts) {
  std::string out;
  for (std::size_t t = 0; t < bench::BENCH_TESTS.size(); ++t) {
    const bench::BenchTest& test = bench::BENCH_TESTS[t];
    if (test.firstSlot < 0) continue;
    const auto slot = static_cast<std::size_t>(test.firstSlot);
    out += SpeedPlotHtml(std::string("Plot-") + test.word, texts.tests[t], details[slot].timeline,
                         details[slot + 1].timeline, texts);
  }
  out += LatencyTableHtml(details, texts);
  if (out.empty()) out = "<p id=\"NoRun\">" + HtmlEscape(texts.noRun) + "</p>";
  return RunSettingsHtml(settings, texts) + out;
}

}  // namespace vqx::ui
