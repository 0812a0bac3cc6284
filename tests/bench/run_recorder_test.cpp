#include "bench/run_recorder.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace vqx::bench {
namespace {

// The current speed a front end shows is the last whole slice's, never that
// of a pass's short remainder, and never the previous direction's.
TEST(RunRecorder, LiveSpeedIsTheLastWholeSlice) {
  testing::FakeClock clock;
  RunRecorder recorder(clock, true);
  recorder.BeginDirection(0);
  recorder.BeginPass(1);
  recorder.PassClockStarted();
  EXPECT_LT(recorder.LiveMbps(), 0.0);
  for (int i = 0; i < 24; ++i) {  // 24 MB in the first 250 ms: 96 MB/s
    clock.Advance(10);
    recorder.RecordTransfer(recorder.TransferStart(), 1000000);
  }
  EXPECT_LT(recorder.LiveMbps(), 0.0);  // the slice is still open
  clock.Advance(10);
  recorder.RecordTransfer(recorder.TransferStart(), 500000);
  EXPECT_DOUBLE_EQ(recorder.LiveMbps(), 96.0);  // closed by the transfer at 250 ms
  clock.Advance(20);
  recorder.RecordTransfer(recorder.TransferStart(), 100);
  recorder.EndPass();  // 30 ms left over, merged into the slice before it
  EXPECT_DOUBLE_EQ(recorder.LiveMbps(), 96.0);
  recorder.EndDirection();
  recorder.BeginDirection(1);
  EXPECT_LT(recorder.LiveMbps(), 0.0);
}

TEST(RunRecorder, NoLiveSpeedWhenNothingIsRecorded) {
  testing::FakeClock clock;
  RunRecorder recorder(clock, false);
  recorder.BeginDirection(0);
  recorder.BeginPass(1);
  recorder.PassClockStarted();
  for (int i = 0; i < 60; ++i) {
    clock.Advance(10);
    recorder.RecordTransfer(0, 1000000);
  }
  EXPECT_LT(recorder.LiveMbps(), 0.0);
}

}  // namespace
}  // namespace vqx::bench
