#include "sysinfo/score_figure.h"

#include <cmath>
#include <cstdio>

namespace vqx::sysinfo {

std::string ScoreFigure(double score) {
  char text[32];
  if (score > 100000) return "99999";
  if (score >= 1000) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(score));
  } else if (score < 10) {
    std::snprintf(text, sizeof text, "%.3f", score);
  } else if (score < 100) {
    std::snprintf(text, sizeof text, "%.2f", score);
  } else {
    std::snprintf(text, sizeof text, "%.1f", score);
  }
  return text;
}

int ScoreMeterWidth(double score) {
  // Compared before the conversion so that no value (0, negative, NaN, huge)
  // reaches an int it does not fit.
  double width = 30.0 * std::log10(10.0 * score);
  if (!(width >= 1.0)) return 0;
  if (width >= SCORE_METER_MAX) return SCORE_METER_MAX;
  return static_cast<int>(width);
}

}  // namespace vqx::sysinfo
