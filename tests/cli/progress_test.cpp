#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_clock.h"

namespace vqx::cli {
namespace {

TEST(Progress, PipeGetsOneLinePerStatusWithoutControlCodes) {
  std::ostringstream out;
  Progress p(out, Progress::Mode::Lines);
  p.Show("Preparing...");
  p.PassBegins({0, 0, 3});  // changes nothing off a terminal
  p.Show("bad\rtext\n");
  p.Notice("vqx-cli: removed a leftover");
  p.Stopping("Stopping...");
  EXPECT_EQ(p.Tick(), -1);
  p.Line("failed");
  p.Clear();
  EXPECT_EQ(out.str(),
            "Preparing...\nbad text \nvqx-cli: removed a leftover\nStopping...\nfailed\n");
}

TEST(Progress, QuietShowsFailuresOnly) {
  std::ostringstream out;
  Progress p(out, Progress::Mode::Quiet);
  p.Show("Preparing...");
  p.Notice("vqx-cli: removed a leftover");
  p.Stopping("Stopping...");
  p.Line("vqx-cli: Reading the test file failed.");
  EXPECT_EQ(out.str(), "vqx-cli: Reading the test file failed.\n");
}

class LiveProgress : public ::testing::Test {
 protected:
  LiveTerminal Terminal() {
    LiveTerminal live;
    live.clock = &clock;
    live.columns = [this] { return columns; };
    live.mbps = [this] { return mbps; };
    live.firstSlot = 0;
    live.directions = 2;
    live.passCount = 2;
    live.passMs = 1000;
    return live;
  }
  // The redraws written so far: each starts at the line's start and ends in an erase.
  int Redraws() const {
    int count = 0;
    for (std::size_t at = 0; (at = out.str().find("\x1b[K", at)) != std::string::npos; ++at) {
      if (at < 1 || out.str()[at - 1] != '\r') ++count;
    }
    return count;
  }

  std::ostringstream out;
  testing::FakeClock clock;
  int columns = 100;
  double mbps = -1.0;
};

TEST_F(LiveProgress, OneLineInPlaceWithPassSpeedAndEta) {
  Progress p(out, Progress::Mode::Live, Terminal());
  p.Show("Preparing...");
  // 2 directions of a warm-up and 2 passes of 1 s.
  EXPECT_EQ(out.str(), "\rPreparing...  ETA 0:06\x1b[K");
  clock.Advance(400);
  p.Show("Preparing... Sequential Read");  // the passes speak for themselves
  p.PassBegins({0, 1, 2});
  clock.Advance(250);
  mbps = 1234.56;
  EXPECT_EQ(p.Tick(), 250);
  const std::string last = out.str().substr(out.str().rfind('\r'));
  EXPECT_EQ(last, "\rSequential 1MiB Read  pass 1/2  [######------------------------]"
                  "  1234.6 MB/s  ETA 0:05\x1b[K");
  p.Line("vqx-cli: a notice");
  EXPECT_EQ(out.str().substr(out.str().size() - 22), "\r\x1b[Kvqx-cli: a notice\n");
  p.Clear();  // nothing is shown: nothing to erase
  EXPECT_EQ(out.str().back(), '\n');
}

TEST_F(LiveProgress, ThePreparationShowsHowFarItIsAndAddsItsRestToTheEta) {
  LiveTerminal live = Terminal();
  uint64_t prepared = 0;
  live.preparedBytes = [&prepared] { return prepared; };
  live.sizeBytes = 100000000;
  Progress p(out, Progress::Mode::Live, std::move(live));
  p.Show("Preparing...");
  clock.Advance(1000);
  prepared = 25000000;  // a quarter in 1 s: 3 s more, then the 6 s of passes
  p.Tick();
  EXPECT_EQ(out.str().substr(out.str().rfind('\r')),
            "\rPreparing...  [#######-----------------------]  25.0 MB/s  ETA 0:09\x1b[K");
}

TEST_F(LiveProgress, RedrawsAtMostFourTimesASecond) {
  Progress p(out, Progress::Mode::Live, Terminal());
  p.Show("Preparing...");
  int passes = 0;
  // 3 s of events every 10 ms, and of ticks as the loop asks for them.
  for (uint32_t t = 0; t < 3000; t += 10) {
    if (t % 500 == 0) p.PassBegins({0, passes++ % 3, 2});
    p.Show("a status");
    const int wait = p.Tick();
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 250);
    clock.Advance(10);
  }
  // One at the start, then one per 250 ms.
  EXPECT_EQ(Redraws(), 12);
}

TEST_F(LiveProgress, StoppingReplacesTheLineAndTheEndLeavesNothing) {
  Progress p(out, Progress::Mode::Live, Terminal());
  p.PassBegins({1, 2, 2});
  clock.Advance(300);
  p.Stopping("Stopping...");
  EXPECT_EQ(out.str().substr(out.str().rfind('\r')), "\rStopping...\x1b[K");
  p.Clear();
  EXPECT_EQ(out.str().substr(out.str().size() - 4), "\r\x1b[K");
}

TEST_F(LiveProgress, FollowsTheTerminalsWidth) {
  Progress p(out, Progress::Mode::Live, Terminal());
  p.PassBegins({1, 0, 2});
  for (int width : {30, 12}) {
    columns = width;
    clock.Advance(250);
    p.Tick();
    const std::string text = out.str().substr(out.str().rfind('\r') + 1);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(width - 1) + 3) << text;  // and the erase
  }
}

}  // namespace
}  // namespace vqx::cli
