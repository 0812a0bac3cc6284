#pragma once
// How a score (MB/s) is shown beside its meter, in the window's page and in
// vqx-cli's picture of a result.

#include <string>

namespace vqx::sysinfo {

// The number: 99999 above 100000, whole from 1000, else with 1 to 3 decimals
// (at most five digits in all).
std::string ScoreFigure(double score);

// Meter width in pixels: 30 per decade from 0.1 MB/s (0) to 10000 MB/s (150).
int ScoreMeterWidth(double score);
inline constexpr int SCORE_METER_MAX = 150;

}  // namespace vqx::sysinfo
