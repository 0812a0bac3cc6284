#pragma once
#include <cstdint>

namespace vqx::platform {

// A monotonic millisecond clock that wraps at 2^32 (callers take differences
// as unsigned 32-bit values).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;
  // The same clock in nanoseconds, without wrapping: for timing single
  // requests, which take microseconds.
  virtual uint64_t NowNs() = 0;
};

Clock& SystemClock();

}  // namespace vqx::platform
