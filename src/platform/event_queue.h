#pragma once
// An ordered queue of tasks into one thread (the window's). Any thread may post;
// the owning thread runs the tasks in posting order. An eventfd signals that
// tasks are pending, so a main loop (GTK, or the CLI's poll loop) can watch it.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vqx::platform {

class EventQueue {
 public:
  EventQueue();
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void Post(std::function<void()> task);
  // Readable while tasks are pending.
  int WakeFd() const { return wakeFd_; }
  // Runs the tasks posted so far, in posting order; returns how many ran.
  std::size_t RunPending();
  // Blocks at most timeoutMs (-1: no limit) until a task is pending.
  bool WaitForTask(int timeoutMs);

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  int wakeFd_ = -1;
};

}  // namespace vqx::platform
