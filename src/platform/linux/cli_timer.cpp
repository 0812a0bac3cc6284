/*
 * Keeps a one-shot timer as a descriptor that poll can wait on, and waits on several descriptors
 * at once. Start arms the timer, and TakeExpiry consumes the expiry, which otherwise leaves the
 * descriptor readable. If the timer could not be created, Start and Stop do nothing and TakeExpiry
 * returns false.
 */
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <vector>

#include "platform/one_shot_timer.h"

namespace vqx::platform {

OneShotTimer::OneShotTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

OneShotTimer::~OneShotTimer() {
  if (fd_ >= 0) close(fd_);
}

void OneShotTimer::Start(uint32_t ms) {
  if (fd_ < 0) return;
  if (ms == 0) ms = 1;  // an all-zero value would disarm the timer
  itimerspec spec{};
  // 1500 ms becomes 1 s and 500000000 ns; timerfd_settime rejects a nanosecond part of a full
  // second or more.
  spec.it_value.tv_sec = static_cast<time_t>(ms / 1000u);
  spec.it_value.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
  timerfd_settime(fd_, 0, &spec, nullptr);  // also drops an unconsumed expiry
}

void OneShotTimer::Stop() {
  if (fd_ < 0) return;
  itimerspec spec{};
  timerfd_settime(fd_, 0, &spec, nullptr);
}

bool OneShotTimer::TakeExpiry() {
  if (fd_ < 0) return false;
  uint64_t expirations = 0;
  // A successful read resets the count, so an expiry is reported once. Before expiry the
  // non-blocking read fails at once.
  return read(fd_, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations) &&
         expirations > 0;
}

bool WaitReadable(const int* fds, bool* readable, std::size_t count, int timeoutMs) {
  std::vector<pollfd> polled(count);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i] = pollfd{fds[i], POLLIN, 0};  // poll skips negative descriptors
    readable[i] = false;
  }
  const int ready = poll(polled.data(), static_cast<nfds_t>(count), timeoutMs);
  // A timeout and a failed or interrupted poll look the same to the caller: false, with every flag
  // cleared.
  if (ready <= 0) return false;
  for (std::size_t i = 0; i < count; ++i) {
    readable[i] = fds[i] >= 0 && (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  return true;
}

}  // namespace vqx::platform
