/*
 * Passes tasks to the thread that runs them: the list under the mutex holds the tasks, and the
 * eventfd only wakes a waiting poll.
 */
#include "platform/event_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vqx::platform {

EventQueue::EventQueue() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventQueue::~EventQueue() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void EventQueue::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

std::size_t EventQueue::RunPending() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole list lets tasks run without the lock, so a task may call Post; what it
    // posts waits for the next call.
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  return batch.size();
}

bool EventQueue::WaitForTask(int timeoutMs) {
  {
    std::lock_guard lock(mutex_);
    if (!tasks_.empty()) return true;
  }
  pollfd pfd{wakeFd_, POLLIN, 0};
  return poll(&pfd, 1, timeoutMs) > 0;
}

}  // namespace vqx::platform
