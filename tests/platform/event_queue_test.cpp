/*
 * A second thread posts 1000 tasks and is joined before the main thread runs them, so `seen` is
 * touched by one thread and its order shows the queue's.
 */
#include "platform/event_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vqx::platform {
namespace {

TEST(EventQueue, RunsTasksFromAnotherThreadInPostingOrder) {
  EventQueue queue;
  std::vector<int> seen;
  std::thread poster([&] {
    for (int i = 0; i < 1000; ++i) queue.Post([&seen, i] { seen.push_back(i); });
  });
  poster.join();
  ASSERT_TRUE(queue.WaitForTask(0));
  EXPECT_EQ(queue.RunPending(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
  EXPECT_FALSE(queue.WaitForTask(0));
}

}  // namespace
}  // namespace vqx::platform
