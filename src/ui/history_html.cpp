/*
 * Turns rows and a pair of run ids into markup strings, without touching a window or the store.
 * The runs table, the select options and the comparison all start from the same HistoryRow list,
 * and the comparison finds its two runs there by id. Scores and test names are tied together by
 * slot number: bench::BENCH_TESTS says which slots belong to a test, and the scores array is
 * indexed by slot. Missing values appear as a dash.
 */
#include "ui/history_html.h"

#include <algorithm>
#include <cmath>

#include "ui/details_html.h"
#include "ui/drive_select_html.h"
#include "ui/score_format.h"

namespace vqx::ui {
namespace {

// The chart's frame in SVG user units; the page scales it to its width.
// The bars of a result, in the last cell of its row: one user unit per CSS
// pixel (the page's zoom scales them with the table), two bars filling the
// height of a row of 11 px text.
constexpr int BARS_WIDTH = 240;
constexpr int BAR_HEIGHT = 6;
constexpr int BAR_GAP = 1;
// One unit of margin above and below, two bars and the gap: 2 + 12 + 1 = 15.
constexpr int BARS_HEIGHT = 2 + 2 * BAR_HEIGHT + BAR_GAP;

// Returns null for an id not among the rows, which includes the empty second id of a pair with one
// run. The pointer leads into the caller's vector.
const HistoryRow* Find(const std::vector<HistoryRow>& rows, const std::string& id) {
  for (const HistoryRow& row : rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::string DriveText(const HistoryRow& row) {
  return row.model.empty() ? row.drive : row.drive + " (" + row.model + ")";
}

// A column of the comparison: the run's date after the swatch of its bars;
// the whole label (with the drive, which the selects show too) as tooltip.
std::string RunHead(const HistoryRow& row, const char* cls) {
  // The cls text goes into the markup as it stands, so it must be a plain class name; it also ties
  // the swatch to the bars of the same class.
  return std::string("<th scope=\"col\" class=\"") + cls + "\" title=\"" +
         HtmlEscape(RunLabel(row)) + "\"><span class=\"swatch\"></span>" + HtmlEscape(row.date) +
         "</th>";
}

std::string Num(double value) {
  return DecimalText(value, 1);
}

}  // namespace

std::string RunLabel(const HistoryRow& row) {
  return row.date + " " + DriveText(row);
}

std::string HistoryScoreText(const std::optional<double>& mbps) {
  if (!mbps) return "\u2013";
  // The main page's number without its padding, so both read the same.
  std::string html = ScoreHtml(*mbps);
  // Drops each "&nbsp;" and then the leading blanks, so "&nbsp;&nbsp;52.43" becomes "52.43". The
  // callers put the result into table cells without escaping it.
  std::string text;
  for (std::size_t i = 0; i < html.size();) {
    if (html.compare(i, 6, "&nbsp;") == 0) {
      i += 6;
    } else {
      text += html[i++];
    }
  }
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

std::string SignedPercent(double percent) {
  const std::string digits = DecimalText(percent, 1);
  // Only the plus has to be added, since a negative number brings its own minus; zero counts as
  // positive and reads "+0.0".
  return digits.front() == '-' ? digits : "+" + digits;
}

std::string PercentChangeText(double percent) {
  return SignedPercent(percent) + " %";
}

std::string ResultName(int slot, const HistoryTexts& texts) {
  for (std::size_t t = 0; t < bench::BENCH_TESTS.size(); ++t) {
    const bench::BenchTest& test = bench::BENCH_TESTS[t];
    // A test owns two neighbouring slots, read and then write: with firstSlot 2, slot 2 is its
    // read and slot 3 its write. A negative firstSlot marks an entry without results, and a slot
    // no test owns gives an empty name.
    if (test.firstSlot < 0 || slot < test.firstSlot || slot > test.firstSlot + 1) continue;
    return texts.tests[t] + " " + (slot == test.firstSlot ? texts.read : texts.write);
  }
  return {};
}

std::string HistoryRunsHtml(const std::vector<HistoryRow>& rows, const HistoryTexts& texts) {
  if (rows.empty()) return "<p id=\"Empty\" class=\"note\">" + HtmlEscape(texts.empty) + "</p>";
  // Two header rows: each test over its read and write columns.
  std::string tests;
  std::string ways;
  for (std::size_t t = 0; t < bench::BENCH_TESTS.size(); ++t) {
    // The header has two columns for each test with results, while the body writes one cell per
    // slot in slot order. The columns match only as long as the tests are listed in the order of
    // their slots.
    if (bench::BENCH_TESTS[t].firstSlot < 0) continue;
    tests += "<th scope=\"colgroup\" colspan=\"2\">" + HtmlEscape(texts.tests[t]) + "</th>";
    ways += "<th scope=\"col\">" + HtmlEscape(texts.read) + "</th><th scope=\"col\">" +
            HtmlEscape(texts.write) + "</th>";
  }
  std::string html =
      "<table id=\"Runs\"><thead><tr><th scope=\"col\" rowspan=\"2\">" + HtmlEscape(texts.date) +
      "</th><th scope=\"col\" rowspan=\"2\">" + HtmlEscape(texts.drive) +
      "</th><th scope=\"col\" rowspan=\"2\">" + HtmlEscape(texts.mode) +
      "</th><th scope=\"col\" rowspan=\"2\">" + HtmlEscape(texts.size) + "</th>" + tests +
      "</tr><tr>" + ways + "</tr></thead><tbody>";
  for (const HistoryRow& row : rows) {
    html += "<tr data-run=\"" + HtmlEscape(row.id) + "\"><th scope=\"row\">" +
            HtmlEscape(row.date);
    if (row.stopped) html += " <span class=\"stopped\">" + HtmlEscape(texts.stopped) + "</span>";
    if (!row.comment.empty()) {
      html += "<span class=\"comment\">" + HtmlEscape(row.comment) + "</span>";
    }
    html += "</th><td class=\"drive\">" + HtmlEscape(row.drive);
    if (!row.model.empty()) html += "<span class=\"model\">" + HtmlEscape(row.model) + "</span>";
    html += "</td><td class=\"mode\">" + HtmlEscape(row.mode) + "</td><td>" + HtmlEscape(row.size) +
            "</td>";
    // A missing score still gets its cell, with a dash, or the later scores of the row would move
    // to the left.
    for (const std::optional<double>& score : row.scores) {
      html += "<td class=\"score\">" + HistoryScoreText(score) + "</td>";
    }
    html += "</tr>";
  }
  return html + "</tbody></table>";
}

std::string HistoryOptionsHtml(const std::vector<HistoryRow>& rows) {
  std::string html;
  for (const HistoryRow& row : rows) {
    html += "<option value=\"" + HtmlEscape(row.id) + "\">" + HtmlEscape(RunLabel(row)) +
            "</option>";
  }
  return html;
}

std::string HistoryComparisonHtml(const std::vector<HistoryRow>& rows, const HistoryPair& pair,
                                  const HistoryTexts& texts) {
  const HistoryRow* first = Find(rows, pair.first);
  const HistoryRow* second = Find(rows, pair.second);
  // Covers an id that is not in the rows as well as the same run on both sides, so the code below
  // has two different runs.
  if (first == nullptr || second == nullptr || first == second) {
    return "<p id=\"OneRun\" class=\"note\">" + HtmlEscape(texts.oneRun) + "</p>";
  }
  std::string html = "<table id=\"CompareTable\"><thead><tr><th scope=\"col\">" +
                     HtmlEscape(texts.result) + " <span class=\"unit\">" + HtmlEscape(texts.unit) +
                     "</span></th>" + RunHead(*first, "first") + RunHead(*second, "second") +
                     "<th scope=\"col\">" + HtmlEscape(texts.change) +
                     "</th><th class=\"bars\" aria-hidden=\"true\"></th></tr></thead><tbody>";
  for (int slot = 0; slot < bench::SCORE_COUNT; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    const std::optional<double>& a = first->scores[i];
    const std::optional<double>& b = second->scores[i];
    // A result that neither run measured gets no row; with one value the row stays and shows a
    // dash for the other.
    if (!a && !b) continue;
    const std::optional<double>& change = pair.changePercent[i];
    // The leading space separates the word from the class "change" it is appended to. No change
    // value and a change of exactly zero both leave the cell without a trend.
    const char* trend = !change ? "" : *change > 0 ? " up" : *change < 0 ? " down" : "";
    html += "<tr data-result=\"" + std::string(bench::SCORE_NAMES[i]) + "\"><th scope=\"row\">" +
            HtmlEscape(ResultName(slot, texts)) + "</th><td class=\"first\">" + HistoryScoreText(a) +
            "</td><td class=\"second\">" + HistoryScoreText(b) + "</td><td class=\"change" + trend +
            "\">" + (change ? PercentChangeText(*change) : "\u2013") + "</td>";
    // The row's bars, drawn beside its numbers (which say the same to a
    // screen reader), against the larger of the two values.
    const double top = std::max(a.value_or(0.0), b.value_or(0.0));
    html += "<td class=\"bars\" aria-hidden=\"true\"><svg class=\"chart\" width=\"" +
            std::to_string(BARS_WIDTH) + "\" height=\"" + std::to_string(BARS_HEIGHT) +
            "\" viewBox=\"0 0 " + std::to_string(BARS_WIDTH) + " " + std::to_string(BARS_HEIGHT) +
            "\">";
    int bar = 0;
    for (const auto* value : {&a, &b}) {
      // The larger value fills the width: 500 against 250 gives bars of 240.0 and 120.0 units. The
      // test of top avoids dividing by zero when no value is above zero, and a missing value gets
      // a bar of length 0.
      const double length = top > 0 && *value ? **value / top * BARS_WIDTH : 0.0;
      // The first bar starts at y = 1 and the second at 1 + 1 * (6 + 1) = 8.
      html += std::string("<rect class=\"bar ") + (bar == 0 ? "first" : "second") +
              "\" x=\"0\" y=\"" + std::to_string(1 + bar * (BAR_HEIGHT + BAR_GAP)) +
              "\" width=\"" + Num(length) + "\" height=\"" + std::to_string(BAR_HEIGHT) + "\"/>";
      ++bar;
    }
    html += "</svg></td></tr>";
  }
  return html + "</tbody></table>";
}

}  // namespace vqx::ui
