/*
 * Checks that CliWindow carries a run's notifications from the worker's thread to the thread that
 * calls Run. FakeWorker plays the run: it calls the On... methods from its own thread, while the
 * test's callbacks record what arrives. The callbacks must be set before the worker is made,
 * because its thread starts at once.
 */
#include "cli/cli_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vqx::cli {
namespace {

using namespace std::chrono_literals;

// Plays the run: `body` runs on its own thread, which then calls OnDone and
// a moment later ends, as a run's worker does.
class FakeWorker {
 public:
  FakeWorker(CliWindow& window, std::function<void()> body) : window_(window) {
    // The thread is started in the constructor's body, when the atomics it writes are already
    // initialized.
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      window_.OnDone(bench::RunResult());
      // Leaves a gap between OnDone and the real end. A Run that returned at OnDone would be
      // caught, because clearedLate would still be false.
      std::this_thread::sleep_for(30ms);
      clearedLate = true;
      ended = true;
    });
  }
  // The worker is declared after the window, so it is joined before the window is destroyed.
  ~FakeWorker() { thread_.join(); }
  std::function<bool()> Ended() {
    return [this] { return ended.load(); };
  }

  std::atomic<bool> clearedLate{false};
  std::atomic<bool> ended{false};

 private:
  CliWindow& window_;
  std::thread thread_;
};

TEST(CliWindow, RunsNotificationsInOrderOnItsThreadAndWaitsForTheRunsEnd) {
  CliWindow window;
  ASSERT_TRUE(window.Ready());
  // Needs no lock as long as the callbacks run on this thread, which allOnMain checks for the
  // statuses.
  std::vector<std::string> seen;
  bool allOnMain = true;
  const auto main = std::this_thread::get_id();
  window.onStatus = [&](const std::string& status) {
    allOnMain = allOnMain && std::this_thread::get_id() == main;
    seen.push_back(status);
  };
  window.onNotice = [&](const std::string& text) { seen.push_back("notice " + text); };
  FakeWorker worker(window, [&] {
    window.OnStatus("Preparing...");
    window.OnNotice("Removed a test folder left by an earlier run: /x");
    window.OnStatus("");  // no text: nothing to show
    window.OnStatus("Sequential Read [1/1]");
  });
  window.Run(worker.Ended(), nullptr);
  EXPECT_TRUE(worker.clearedLate.load());  // Run did not return at OnDone already
  EXPECT_TRUE(window.Done());
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(seen, (std::vector<std::string>{"Preparing...",
                                            "notice Removed a test folder left by an earlier run: /x",
                                            "Sequential Read [1/1]"}));
}

TEST(CliWindow, FailureReturnsAtOnceAndMarksTheRunFailed) {
  CliWindow window;
  std::vector<std::string> failures;
  window.onFailure = [&](const std::string& text) { failures.push_back(text); };
  FakeWorker worker(window, [&] {
    // Must not block: nobody is there to press OK.
    window.OnFailure({"There is not enough free space.",
                      std::make_error_code(std::errc::no_space_on_device), "/mnt/x",
                      "No space left on device"});
    window.OnStatus("after");
  });
  window.Run(worker.Ended(), nullptr);
  EXPECT_TRUE(window.Failed());
  // The reason comes first, then the system's text and the path on a second line.
  EXPECT_EQ(failures, std::vector<std::string>{"There is not enough free space.\n"
                                               "No space left on device: /mnt/x"});
}

}  // namespace
}  // namespace vqx::cli
