/*
 * Checks the one-line progress display as plain text, made from a state and a width in columns.
 * The text must stay shorter than the width, so parts give way as the terminal narrows. The tests
 * go on to the time left and to the labels of the eight slots.
 */
#include "cli/live_line.h"

#include <gtest/gtest.h>

namespace vqx::cli {
namespace {

LiveLineState Pass() {
  LiveLineState s;
  s.label = "Random 4KB QD32 Write";
  s.pass = 2;
  s.passCount = 3;
  s.fraction = 0.5;
  s.mbps = 98.25;
  s.etaMs = 83000;
  return s;
}

// Label, pass, speed and ETA take 21 + 10 + 11 + 10 = 52 characters, and a bar adds 4 plus its
// cells. At 67 columns 66 may be used, which leaves 10 cells; at 66 only 9 would remain, so the
// bar goes. At 120 it stops growing at 30 cells.
TEST(LiveLine, FitsEveryWidthDroppingTheBarThenTheSpeedThenTheEnd) {
  const struct {
    int columns;
    std::string line;
  } cases[] = {
      {120,
       "Random 4KB QD32 Write  pass 2/3  [###############---------------]  98.2 MB/s  ETA 1:23"},
      {0,  // unknown: 80
       "Random 4KB QD32 Write  pass 2/3  [###########------------]  98.2 MB/s  ETA 1:23"},
      {67, "Random 4KB QD32 Write  pass 2/3  [#####-----]  98.2 MB/s  ETA 1:23"},
      {66, "Random 4KB QD32 Write  pass 2/3  98.2 MB/s  ETA 1:23"},
      {53, "Random 4KB QD32 Write  pass 2/3  98.2 MB/s  ETA 1:23"},
      {52, "Random 4KB QD32 Write  pass 2/3  ETA 1:23"},
      {20, "Random 4KB QD32 Wri"},
      {1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string line = LiveLineText(Pass(), c.columns);
    EXPECT_EQ(line, c.line);
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns > 0 ? c.columns : 80));
  }
}

TEST(LiveLine, StatusWarmUpAndUnknownSpeed) {
  LiveLineState status;
  // The carriage return becomes a space, or it would send the cursor back to the start of the
  // line.
  status.label = "Preparing...\r";
  status.etaMs = 0;
  EXPECT_EQ(LiveLineText(status, 80), "Preparing...   ETA 0:00");
  LiveLineState warm = Pass();
  warm.pass = 0;
  warm.mbps = -1;
  EXPECT_EQ(LiveLineText(warm, 60), "Random 4KB QD32 Write  warm-up  [#######--------]  ETA 1:23");
}

TEST(LiveLine, CutsWideTextBetweenCharacters) {
  LiveLineState s;
  s.label = "\xe6\xba\x96\xe5\x82\x99\xe4\xb8\xad";  // three wide characters, six columns
  // Of the five usable columns one stays empty, because half a wide character cannot be shown.
  EXPECT_EQ(LiveLineText(s, 6), "\xe6\xba\x96\xe5\x82\x99");  // two, four columns
  EXPECT_EQ(LiveLineText(s, 7), s.label);
}

TEST(LiveLine, EtaTextRoundsUp) {
  const struct {
    uint64_t ms;
    const char* text;
  } cases[] = {{0, "0:00"},        {1, "0:01"},          {59999, "1:00"},
               {754000, "12:34"}, {3723000, "1:02:03"}, {360000000, "100:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(EtaText(c.ms), c.text) << c.ms;
}

TEST(LiveLine, DirectionLabelsFollowTheTable) {
  EXPECT_EQ(DirectionLabel(0), "Sequential 1MiB Read");
  EXPECT_EQ(DirectionLabel(3), "Random 512KB Write");
  EXPECT_EQ(DirectionLabel(7), "Random 4KB QD32 Write");
  // The table ends at slot 7; a slot past it gives an empty label.
  EXPECT_EQ(DirectionLabel(8), "");
}

}  // namespace
}  // namespace vqx::cli
