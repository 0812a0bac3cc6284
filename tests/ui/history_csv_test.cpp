// The history as CSV: one line per run, fields quoted only where they must be.
#include "ui/history_csv.h"

#include <gtest/gtest.h>

namespace vqx::ui {
namespace {

TEST(HistoryCsv, QuotesWhatWouldBreakAFieldAndLeavesUnmeasuredScoresEmpty) {
  HistoryRow row;
  row.id = "0f3a";
  row.startedUtc = "2026-12-25T20:03:04Z";
  row.drive = "C: /mnt/a,b";
  row.model = "Disk \"X\"";
  row.mode = "Direct";
  row.size = "50 MB";
  row.comment = "two\nlines";
  row.stopped = true;
  row.scores[0] = 1234.5678;
  row.scores[7] = 0.5;
  const std::string csv = HistoryCsv({row});
  EXPECT_EQ(csv,
            "id,started,drive,model,mode,size,stopped,comment,SequentialRead,SequentialWrite,"
            "RandomRead512KB,RandomWrite512KB,RandomRead4KB,RandomWrite4KB,RandomRead4KB32QD,"
            "RandomWrite4KB32QD\r\n"
            "0f3a,2026-12-25T20:03:04Z,\"C: /mnt/a,b\",\"Disk \"\"X\"\"\",Direct,50 MB,1,"
            "\"two\nlines\",1234.568,,,,,,,0.500\r\n");
}

}  // namespace
}  // namespace vqx::ui
