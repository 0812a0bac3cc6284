/*
 * Renders a run's details, whose latencies are in nanoseconds, as a JSON fragment and as text in
 * microseconds. FormatDetailsJson walks the score slots and builds each entry from LatencyJson and
 * TimelineJson. LatencyTableText walks the tests instead and finds a test's read result at
 * firstSlot and its write result one slot later. Results without data are left out, and both
 * functions take an empty string to mean that nothing has been written yet.
 */
#include "cli/details_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "bench/bench_tests.h"
#include "cli/result_format.h"

namespace vqx::cli {
namespace {

// NaN and infinity become 0, since JSON has no number for them and printf would write a word.
std::string Fixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string LatencyJson(const bench::LatencySummary& l) {
  // Keys as fio names its percentiles, in ns as the member's name says.
  std::string out = "{\"min\":" + std::to_string(l.min);
  out += ",\"p50\":" + std::to_string(l.p50);
  out += ",\"p90\":" + std::to_string(l.p90);
  out += ",\"p99\":" + std::to_string(l.p99);
  out += ",\"p99.9\":" + std::to_string(l.p999);
  out += ",\"max\":" + std::to_string(l.max);
  out += ",\"mean\":" + Fixed(l.mean, 1);
  out += ",\"count\":" + std::to_string(l.count) + "}";
  return out;
}

// Whole milliseconds of a time in µs, to the nearest.
uint64_t RoundedMs(uint64_t us) {
  // Adding half a millisecond before the truncating division rounds to nearest: 1499 gives 1, 1500
  // gives 2.
  return (us + 500) / 1000;
}

std::string TimelineJson(const std::vector<bench::TimelineSlice>& slices) {
  std::string out = "[";
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const bench::TimelineSlice& s = slices[i];
    if (i) out += ',';
    // "t_ms" and "ms" stay whole milliseconds, rounded at both ends so that
    // the slices still tile the axis; "us" is the length the rate is taken
    // over, so a slice's "mbps" is its "bytes" over its "us".
    const uint64_t startMs = RoundedMs(s.startUs);
    // The length is the difference of the two rounded ends, not the rounded length. Two adjoining
    // slices of 1400 us give t_ms 0 with ms 1, then t_ms 1 with ms 2, ending at 3 as 2800 us
    // rounds; rounding each length would give 1 and 1 and leave a gap.
    out += "{\"t_ms\":" + std::to_string(startMs) +
           ",\"ms\":" + std::to_string(RoundedMs(s.startUs + s.lengthUs) - startMs) +
           ",\"us\":" + std::to_string(s.lengthUs) + ",\"bytes\":" + std::to_string(s.bytes) +
           ",\"mbps\":" + Fixed(s.Mbps(), 3) + ",\"pass\":" + std::to_string(s.pass) + "}";
  }
  return out + "]";
}

}  // namespace

std::string FormatDetailsJson(const bench::RunDetails& details) {
  std::string out;
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    const bench::ResultDetails& r = details[static_cast<std::size_t>(i)];
    if (!r.ran) continue;
    // The first result that ran opens the member, with a leading comma because the text is
    // appended inside an object that already has members; later results add just a separator.
    out += out.empty() ? ",\"details\":{" : ",";
    out += JsonString(bench::SCORE_NAMES[static_cast<std::size_t>(i)]) +
           ":{\"best_pass\":" + std::to_string(r.bestPass);
    if (r.hasLatency) out += ",\"latency_ns\":" + LatencyJson(r.latency);
    out += ",\"timeline\":" + TimelineJson(r.timeline) + "}";
  }
  // Closes the object only if a result opened it, so a run without results adds nothing.
  if (!out.empty()) out += "}";
  return out;
}

std::string LatencyTableText(const bench::RunDetails& details) {
  // Pads on the left to align numbers; text wider than the column is kept whole and shifts the
  // rest of its row.
  const auto pad = [](std::string text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
  };
  const auto micros = [](double ns) { return Fixed(ns / 1000.0, 1); };
  std::string rows;
  for (const bench::BenchTest& test : bench::BENCH_TESTS) {
    // A negative slot marks a test without results of its own, and the cast below would turn it
    // into a huge index.
    if (test.firstSlot < 0) continue;
    for (int way = 0; way < 2; ++way) {
      const bench::ResultDetails& r = details[static_cast<std::size_t>(test.firstSlot + way)];
      if (!r.hasLatency || r.latency.count == 0) continue;
      const bench::LatencySummary& l = r.latency;
      std::string name = std::string(test.title) + (way == 0 ? " Read" : " Write");
      // The width matches the blank start of the header line; max keeps resize from cutting a
      // longer name.
      name.resize(std::max<std::size_t>(name.size(), 22), ' ');
      rows += name;
      for (uint64_t ns : {l.min, l.p50, l.p90, l.p99, l.p999, l.max}) {
        rows += pad(micros(static_cast<double>(ns)), 9);
      }
      rows += pad(micros(l.mean), 9) + "\n";
    }
  }
  if (rows.empty()) return "Latency: no 4 KB test ran\n";
  std::string out = "Latency of the 4 KB requests, best pass, in us:\n";
  out += std::string(22, ' ');
  for (const char* column : {"min", "p50", "p90", "p99", "p99.9", "max", "mean"}) {
    out += pad(column, 9);
  }
  return out + "\n" + rows;
}

std::string P99Micros(const bench::ResultDetails& result) {
  if (!result.hasLatency || result.latency.count == 0) return "-";
  return Fixed(static_cast<double>(result.latency.p99) / 1000.0, 1);
}

}  // namespace vqx::cli
