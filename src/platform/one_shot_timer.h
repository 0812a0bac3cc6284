#pragma once
// A one-shot timer for a poll-based main loop (the CLI's): its descriptor turns
// readable when the timer expires. Also the wait on several descriptors.

#include <cstddef>
#include <cstdint>

namespace vqx::platform {

class OneShotTimer {
 public:
  OneShotTimer();
  ~OneShotTimer();
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  // False when the system refused the timer.
  bool Valid() const { return fd_ >= 0; }
  // Readable from the expiry until TakeExpiry or the next Start/Stop.
  int Fd() const { return fd_; }
  // Expires once, `ms` milliseconds from now (0 counts as 1); replaces a pending expiry.
  void Start(uint32_t ms);
  // Forgets a pending or an unconsumed expiry.
  void Stop();
  // True when the timer has expired since the last Start; clears the readable state.
  bool TakeExpiry();

 private:
  int fd_ = -1;
};

// Waits at most timeoutMs (-1: no limit) until one of `fds` (negative entries are
// skipped) is readable, and sets readable[i] for each. Returns true when any is;
// false on time-out or an interrupted wait.
bool WaitReadable(const int* fds, bool* readable, std::size_t count, int timeoutMs);

}  // namespace vqx::platform
