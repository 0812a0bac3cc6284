// Stored runs as the window shows them: local dates, the drive and its
// model, the mode and size, scores by slot, changes from the history's
// comparison.
#include "ui/history_rows.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

namespace vqx::ui {
namespace {

// Sets the time zone of the whole process for the length of a scope and puts the old one back, so
// tests do not depend on the machine's zone or affect each other.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    const char* old = getenv("TZ");
    // The old value is copied, because the pointer from getenv may no longer hold after setenv.
    if (old != nullptr) old_ = old;
    // Kept apart from the text, so that an unset TZ is unset again rather than left empty.
    hadOld_ = old != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library read the changed variable.
    tzset();
  }
  ~LocalZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(HistoryRows, DatesAreShownInTheLocalZoneAndOddTextsAsTheyAre) {
  {
    LocalZone utc("UTC0");
    EXPECT_EQ(LocalDateOfUtc("2026-12-25T20:03:04Z"), "2026/12/25 20:03:04");
  }
  {
    // In POSIX zone strings a minus sign means east of UTC: 20:03 plus nine hours is 5:03 on the
    // 26th, and the hour has no leading zero.
    LocalZone east("XXX-9");  // nine hours ahead: past midnight
    EXPECT_EQ(LocalDateOfUtc("2026-12-25T20:03:04Z"), "2026/12/26 5:03:04");
  }
  // Text that is not a valid UTC time comes back unchanged: here a month 13 and an offset in place
  // of the Z.
  for (const char* odd : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-12-25T20:03:04+01"}) {
    EXPECT_EQ(LocalDateOfUtc(odd), odd);
  }
}

TEST(HistoryRows, ARecordReadsAsItsRow) {
  LocalZone utc("UTC0");
  history::RunRecord run;
  run.id = "abc";
  run.startedAt = "2026-12-25T20:03:04Z";
  run.drive = {"D", "/media/stick", "vfat", "/dev/sdb1", "Stick 32GB"};
  run.ioMode = "direct";
  run.testData = "0xff";
  run.sizeMib = 100;
  run.passes = 3;
  run.stopped = true;
  run.comment = "new firmware";
  run.results.resize(1);
  // The result is first in the list but belongs to slot 6, so the score must follow the slot and
  // not the position.
  run.results[0].slot = 6;
  run.results[0].mbps = 88.5;
  HistoryTexts texts;
  texts.direct = "Direkt";
  const HistoryRow row = RowOfRecord(run, texts);
  EXPECT_EQ(row.id, "abc");
  EXPECT_EQ(row.date, "2026/12/25 20:03:04");
  EXPECT_EQ(row.drive, "D: /media/stick");
  EXPECT_EQ(row.model, "Stick 32GB");
  EXPECT_EQ(row.mode, "Direkt, All 0xFF");
  EXPECT_EQ(row.size, "100 MB \u00d7 3");
  EXPECT_TRUE(row.stopped);
  EXPECT_EQ(row.comment, "new firmware");
  for (int slot = 0; slot < bench::SCORE_COUNT; ++slot) {
    EXPECT_EQ(row.scores[static_cast<std::size_t>(slot)].has_value(), slot == 6) << slot;
  }
  EXPECT_EQ(*row.scores[6], 88.5);
}

TEST(HistoryRows, APairIsTheFirstRunsChangeAgainstTheSecond) {
  history::RunRecord before;
  before.id = "b";
  before.results.resize(2);
  before.results[0] = {0, 200.0, {}, {}, {}};
  before.results[1] = {1, 0.0, {}, {}, {}};
  history::RunRecord after = before;
  after.id = "a";
  after.results[0].mbps = 150.0;
  after.results[1].mbps = 5.0;
  const HistoryPair pair = PairOf(after, before);
  EXPECT_EQ(pair.first, "a");
  EXPECT_EQ(pair.second, "b");
  // (150 - 200) / 200 is -25 %. Slot 2 was measured by neither run and so has no change.
  EXPECT_EQ(pair.changePercent[0], -25.0);
  EXPECT_FALSE(pair.changePercent[1]);  // against 0: no per cent
  EXPECT_FALSE(pair.changePercent[2]);
}

}  // namespace
}  // namespace vqx::ui
