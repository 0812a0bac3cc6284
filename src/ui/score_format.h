#pragma once
// How one score (MB/s) is shown in the page: the number, the meter and the
// class, plus the IOPS tooltip of the 4 KB results.

#include <string>

#include "bench/drive_share.h"
#include "i18n/program_texts.h"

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

// The words of the drive share in a tooltip, from the language files.
struct ShareTexts {
  std::string known = i18n::English(i18n::Text::kDriveShare);  // %1: the per cent figure
  std::string unknown = i18n::English(i18n::Text::kDriveShareUnknown);
  std::string mostlyFromMemory = i18n::English(i18n::Text::kMostlyFromMemory);  // %1: the share
};

// A score's tooltip: the IOPS text (empty for the large blocks), then, once
// the score has been measured, the drive's share of it on a line of its own,
// with a warning when the page cache served most of it.
std::string ScoreTooltip(const std::string& iopsText, const bench::DriveShare& share,
                         const ShareTexts& texts);

// The number with a mark in place of its trailing padding, for a result the
// drive hardly served; the class that goes with it.
std::string MemoryMarkedScoreHtml(double score);
inline constexpr const char* MEMORY_MARKED_CLASS = "meter1 fromMemory";

}  // namespace vqx::ui
