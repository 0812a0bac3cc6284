/*
 * Builds the text of the live line and writes nothing itself. LiveLineText turns a state into
 * separate pieces (head, speed, time left), measures them in terminal columns instead of bytes,
 * and drops pieces until the rest fits. Functions here keep no state, so the same input gives the
 * same line.
 */
#include "cli/live_line.h"

#include <algorithm>
#include <cstdio>

#include "bench/bench_tests.h"

namespace vqx::cli {
namespace {

constexpr int UNKNOWN_WIDTH = 80;
constexpr std::size_t BAR_MAX = 30;
constexpr std::size_t BAR_MIN = 10;

// Columns a UTF-8 text takes: one per character, two for those of three and
// four bytes (CJK is wide; the line holds no combining marks).
std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (unsigned char c : text) {
    // Continuation bytes (10xxxxxx) add nothing, so a character counts once, at its lead byte: the
    // two bytes C3 A9 make one column.
    if ((c & 0xC0) == 0x80) continue;
    columns += c >= 0xE0 ? 2 : 1;
  }
  return columns;
}

// The longest start of `text` that takes at most `width` columns, cut
// between characters.
std::string FitTo(const std::string& text, std::size_t width) {
  std::size_t columns = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t bytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::size_t need = c >= 0xE0 ? 2 : 1;
    // A sequence cut off by the end of the text is left out whole, so the result never ends inside
    // a character.
    if (columns + need > width || i + bytes > text.size()) break;
    columns += need;
    i += bytes;
  }
  return text.substr(0, i);
}

// Control characters would break the one-line display.
std::string Printable(std::string text) {
  for (char& c : text) {
    // One byte becomes one space and bytes from 0x80 up stay, so UTF-8 sequences survive.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

std::string Bar(double fraction, std::size_t width) {
  const double f = std::clamp(fraction, 0.0, 1.0);
  // Rounds down, so the bar is full only at 1.0: 0.99 of 30 is 29.7 and fills 29. The clamp keeps
  // `filled` within `width`; without it the subtraction below could wrap.
  const auto filled = static_cast<std::size_t>(f * static_cast<double>(width));
  return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

}  // namespace

std::string EtaText(uint64_t ms) {
  const uint64_t seconds = (ms + 999) / 1000;  // a run never ends before its ETA says
  char text[48];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

std::string DirectionLabel(int slot) {
  for (const bench::BenchTest& test : bench::BENCH_TESTS) {
    // Read sits at a test's first slot and write right after it; a negative first slot marks a row
    // without results of its own.
    if (test.firstSlot >= 0 && (slot == test.firstSlot || slot == test.firstSlot + 1)) {
      return std::string(test.title) + (slot == test.firstSlot ? " Read" : " Write");
    }
  }
  return "";
}

std::string LiveLineText(const LiveLineState& state, int columns) {
  const std::size_t width =
      static_cast<std::size_t>(std::max(0, (columns > 0 ? columns : UNKNOWN_WIDTH) - 1));
  std::string head = Printable(state.label);
  if (state.pass == 0) head += "  warm-up";
  if (state.pass > 0) {
    head += "  pass " + std::to_string(state.pass) + "/" + std::to_string(state.passCount);
  }
  std::string speed;
  if (state.mbps >= 0.0) {
    char text[48];
    std::snprintf(text, sizeof text, "  %.1f MB/s", state.mbps);
    speed = text;
  }
  const std::string eta = state.etaMs ? "  ETA " + EtaText(*state.etaMs) : "";

  const std::size_t rest = Columns(head) + Columns(speed) + Columns(eta);
  // The bar costs two spaces, two brackets and at least BAR_MIN cells. With 80 columns the width
  // is 79; if the texts take 50, the bar gets 79 - 50 - 4 = 25 cells.
  if (state.fraction && rest + 2 + BAR_MIN + 2 <= width) {
    const std::size_t bar = std::min(BAR_MAX, width - rest - 4);
    return head + "  " + Bar(*state.fraction, bar) + speed + eta;
  }
  if (rest <= width) return head + speed + eta;
  if (Columns(head) + Columns(eta) <= width) return head + eta;
  return FitTo(head + eta, width);
}

}  // namespace vqx::cli
