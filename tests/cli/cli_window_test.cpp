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

bench::BenchMessage Status(std::string text) {
  return bench::BenchMessage{bench::WM_BENCH_STATUS, std::move(text), std::nullopt};
}

// Plays the worker: `body` runs on its own thread, which then posts
// WM_BENCH_DONE and a moment later clears `worker`, as the engine's clean-up does.
class FakeWorker {
 public:
  FakeWorker(CliWindow& window, std::function<void()> body) : window_(window) {
    context.window = &window;
    context.worker.store(reinterpret_cast<platform::WorkerThread*>(this));
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      window_.PostBenchMessage(bench::BenchMessage{bench::WM_BENCH_DONE, {}, {}});
      std::this_thread::sleep_for(30ms);
      clearedLate = true;
      context.worker.store(nullptr);
    });
  }
  ~FakeWorker() { thread_.join(); }

  bench::BenchmarkContext context;
  std::atomic<bool> clearedLate{false};

 private:
  CliWindow& window_;
  std::thread thread_;
};

TEST(CliWindow, RunsNotificationsInOrderOnItsThreadAndWaitsForTheWorkersEnd) {
  CliWindow window;
  ASSERT_TRUE(window.Ready());
  std::vector<std::string> seen;
  bool allOnMain = true;
  const auto main = std::this_thread::get_id();
  window.onMessage = [&](const bench::BenchMessage& m) {
    allOnMain = allOnMain && std::this_thread::get_id() == main;
    seen.push_back(std::to_string(m.id - bench::WM_USER) + ":" + m.status.value_or(""));
  };
  FakeWorker worker(window, [&] {
    window.PostBenchMessage(Status("Preparing..."));
    window.PostBenchMessage(bench::BenchMessage{bench::WM_BENCH_SCORE, {}, {}});
    window.PostBenchMessage(Status("Sequential Read [1/1]"));
  });
  window.Run(worker.context, nullptr);
  EXPECT_TRUE(worker.clearedLate.load());  // Run did not return at WM_BENCH_DONE already
  EXPECT_TRUE(window.Done());
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"2:Preparing...", "1:", "2:Sequential Read [1/1]", "3:"}));
}

std::thread::id g_callbackThread;
std::atomic<int> g_fired{0};
std::function<void(CliWindow*)> g_inCallback;

void RecordingCallback(bench::BenchWindow* window, uint32_t timerId) {
  g_callbackThread = std::this_thread::get_id();
  if (g_inCallback) g_inCallback(static_cast<CliWindow*>(window));
  window->KillTimer(timerId);
  g_fired.fetch_add(1);
}

TEST(CliWindow, TimerStartedByTheWorkerFiresOnceOnTheMainThread) {
  CliWindow window;
  g_fired = 0;
  g_inCallback = nullptr;
  std::chrono::steady_clock::duration waited{};
  FakeWorker worker(window, [&] {
    const auto start = std::chrono::steady_clock::now();
    window.SetTimer(5963, 40, RecordingCallback);
    while (g_fired.load() == 0 && std::chrono::steady_clock::now() - start < 3s) {
      std::this_thread::sleep_for(1ms);
    }
    waited = std::chrono::steady_clock::now() - start;
    std::this_thread::sleep_for(80ms);  // a second expiry would show up here
  });
  window.Run(worker.context, nullptr);
  EXPECT_EQ(g_fired.load(), 1);
  EXPECT_EQ(g_callbackThread, std::this_thread::get_id());
  EXPECT_GE(waited, 40ms);
}

TEST(CliWindow, KillTimerInTheCallbackSparesATimerTheWorkerStartedMeanwhile) {
  // The engine's next pass may start the timer again between the callback's
  // clearing of the pass flag and its KillTimer; that new pass must still end.
  CliWindow window;
  g_fired = 0;
  std::mutex mutex;
  std::condition_variable cv;
  bool restartAsked = false;
  bool restarted = false;
  g_inCallback = [&](CliWindow*) {
    if (g_fired.load() != 0) return;
    std::unique_lock lock(mutex);
    restartAsked = true;
    cv.notify_all();
    cv.wait(lock, [&] { return restarted; });
  };
  FakeWorker worker(window, [&] {
    window.SetTimer(5963, 10, RecordingCallback);
    {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return restartAsked; });
      window.SetTimer(5963, 10, RecordingCallback);
      restarted = true;
      cv.notify_all();
    }
    const auto start = std::chrono::steady_clock::now();
    while (g_fired.load() < 2 && std::chrono::steady_clock::now() - start < 3s) {
      std::this_thread::sleep_for(1ms);
    }
  });
  window.Run(worker.context, nullptr);
  g_inCallback = nullptr;
  EXPECT_EQ(g_fired.load(), 2);
}

TEST(CliWindow, MessageBoxReturnsAtOnceAndMarksTheRunFailed) {
  CliWindow window;
  std::vector<std::string> failures;
  window.onFailure = [&](const std::string& text) { failures.push_back(text); };
  FakeWorker worker(window, [&] {
    window.ShowMessageBox("There is not enough free space.", "vqx-cli");  // must not block
    window.PostBenchMessage(Status("after"));
  });
  window.Run(worker.context, nullptr);
  EXPECT_TRUE(window.Failed());
  EXPECT_EQ(failures, std::vector<std::string>{"There is not enough free space."});
}

}  // namespace
}  // namespace vqx::cli
