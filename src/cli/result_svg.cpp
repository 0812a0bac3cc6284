/*
 * Draws the result of a run as a self-contained SVG page of fixed size. ResultSvg writes the page
 * from top to bottom: styles and clip paths, the controls, the grid of scores, then the settings
 * and the comment. Small helpers produce the boxes, texts and score cells, and Text sends its
 * content through XmlText, so free text from the summary cannot break the markup. SVG paints in
 * document order, so whatever is written later lies on top.
 */
#include "cli/result_svg.h"

#include <cstdint>
#include <cstdio>

#include "bench/bench_tests.h"
#include "bench/io_mode.h"
#include "bench/iops.h"
#include "bench/run_result.h"
#include "platform/utf8.h"
#include "sysinfo/product.h"
#include "sysinfo/score_figure.h"

namespace vqx::cli {
namespace {

// The page at 100 %: 400 pixels wide; a little taller than the window's 320
// for the settings line that the window shows in its controls and title.
constexpr int WIDTH = 400;
// The lowest box, the comment's, ends at 76 + 4 * 48 + 12 + 23 + 28 = 331. A fifth row would move
// that to 379, beyond the page, so this height must grow with the grid.
constexpr int HEIGHT = 364;
constexpr int LABEL_WIDTH = 84;
// Two cells fill the width: 84 + 2 + 154 + 4 + 154 = 398 of 400 pixels.
constexpr int CELL_WIDTH = 154;
constexpr int ROW_HEIGHT = 48;
constexpr int GRID_TOP = 76;

// The buttons' words on the page, in the order of the rows.
constexpr const char* ROW_LABELS[] = {"Seq", "512K", "4K", "4K QD32"};

// The length of the UTF-8 sequence at `i` with its code point; 0 when the
// bytes there are no valid sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, uint32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character.
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // `min` is the smallest code point that needs this length. E0 80 80 decodes to 0, which is
    // below 0x800, and is refused as overlong.
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the following bytes without checking the end.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

std::string Printf(const char* format, auto... values) {
  // Longer output is cut without notice, which would leave a tag open. Keep texts of unknown
  // length out of here and append them as strings, as Text does.
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The colour of a meter of this width, as the theme's light colours grade it.
const char* MeterColour(int width) {
  if (width >= 120) return "#4fbfd3";
  if (width >= 60) return "#8fd6e3";
  return "#d6f1f6";
}

std::string Box(int x, int y, int w, int h, const char* fill, const char* stroke) {
  // The colours go in unescaped, so pass constants only.
  return Printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" rx=\"3\" fill=\"%s\" stroke=\"%s\"/>\n",
                x, y, w, h, fill, stroke);
}

std::string Text(int x, int y, const char* anchor, const char* cls, const std::string& text) {
  // `y` is the baseline of the text, and `anchor` says whether `x` is its start, middle or end.
  return Printf("<text x=\"%d\" y=\"%d\" text-anchor=\"%s\" class=\"%s\">", x, y, anchor, cls) +
         XmlText(text) + "</text>\n";
}

std::string Score(int slot, double mbps, int x, int y) {
  const int meter = sysinfo::ScoreMeterWidth(mbps);
  std::string title = Printf("%.3f MB/s", mbps);
  // Slots 4 to 7 belong to the two 4K rows, the ones with a meaningful IOPS figure; the tooltip
  // shows it beside the unrounded speed.
  if (slot >= 4) title += Printf(" [%.1f IOPS]", bench::Iops4KB(mbps));
  std::string out = std::string("<g id=\"") + bench::SCORE_NAMES[slot] + "\"><title>" + title +
                    "</title>\n";
  out += Box(x, y, CELL_WIDTH, ROW_HEIGHT - 6, "#ffffff", "#b7c4cf");
  if (meter > 0) {
    // The meter is inset by 2 pixels within its box: the box is 42 high, the meter 38. Up to a
    // width of 150 it also stays inside on the right.
    out += Printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x + 2,
                  y + 2, meter, ROW_HEIGHT - 10, MeterColour(meter));
  }
  // Written after the meter so that the figure stays readable on top of it. The class "zero" only
  // changes the colour, because its rule follows that of "score" in the style sheet.
  out += Text(x + CELL_WIDTH - 8, y + 30, "end", mbps > 0 ? "score" : "score zero",
              sysinfo::ScoreFigure(mbps));
  return out + "</g>\n";
}

}  // namespace

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) {
      // One bad byte becomes one U+FFFD and decoding resumes at the next byte, so the valid
      // characters behind it are kept.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // Has to happen before the switch: its cases continue the outer loop, which would otherwise
    // see the same character forever.
    i += length;
    switch (cp) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      case '\t':
      case '\n':
      // Line breaks and tabs become spaces, as every text on the page is a single line.
      case '\r': out += ' '; continue;
      default: break;
    }
    // Not characters of XML 1.0: C0 controls, U+FFFE, U+FFFF; C1 and DEL are
    // allowed but never meant in a comment.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFE || cp == 0xFFFF) continue;
    platform::AppendUtf8(out, cp);
  }
  return out;
}

