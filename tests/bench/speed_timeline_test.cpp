// The speed timeline: 250 ms slices per pass on one time axis, a pass's
// short ends folded into their neighbours, each rate over its slice's own
// length.
#include "bench/speed_timeline.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vqx::bench {

void PrintTo(const TimelineSlice& s, std::ostream* os) {
  *os << "{" << s.startUs << " us, " << s.lengthUs << " us, " << s.bytes << " B, pass " << s.pass
      << "}";
}

namespace {

constexpr uint64_t MS = 1000000;  // ns

TEST(SpeedTimeline, SlicesAPassAndEndsWithItsRest) {
  SpeedTimeline t;
  const uint64_t origin = 5000 * MS;
  t.StartPass(0, origin);
  t.Add(origin + 10 * MS, 1000000);
  t.Add(origin + 249 * MS, 1000000);
  t.Add(origin + 250 * MS, 500000);  // the next slice starts here
  t.Add(origin + 900 * MS, 250000);  // leaves an empty slice before it
  t.EndPass(origin + 1100 * MS);
  const auto& s = t.Slices();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0], (TimelineSlice{0, 250000, 2000000, 0}));
  EXPECT_DOUBLE_EQ(s[0].Mbps(), 8.0);
  EXPECT_EQ(s[1], (TimelineSlice{250000, 250000, 500000, 0}));
  EXPECT_EQ(s[2], (TimelineSlice{500000, 250000, 0, 0}));
  EXPECT_EQ(s[3], (TimelineSlice{750000, 250000, 250000, 0}));
  EXPECT_EQ(s[4], (TimelineSlice{1000000, 100000, 0, 0}));  // 100 ms: long enough to stay
}

TEST(SpeedTimeline, LaterPassesContinueTheAxisAndKeepTheirNumber) {
  SpeedTimeline t;
  t.StartPass(0, 100 * MS);
  t.Add(150 * MS, 4096);
  t.EndPass(200 * MS);
  t.Add(300 * MS, 4096);  // between passes: belongs to none
  t.StartPass(1, 400 * MS);
  t.Add(700 * MS, 8192);
  t.EndPass(900 * MS);  // exactly two slices, nothing left over
  EXPECT_EQ(t.Slices(), (std::vector<TimelineSlice>{{0, 100000, 4096, 0},
                                                    {300000, 250000, 0, 1},
                                                    {550000, 250000, 8192, 1}}));
}

// How a pass's end shows: the rest of its last slice, measured to the
// microsecond, stays when it is long enough to mean something and is folded
// into the slice before it when not.
TEST(SpeedTimeline, APassEndsWithItsLastSliceOrFoldsAShortOneIntoItsNeighbour) {
  struct Case {
    const char* what;
    uint64_t passNs;                   // from the pass's start to its end
    std::vector<uint64_t> lengthsUs;   // of the slices it leaves
  };
  const Case cases[] = {
      {"3 ms after a boundary (a cached read's end)", 503 * MS, {250000, 253000}},
      {"45 ms of flush (a cached write's end)", 545 * MS, {250000, 295000}},
      {"400 µs after a boundary: under a millisecond", 500 * MS + 400000, {250000, 250400}},
      {"50 ms: a fifth of a slice stays", 550 * MS, {250000, 250000, 50000}},
      {"exactly at a boundary: nothing left over", 500 * MS, {250000, 250000}},
      {"a pass shorter than a fifth: one slice", 30 * MS, {30000}},
      {"a pass of one whole slice and 10 ms", 260 * MS, {260000}},
      {"no time at all, its bytes kept", 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpeedTimeline t;
    const uint64_t start = 7 * MS + 123456;  // not on the millisecond grid
    t.StartPass(1, start);
    // 1 MB at every full millisecond of the pass and one at its very end.
    uint64_t added = 0;
    for (uint64_t ns = MS; ns < c.passNs; ns += MS, added += 1000000) t.Add(start + ns, 1000000);
    t.Add(start + c.passNs, 1000000);
    added += 1000000;
    t.EndPass(start + c.passNs);

    std::vector<uint64_t> lengths;
    uint64_t bytes = 0, nextStart = 0;
    for (const TimelineSlice& s : t.Slices()) {
      lengths.push_back(s.lengthUs);
      EXPECT_EQ(s.startUs, nextStart);  // the slices tile the pass
      nextStart = s.startUs + s.lengthUs;
      bytes += s.bytes;
      EXPECT_EQ(s.pass, 1);
      // A rate over the slice's own length, off by at most the one transfer
      // at its end: 2 % of a slice of 50 ms or more, where the 3 ms rest
      // alone would read 1333 MB/s.
      if (s.lengthUs > 0) {
        EXPECT_NEAR(s.Mbps(), 1000.0, 20.0) << s.lengthUs;
      }
    }
    EXPECT_EQ(lengths, c.lengthsUs);
    EXPECT_EQ(bytes, added);
    EXPECT_EQ(nextStart, c.passNs / 1000);
  }
}

TEST(SpeedTimeline, MergingKeepsBytesAndTimeWithinEachPass) {
  struct Case {
    const char* what;
    std::vector<TimelineSlice> in;
    std::vector<TimelineSlice> out;
  };
  const Case cases[] = {
      {"a short last slice joins the one before",
       {{0, 250000, 100, 1}, {250000, 250000, 100, 1}, {500000, 3000, 900, 1}},
       {{0, 250000, 100, 1}, {250000, 253000, 1000, 1}}},
      {"a short first slice takes the one after",
       {{0, 2000, 900, 1}, {2000, 250000, 100, 1}, {252000, 250000, 100, 1}},
       {{0, 252000, 1000, 1}, {252000, 250000, 100, 1}}},
      {"a slice of no length with bytes is not lost",
       {{0, 250000, 100, 2}, {250000, 0, 50, 2}},
       {{0, 250000, 150, 2}}},
      {"two short ones in a row go together into the slice before",
       {{0, 250000, 100, 1}, {250000, 20000, 10, 1}, {270000, 20000, 10, 1}},
       {{0, 290000, 120, 1}}},
      {"passes stay apart: a short warm-up end does not join the next pass",
       {{0, 250000, 100, 0}, {250000, 4000, 10, 0}, {260000, 2000, 5, 1},
        {262000, 250000, 100, 1}},
       {{0, 254000, 110, 0}, {260000, 252000, 105, 1}}},
      {"a pass shorter than a fifth of a slice stays as it is",
       {{0, 40000, 100, 1}, {50000, 250000, 100, 2}},
       {{0, 40000, 100, 1}, {50000, 250000, 100, 2}}},
      {"exactly a fifth is long enough",
       {{0, 250000, 100, 1}, {250000, 50000, 20, 1}},
       {{0, 250000, 100, 1}, {250000, 50000, 20, 1}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TimelineSlice> slices = c.in;
    MergeShortSlices(slices);
    EXPECT_EQ(slices, c.out);
  }
  // Slices before `first` are another pass's, already merged: left alone.
  std::vector<TimelineSlice> slices = {{0, 10000, 1, 0}, {10000, 250000, 1, 1}, {260000, 10, 1, 1}};
  MergeShortSlices(slices, 1);
  EXPECT_EQ(slices, (std::vector<TimelineSlice>{{0, 10000, 1, 0}, {10000, 250010, 2, 1}}));
}

}  // namespace
}  // namespace vqx::bench
