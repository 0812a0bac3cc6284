/*
 * Checks that the millisecond clock advances by roughly the time slept, and that a worker thread
 * runs its callable once, off the calling thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/worker_thread.h"

namespace vqx::platform {
namespace {

TEST(SystemClock, CountsMillisecondsMonotonically) {
  Clock& clock = SystemClock();
  const uint32_t t0 = clock.NowMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const uint32_t elapsed = clock.NowMs() - t0;  // unsigned difference, as callers take it
  EXPECT_GE(elapsed, 29u);
  EXPECT_LT(elapsed, 2000u);
}

struct Job {
  std::atomic<int> ran{0};
  std::atomic<bool> otherThread{false};
  std::thread::id starter;
};

unsigned RunJob(void* parameter) {
  auto* job = static_cast<Job*>(parameter);
  // Stored before the count goes up: the test stops waiting once it sees the count, and then reads
  // this flag.
  job->otherThread = std::this_thread::get_id() != job->starter;
  job->ran.fetch_add(1);
  return 0;
}

TEST(WorkerThread, RunsTheEntryOnceOnAThreadOfItsOwn) {
  Job job;
  job.starter = std::this_thread::get_id();
  ASSERT_NE(BeginWorkerThread([&job] { RunJob(&job); }), nullptr);
  // Polls for about a second at least, 500 waits of 2 ms, before giving up.
  for (int i = 0; i < 500 && job.ran.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(job.ran.load(), 1);
  EXPECT_TRUE(job.otherThread.load());
}

}  // namespace
}  // namespace vqx::platform
