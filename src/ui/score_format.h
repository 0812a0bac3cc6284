#pragma once
// How one score (MB/s) is shown in the page: the number, the meter and the
// class, plus the IOPS tooltip of the 4 KB results.

#include <string>

namespace vqx::ui {

// Meter width in pixels: 30 per decade from 0.1 MB/s (0) to 10000 MB/s (150).
int MeterWidth(double score);

// The element's horizontal background position, "-150px" (empty meter) to "0px" (full).
std::string MeterPosition(double score);

// The number as the element's inner HTML, padded with non-breaking spaces.
std::string ScoreHtml(double score);

// "meter1" for a score above 0, else "meter0".
const char* ScoreClass(double score);

// I/O operations per second of 4 KB blocks at that rate, as "%8.1f IOPS".
std::string IopsText(double score);

}  // namespace vqx::ui
