#pragma once
// Drives the engine on the test thread against the fakes: the pass timer
// fires when the test says so, and firing it moves the clock by one pass length.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/engine.h"
#include "bench/engine_state.h"
#include "support/fake_clock.h"
#include "support/fake_file_service.h"
#include "support/recording_bench_window.h"

namespace vqx::bench {

inline constexpr uint64_t MiB = 1ull << 20;

class EngineTest : public ::testing::Test {
 protected:
  static constexpr const char* LOCATION = "/mnt/c";

  void SetUp() override {
    ResetRandomForTesting();
    files.folders.insert(LOCATION);
    drives.locations['C'] = LOCATION;
    EngineServices services;
    services.files = &files;
    services.clock = &clock;
    services.drives = &drives;
    services.passLengthMs = 6000;
    services.appName = "vqx";
    SetEngineServices(services);

    context.window = &window;
    context.testDrive = "C: 41.5% (80.2/193.2 GB)";
    context.testSizeText = "100";
    context.testNumberIndex = 0;
    context.msgDiskCapacityError.Set("capacity error");
    context.msgDiskWriteError.Set("write error");
    context.msgDiskReadError.Set("read error");
    context.msgDiskCreateFileError.Set("create error");
    context.msgStopBenchmark.Set("stop first");
    context.running.store(1);
    for (auto& score : context.score) score.store(-1.0);  // "untouched"

    window.journal = &files.journal;
    window.fireOnSet = true;  // by default every pass does one unit of work
    window.onFire = [this] { clock.Advance(6000); };
  }

  void TearDown() override { SetEngineServices(EngineServices{}); }

  // The timer of pass p fires after schedule[p] transfers of that pass (the
  // last entry stands for all later passes).
  void FireAfterTransfers(std::vector<int> schedule) {
    window.fireOnSet = false;
    window.onSetTimer = [this](uint32_t) {
      transfersInPass = 0;
      ++passesStarted;
    };
    files.onTransfer = [this, schedule] {
      const std::size_t pass = static_cast<std::size_t>(passesStarted - 1);
      const int limit = schedule[std::min(pass, schedule.size() - 1)];
      if (passesStarted > 0 && ++transfersInPass == limit) window.FireTimer();
      if (onPassTransfer) onPassTransfer(passesStarted - 1, transfersInPass);
    };
  }

  // Runs a whole test the way a worker entry point does.
  // As a worker does: the run's I/O mode first, so that a test never sees the
  // mode an earlier test left.
  void RunPrepared(const std::function<void()>& test) {
    detail::SetRunIoMode(context.ioMode.load());
    PrepareTestFile(context);
    if (context.running.load() == 1) test();
    CleanUpTestFile(context);
  }

  void ExpectNothingLeft() {
    EXPECT_TRUE(files.EntriesBelow(LOCATION).empty());
    EXPECT_EQ(files.OpenHandles(), 0);
    EXPECT_EQ(files.LiveBuffers(), 0u);
  }

  void ExpectRunEnded() {
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(window.messages.back().id, WM_BENCH_DONE);
    EXPECT_EQ(window.Count(WM_BENCH_DONE), 1);
    EXPECT_EQ(context.running.load(), 0);
    EXPECT_EQ(context.worker.load(), nullptr);
  }

  // Statuses posted from the first one that starts with `prefix` on.
  std::vector<std::string> StatusesFrom(const std::string& prefix) const {
    std::vector<std::string> all = window.StatusTexts();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].rfind(prefix, 0) == 0) return {all.begin() + static_cast<long>(i), all.end()};
    }
    return {};
  }

  // The files opened for passes (everything after the pre-writing).
  std::vector<testing::FakeOpenRecord> PassFiles() const {
    std::vector<testing::FakeOpenRecord> passes;
    for (const auto& open : files.opens) {
      if (open.mode == platform::OpenMode::OpenExisting) passes.push_back(open);
    }
    return passes;
  }

  testing::FakeFileService files;
  testing::FakeClock clock;
  testing::FakeDriveLocator drives;
  testing::RecordingBenchWindow window;
  BenchmarkContext context;
  int transfersInPass = 0;
  int passesStarted = 0;
  // Called after every transfer of a pass with the pass's number (0 = first
  // pass started) and the transfers so far in it.
  std::function<void(int pass, int transfers)> onPassTransfer;
};

}  // namespace vqx::bench
