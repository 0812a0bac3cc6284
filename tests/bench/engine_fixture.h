#pragma once
// Runs the engine on the test thread against the fakes. A pass lasts until
// the fake clock has moved by the pass length: by default the first transfer
// of each pass moves it, so every pass does one unit of work (a sweep, a
// batch, one round of queued requests); FireAfterTransfers chooses when.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_tests.h"
#include "bench/engine.h"
#include "bench/run.h"
#include "support/fake_clock.h"
#include "support/fake_file_service.h"
#include "support/recording_run_observer.h"

namespace vqx::bench {

inline constexpr uint64_t MiB = 1ull << 20;

// Indexes of BENCH_TESTS.
inline constexpr std::size_t TEST_ALL = 0;
inline constexpr std::size_t TEST_SEQ = 1;
inline constexpr std::size_t TEST_512K = 2;
inline constexpr std::size_t TEST_4K = 3;
inline constexpr std::size_t TEST_4KQD32 = 4;

class EngineTest : public ::testing::Test {
 protected:
  static constexpr const char* LOCATION = "/mnt/c";
  static constexpr uint32_t PASS_MS = 6000;

  void SetUp() override {
    files.folders.insert(LOCATION);
    spec.location = {LOCATION, std::nullopt, 'C'};
    spec.sizeBytes = 100 * MiB;
    spec.passes = 1;
    spec.passLengthMs = PASS_MS;
    texts.diskCapacityError = "capacity error";
    texts.diskWriteError = "write error";
    texts.diskReadError = "read error";
    texts.diskCreateFileError = "create error";
    texts.directIoError = "no direct";
    services.files = &files;
    services.clock = &clock;
    services.random = &random;
    window.journal = &files.journal;
    window.passClock = [this](const std::string& status) {
      if (status == "Preparing...") return;  // the test file is written next: no pass
      transfersInPass = 0;
      ++passesStarted;
    };
    FireAfterTransfers({1});
  }

  // The pass length of pass p runs out after schedule[p] transfers of that
  // pass (the last entry stands for all later passes).
  void FireAfterTransfers(std::vector<int> schedule) {
    files.onTransfer = [this, schedule] {
      if (run_ == nullptr || passesStarted == 0) return;
      const std::size_t pass = static_cast<std::size_t>(passesStarted - 1);
      const int limit = schedule[std::min(pass, schedule.size() - 1)];
      if (++transfersInPass == limit) clock.Advance(PASS_MS);
      if (onPassTransfer) onPassTransfer(passesStarted - 1, transfersInPass);
    };
  }

  // Runs the test BENCH_TESTS[test] of `spec` the way a front end's worker does.
  RunResult RunTest(std::size_t test) {
    spec.test = test;
    transfersInPass = 0;
    passesStarted = 0;
    run_ = std::make_unique<bench::Run>(spec, texts, services, window);
    run_->Execute();
    result = window.last;
    return result;
  }

  // A run of `spec` prepared, its tests not run; CleanUp ends it.
  void Prepare() {
    transfersInPass = 0;
    passesStarted = 0;
    run_ = std::make_unique<bench::Run>(spec, texts, services, window);
    run_->Prepare();
  }
  void CleanUp() { run_->CleanUp(); }
  bool Going() const { return run_ != nullptr && run_->Going(); }

  // A stop request, as the window's thread makes it, for the run going on.
  void StopRun() {
    if (run_ != nullptr) run_->RequestStop();
  }
  bench::Run& CurrentRun() { return *run_; }

  double Score(int slot) const { return result.results[static_cast<std::size_t>(slot)].mbps; }

  void ExpectNothingLeft() {
    EXPECT_TRUE(files.EntriesBelow(LOCATION).empty());
    EXPECT_EQ(files.OpenHandles(), 0);
    EXPECT_EQ(files.LiveBuffers(), 0u);
  }

  void ExpectRunEnded() {
    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.back(), "done");
    EXPECT_EQ(window.dones, 1);
    ASSERT_NE(run_, nullptr);
    EXPECT_FALSE(run_->Going());
    EXPECT_TRUE(run_->Ended());
  }

  // Statuses from the first one that starts with `prefix` on.
  std::vector<std::string> StatusesFrom(const std::string& prefix) const {
    const std::vector<std::string>& all = window.statuses;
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
  testing::RecordingRunObserver window;
  RandomSource random;
  RunSpec spec;
  RunTexts texts;
  RunServices services;
  RunResult result;
  int transfersInPass = 0;
  int passesStarted = 0;
  // Called after every transfer of a pass with the pass's number (0 = first
  // pass started) and the transfers so far in it.
  std::function<void(int pass, int transfers)> onPassTransfer;

 private:
  std::unique_ptr<bench::Run> run_;
};

}  // namespace vqx::bench
