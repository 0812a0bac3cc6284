#include "cli/result_format.h"

#include <cmath>
#include <cstdio>

#include "bench/bench_tests.h"
#include "bench/run_result.h"
#include "bench/io_mode.h"
#include "bench/iops.h"
#include "cli/details_format.h"

namespace vqx::cli {
namespace {

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    const unsigned char lo = k == 1 ? low : 0x80;
    const unsigned char hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return 0;
  }
  return length;
}

// A finite number with `decimals` places; NaN and infinities (never a real rate) as 0.
std::string Number(double value, int decimals) {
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
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  out += '"';
  return out;
}

std::string FormatJson(const RunSummary& s) {
  const CliOptions& o = s.options;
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
  out += ",\"os\":" + JsonString(s.os);
  out += ",\"scores\":{";
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    if (i) out += ',';
    out += JsonString(bench::SCORE_NAMES[i]) + ":" + Number(s.scores[i], 3);
  }
  out += "},\"iops\":{";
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
  out += FormatDetailsJson(s.details);
  out += "}\n";
  return out;
}

std::string FormatTable(const RunSummary& s) {
  const CliOptions& o = s.options;
  std::string out;
  out += "Test: " + std::string(TestSetWord(o.test)) + "  Size: " + std::to_string(o.sizeMb) +
         " MB  Passes: " + std::to_string(o.passes) + "  Data: " + DataModeWord(o.dataMode) +
         "  I/O: " + bench::IoModeWord(o.ioMode) + "  Pass: " + std::to_string(o.passMs) +
         " ms\n";
  out += "Location: " + s.location + "\n";
  out += "Capacity: " + s.capacity + "\n\n";
  out += Pad("Test", 17, false) + Pad("Read MB/s", 12, true) + Pad("Write MB/s", 12, true) +
         Pad("Read IOPS", 12, true) + Pad("Write IOPS", 12, true) + Pad("Read drive %", 14, true) +
         Pad("Write drive %", 15, true);
  out += Pad("Read p99 us", 13, true) + Pad("Write p99 us", 13, true);
  out += "\n";
  const bench::BenchTest& chosen = bench::BENCH_TESTS[static_cast<std::size_t>(o.test)];
  for (const bench::BenchTest& row : bench::BENCH_TESTS) {
    if (row.firstSlot < 0) continue;  // "All" is no row of its own
    if (chosen.firstSlot >= 0 && &chosen != &row) continue;
    const double read = s.scores[row.firstSlot];
    const double write = s.scores[row.firstSlot + 1];
    std::string line = Pad(row.title, 17, false) + Pad(Number(read, 3), 12, true) +
                       Pad(Number(write, 3), 12, true);
    if (ShowsIops(row)) {
      line += Pad(Number(bench::Iops4KB(read), 1), 12, true) + Pad(Number(bench::Iops4KB(write), 1), 12, true);
    } else {
      line += std::string(24, ' ');
    }
    const auto share = [&](int index) {
      const std::string text = bench::SharePercentText(s.shares[static_cast<std::size_t>(index)]);
      return text.empty() ? std::string("-") : text;
    };
    line += Pad(share(row.firstSlot), 14, true) + Pad(share(row.firstSlot + 1), 15, true);
    if (ShowsIops(row)) {
      line += Pad(P99Micros(s.details[static_cast<std::size_t>(row.firstSlot)]), 13, true) +
              Pad(P99Micros(s.details[static_cast<std::size_t>(row.firstSlot) + 1]), 13, true);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace vqx::cli