std::string ResultSvg(const RunSummary& s) {
  const CliOptions& o = s.options;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += Printf(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
      "font-family=\"DejaVu Sans, Verdana, sans-serif\">\n",
      WIDTH, HEIGHT, WIDTH, HEIGHT);
  out += std::string("<title>") + sysinfo::PRODUCT_NAME + " " + sysinfo::PRODUCT_VERSION +
         "</title>\n";
  out +=
      "<style>"
      ".button{fill:#ffffff;font-size:15px;font-weight:bold}"
      ".field{fill:#1d2a33;font-size:13px}"
      ".drive{font-size:11.5px}"
      ".head{fill:#41525e;font-size:15px;font-weight:bold}"
      ".unit{fill:#5f707c;font-size:11px;font-weight:normal}"
      ".score{fill:#0e2a36;font-size:22px;font-weight:bold}"
      ".zero{fill:#8a98a4}"
      ".line{fill:#41525e;font-size:10.5px}"
      ".comment{fill:#1d2a33;font-size:13px}"
      "</style>\n";
  out += "<defs><linearGradient id=\"page\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#f6f8fb\"/><stop offset=\"1\" stop-color=\"#e6ecf2\"/>"
         "</linearGradient><linearGradient id=\"button\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#2aa0b5\"/><stop offset=\"1\" stop-color=\"#17798c\"/>"
         "</linearGradient>";
  // Runs from x = 226 to 392, 2 pixels inside the drive's box (224 to 394), so a long capacity
  // text is cut at the frame.
  out += Printf("<clipPath id=\"drive\"><rect x=\"%d\" y=\"10\" width=\"%d\" height=\"28\"/></clipPath>",
                LABEL_WIDTH + 142, WIDTH - LABEL_WIDTH - 150);
  out += Printf("<clipPath id=\"lines\"><rect x=\"6\" y=\"0\" width=\"%d\" height=\"%d\"/></clipPath>",
                WIDTH - 12, HEIGHT);
  out += "</defs>\n";
  out += Printf("<rect width=\"%d\" height=\"%d\" fill=\"url(#page)\"/>\n", WIDTH, HEIGHT);

  // The controls: the test that ran, the passes, the size and the drive.
  const bench::BenchTest& ran = bench::BENCH_TESTS[static_cast<std::size_t>(o.test)];
  // Two slots make a row, so slot 6 gives row 3, "4K QD32". The sign is tested first because -1 /
  // 2 is 0 in C++ and would pick "Seq".
  const char* ranLabel = ran.firstSlot < 0 ? "All" : ROW_LABELS[ran.firstSlot / 2];
  out += "<g id=\"Controls\">\n";
  out += Box(6, 8, LABEL_WIDTH - 6, 32, "url(#button)", "#0f5566");
  out += Text(6 + (LABEL_WIDTH - 6) / 2, 30, "middle", "button", ranLabel);
  out += Box(LABEL_WIDTH + 4, 10, 40, 28, "#ffffff", "#a7b4c0");
  out += "<g id=\"TestNumber\">" + Text(LABEL_WIDTH + 24, 29, "middle", "field",
                                         std::to_string(o.passes)) + "</g>\n";
  out += Box(LABEL_WIDTH + 48, 10, 88, 28, "#ffffff", "#a7b4c0");
  out += "<g id=\"TestSize\">" + Text(LABEL_WIDTH + 92, 29, "middle", "field",
                                       std::to_string(o.sizeMb) + " MiB") + "</g>\n";
  out += Box(LABEL_WIDTH + 140, 10, WIDTH - LABEL_WIDTH - 146, 28, "#ffffff", "#a7b4c0");
  // The capacity text names the drive ("C: 13.3% (33.4/252.0 GB)").
  out += "<g id=\"TestDrive\" clip-path=\"url(#drive)\">" +
         Text(LABEL_WIDTH + 145, 29, "start", "field drive", s.capacity) + "</g>\n";
  out += "</g>\n";

  // The grid: the heads, then a row per test with its read and write score.
  const int readX = LABEL_WIDTH + 2;
  // The read cells start at 86, so the write cells start at 86 + 154 + 4 = 244.
  const int writeX = readX + CELL_WIDTH + 4;
  // The heads are written directly because Text would escape the inner tspan that sets the unit in
  // smaller type.
  out += "<text x=\"" + std::to_string(readX + CELL_WIDTH / 2) + "\" y=\"" +
         std::to_string(GRID_TOP - 10) +
         "\" text-anchor=\"middle\" class=\"head\" id=\"ReadHead\">Read "
         "<tspan class=\"unit\">MB/s</tspan></text>\n";
  out += "<text x=\"" + std::to_string(writeX + CELL_WIDTH / 2) + "\" y=\"" +
         std::to_string(GRID_TOP - 10) +
         "\" text-anchor=\"middle\" class=\"head\" id=\"WriteHead\">Write "
         "<tspan class=\"unit\">MB/s</tspan></text>\n";
  out += "<g id=\"Scores\">\n";
  // All four rows are drawn whichever test ran; a test that did not run shows whatever score the
  // summary holds for it.
  for (int row = 0; row < 4; ++row) {
    const int y = GRID_TOP + row * ROW_HEIGHT;
    out += Box(6, y, LABEL_WIDTH - 6, ROW_HEIGHT - 6, "url(#button)", "#0f5566");
    out += Text(6 + (LABEL_WIDTH - 6) / 2, y + 27, "middle", "button", ROW_LABELS[row]);
    out += Score(row * 2, s.scores[static_cast<std::size_t>(row * 2)], readX, y);
    out += Score(row * 2 + 1, s.scores[static_cast<std::size_t>(row * 2 + 1)], writeX, y);
  }
  out += "</g>\n";

  // What the window's title and report add: the data, the I/O mode, the
  // pass length and the system; then the comment as the page's footer.
  const int lineY = GRID_TOP + 4 * ROW_HEIGHT + 12;
  const std::string settings = std::string(DataModeWord(o.dataMode)) + " data, " +
                               bench::IoModeWord(o.ioMode) + " I/O, " +
                               std::to_string(o.passMs) + " ms passes, in " + s.location;
  const std::string system =
      std::string(sysinfo::PRODUCT_NAME) + " " + sysinfo::PRODUCT_VERSION + " on " + s.os;
  // The two lines stand at y = 280 and 295. SVG text does not wrap, so a long location is clipped
  // at x = 394 instead of running off the page.
  out += "<g id=\"Settings\" clip-path=\"url(#lines)\">" +
         Text(8, lineY, "start", "line", settings) + Text(8, lineY + 15, "start", "line", system) +
         "</g>\n";
  out += Box(6, lineY + 23, WIDTH - 12, 28, "#ffffff", "#a7b4c0");
  // The comment may hold any characters, since Text escapes it, and any length, since the clip
  // path cuts it at the box.
  out += "<g id=\"Comment\" clip-path=\"url(#lines)\">" +
         Text(12, lineY + 42, "start", "comment", o.comment) + "</g>\n";
  out += "</svg>\n";
  return out;
}

}  // namespace vqx::cli
