// The history as CSV: the stored fields, one line per run, quoted only where
// a field would break the line.
#include "ui/history_csv.h"

#include <gtest/gtest.h>

namespace vqx::ui {
namespace {

// The expected text is compared whole, so the column order, the line ends and the number format
// are all fixed here.
TEST(HistoryCsv, KeepsTheStoredFieldsQuotesWhatWouldBreakThemAndLeavesUnmeasuredScoresEmpty) {
  history::RunRecord run;
  run.id = "0f3a";
  run.startedAt = "2026-12-25T20:03:04Z";
  run.endedAt = "2026-12-25T20:04:00Z";
  run.host = "box";
  run.drive = {"C", "/mnt/a,b", "ext4", "/dev/sda1", "Disk \"X\""};
  run.ioMode = "direct";
  run.testData = "0xff";
  run.testSet = "all";
  run.sizeMib = 50;
  run.passes = 3;
  run.passLengthMs = 6000;
  run.comment = "two\nlines";
  run.stopped = true;
  run.results.resize(2);
  // The slot decides the column: slot 0 gives 1234.568 and slot 7 gives 0.500, with six empty
  // fields between them for slots 1 to 6.
  run.results[0] = {0, 1234.5678, {}, {}, {}};
  run.results[1] = {7, 0.5, {}, {}, {}};
  // Rows end in \r\n, but the newline inside the comment stays a bare \n within its quotes, and a
  // quote in the model is doubled.
  EXPECT_EQ(HistoryCsv({run}),
            "id,started,ended,host,drive,mount_point,fs_type,block_device,model,io_mode,test_data,"
            "tests,size_mib,passes,pass_ms,stopped,comment,SequentialRead,SequentialWrite,"
            "RandomRead512KB,RandomWrite512KB,RandomRead4KB,RandomWrite4KB,RandomRead4KB32QD,"
            "RandomWrite4KB32QD\r\n"
            "0f3a,2026-12-25T20:03:04Z,2026-12-25T20:04:00Z,box,C,\"/mnt/a,b\",ext4,/dev/sda1,"
            "\"Disk \"\"X\"\"\",direct,0xff,all,50,3,6000,1,\"two\nlines\","
            "1234.568,,,,,,,0.500\r\n");
}

}  // namespace
}  // namespace vqx::ui
