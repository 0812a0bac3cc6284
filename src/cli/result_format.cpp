/*
 * Formats the summary of a finished run as a JSON object or as a text table. Both read the scores,
 * drive shares and details by slot, where a test's read result is followed by its write result,
 * and take the tests and their order from bench::BENCH_TESTS. The text is put together by hand, so
 * commas, column widths and escaping are the responsibility of the code here.
 */
#include "cli/result_format.h"

#include <cmath>
#include <cstdio>

#include "bench/bench_tests.h"
#include "bench/run_result.h"
#include "bench/io_mode.h"
#include "bench/iops.h"
#include "cli/details_format.h"
#include "cli/device_format.h"
#include "platform/string_literal.h"

namespace vqx::cli {
namespace {

// A finite number with `decimals` places; NaN and infinities (never a real rate) as 0.
std::string Number(double value, int decimals) {
  // JSON has no way to write NaN or infinity, so printing them would make the whole object
  // unreadable to a parser.
  if (!std::isfinite(value)) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The 4 KB tests also show I/O operations per second.
bool ShowsIops(const bench::BenchTest& test) {
  return test.blockBytes == 4096;
}

std::string Pad(std::string text, std::size_t width, bool right) {
  // Width is counted in bytes, which matches columns for ASCII text. A text that is too long is
  // kept whole and pushes the rest of its row to the right.
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

std::string JsonString(const std::string& text) {
  return platform::StringLiteral(text, platform::LiteralFor::kJson);
}

std::string FormatJson(const RunSummary& s) {
  const CliOptions& o = s.options;
  // The first member has no comma and is always written; each later one brings its own in front,
  // so optional members can be left out without breaking the syntax.
  std::string out = "{";
  out += "\"test\":" + JsonString(TestSetWord(o.test));
  out += ",\"size_mb\":" + std::to_string(o.sizeMb);
  out += ",\"passes\":" + std::to_string(o.passes);
  out += ",\"data\":" + JsonString(DataModeWord(o.dataMode));
  out += ",\"io\":" + JsonString(bench::IoModeWord(o.ioMode));
  out += ",\"pass_ms\":" + std::to_string(o.passMs);
  out += ",\"drive\":" + JsonString(s.driveLetter ? std::string(1, s.driveLetter) : "");
  out += ",\"location\":" + JsonString(s.location);
  out += ",\"capacity\":" + JsonString(s.capacity);
  // DeviceJson delivers a finished JSON value, so it is not quoted again.
  out += ",\"device\":" + DeviceJson(s.device);
  out += ",\"os\":" + JsonString(s.os);
  // Without an identity these keys are missing altogether. With one they are all present, and an
  // empty time, host or backend becomes null instead of "".
  if (s.identity) {
    const auto orNull = [](const std::string& text) {
      return text.empty() ? std::string("null") : JsonString(text);
    };
    out += ",\"version\":" + JsonString(s.identity->version);
    out += ",\"started_at\":" + orNull(s.identity->startedAt);
    out += ",\"host\":" + orNull(s.identity->host);
    out += ",\"backend\":" + orNull(s.identity->backend);
  }
  out += ",\"scores\":{";
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    if (i) out += ',';
    out += JsonString(bench::SCORE_NAMES[i]) + ":" + Number(s.scores[i], 3);
  }
  out += "},\"iops\":{";
  // A flag places the commas because the loop skips tests, so the first slot written need not be
  // 0.
  bool first = true;
  for (const bench::BenchTest& test : bench::BENCH_TESTS) {
    if (!ShowsIops(test)) continue;
    for (int i = test.firstSlot; i <= test.firstSlot + 1; ++i) {
      if (!first) out += ',';
      first = false;
      out += JsonString(bench::SCORE_NAMES[i]) + ":" + Number(bench::Iops4KB(s.scores[i]), 1);
    }
  }
  // Per result: what the test moved, what reached the drive, and the share
  // in per cent; null where the counters cannot tell.
  out += "},\"drive\":{";
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    const bench::DriveShare& share = s.shares[static_cast<std::size_t>(i)];
    const std::optional<double> percent = bench::SharePercent(share);
    if (i) out += ',';
    out += JsonString(bench::SCORE_NAMES[i]) + ":{\"bytes_moved\":" +
           std::to_string(share.bytesMoved) + ",\"device_bytes\":" +
           (share.deviceBytes ? std::to_string(*share.deviceBytes) : "null") +
           ",\"share\":" + (percent ? Number(*percent, 1) : "null") + "}";
  }
  out += "}";
  // No comma is added here, so the details text has to start with its own.
  out += FormatDetailsJson(s.details);
  out += "}\n";
  return out;
}

// Nothing is converted: the "Z" is simply appended, so the time handed in must already be UTC. A
// year of 0 gives "", which FormatJson writes as null when it stands in the identity.
std::string IsoUtcText(const platform::LocalDateTime& t) {
  if (t.year == 0) return "";  // the system gave no time
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

std::string FormatTable(const RunSummary& s) {
  const CliOptions& o = s.options;
  std::string out;
  out += "Test: " + std::string(TestSetWord(o.test)) + "  Size: " + std::to_string(o.sizeMb) +
         " MB  Passes: " + std::to_string(o.passes) + "  Data: " + DataModeWord(o.dataMode) +
         "  I/O: " + bench::IoModeWord(o.ioMode) + "  Pass: " + std::to_string(o.passMs) +
         " ms\n";
  out += "Location: " + s.location + "\n";
  out += "Capacity: " + s.capacity + "\n";
  if (s.device.looked) out += "Device: " + bench::DeviceLine(s.device) + "\n";
  out += "\n";
  // The widths of the heads (17, four times 12, 14, 15, twice 13) are repeated in the rows below;
  // change both together or the columns drift apart.
  out += Pad("Test", 17, false) + Pad("Read MB/s", 12, true) + Pad("Write MB/s", 12, true) +
         Pad("Read IOPS", 12, true) + Pad("Write IOPS", 12, true) + Pad("Read drive %", 14, true) +
         Pad("Write drive %", 15, true);
  out += Pad("Read p99 us", 13, true) + Pad("Write p99 us", 13, true);
  out += "\n";
  // The test's enum value is used as an index, so the enum and BENCH_TESTS must keep the same
  // order.
  const bench::BenchTest& chosen = bench::BENCH_TESTS[static_cast<std::size_t>(o.test)];
  for (const bench::BenchTest& row : bench::BENCH_TESTS) {
    if (row.firstSlot < 0) continue;  // "All" is no row of its own
    // Compares addresses, which works because both references point into the same array; a copy of
    // the row would never match. A chosen test without a slot lets all rows through.
    if (chosen.firstSlot >= 0 && &chosen != &row) continue;
    const double read = s.scores[row.firstSlot];
    const double write = s.scores[row.firstSlot + 1];
    std::string line = Pad(row.title, 17, false) + Pad(Number(read, 3), 12, true) +
                       Pad(Number(write, 3), 12, true);
    if (ShowsIops(row)) {
      line += Pad(Number(bench::Iops4KB(read), 1), 12, true) + Pad(Number(bench::Iops4KB(write), 1), 12, true);
    } else {
      // Fills the two IOPS columns of 12 each, so that the drive shares stay under their heads.
      line += std::string(24, ' ');
    }
    const auto share = [&](int index) {
      // An empty share text means there is no figure; the dash keeps the cell visibly filled.
      const std::string text = bench::SharePercentText(s.shares[static_cast<std::size_t>(index)]);
      return text.empty() ? std::string("-") : text;
    };
    line += Pad(share(row.firstSlot), 14, true) + Pad(share(row.firstSlot + 1), 15, true);
    // The p99 columns are the last ones, so other rows just end here and need no filling.
    if (ShowsIops(row)) {
      line += Pad(P99Micros(s.details[static_cast<std::size_t>(row.firstSlot)]), 13, true) +
              Pad(P99Micros(s.details[static_cast<std::size_t>(row.firstSlot) + 1]), 13, true);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace vqx::cli
