#pragma once
// The one line a run shows on a terminal while it goes: what it measures, the
// pass, a bar of the whole run, the current speed and the time left, cut to
// the terminal's width so that it never wraps.

#include <cstdint>
#include <optional>
#include <string>

namespace vqx::cli {

struct LiveLineState {
  std::string label;      // "Sequential 1MiB Read", or a status ("Preparing...")
  int32_t pass = -1;      // -1: no pass (the label is a status); 0: the warm-up
  int32_t passCount = 0;  // scored passes of the direction
  std::optional<double> fraction;  // the run's share done, 0 to 1: the bar
  double mbps = -1.0;              // negative: not known yet
  std::optional<uint64_t> etaMs;   // the time left
};

// The line, at most `columns` - 1 columns wide (the last column would make
// some terminals wrap); a width of 0 (unknown) counts as 80. What does not
// fit goes in this order: the bar shrinks, then goes, then the speed, then
// the end of the text.
std::string LiveLineText(const LiveLineState& state, int columns);

// "0:07", "12:34", "1:02:03".
std::string EtaText(uint64_t ms);

// "Random 4KB QD32 Write": the table's row of the result `slot` and its direction.
std::string DirectionLabel(int slot);

}  // namespace vqx::cli
