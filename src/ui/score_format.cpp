/*
 * Turns one score into the strings the page needs: meter offset, padded number, class and tooltip.
 * The figure and meter width come from sysinfo, the IOPS and share figures from bench, so this
 * code adds only layout and wording.
 */
#include "ui/score_format.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "bench/iops.h"
#include "sysinfo/score_figure.h"

namespace vqx::ui {
namespace {

constexpr int METER_MAX = sysinfo::SCORE_METER_MAX;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first call only measures; the text then gets one byte more for the terminator snprintf
  // writes, which pop_back removes.
  int length = std::snprintf(nullptr, 0, format, args...);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.pop_back();
  return text;
}

}  // namespace

int MeterWidth(double score) {
  return sysinfo::ScoreMeterWidth(score);
}

std::string MeterPosition(double score) {
  // With the full width of 150, a width of 90 gives "-60px".
  return Format("%dpx", MeterWidth(score) - METER_MAX);
}

std::string ScoreHtml(double score) {
  // Five digits fill the cell; fewer get a space on both sides.
  const std::string figure = sysinfo::ScoreFigure(score);
  if (score >= 10000) return figure + "&nbsp;";
  return "&nbsp;" + figure + "&nbsp;";
}

const char* ScoreClass(double score) {
  return score > 0 ? "meter1" : "meter0";
}

std::string IopsText(double score) {
  return Format("%8.1f IOPS", bench::Iops4KB(score));
}

std::string ScoreTooltip(const std::string& iopsText, const bench::DriveShare& share,
                         const ShareTexts& texts) {
  const std::string percent = bench::SharePercentText(share);
  std::string share_text;
  if (percent == "unknown") {
    share_text = texts.unknown;
  } else if (!percent.empty()) {
    share_text = i18n::FillIn(texts.known, {percent});
  }
  // Comes after the choice above because the warning wraps the share text made there.
  if (bench::MostlyFromMemory(share)) share_text = i18n::FillIn(texts.mostlyFromMemory, {share_text});
  if (share_text.empty()) return iopsText;
  return iopsText.empty() ? share_text : iopsText + "\n" + share_text;
}

std::string MemoryMarkedScoreHtml(double score) {
  constexpr std::string_view PADDING = "&nbsp;";
  std::string html = ScoreHtml(score);
  // Only the trailing padding goes; the leading one, present below 10000, stays.
  if (html.size() >= PADDING.size() &&
      html.compare(html.size() - PADDING.size(), PADDING.size(), PADDING) == 0) {
    html.resize(html.size() - PADDING.size());
  }
  return html + "*";
}

}  // namespace vqx::ui
