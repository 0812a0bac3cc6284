#pragma once
#include <cstdint>

namespace vqx::platform {

// A monotonic millisecond clock that wraps at 2^32 (callers take differences
// as unsigned 32-bit values).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;
};

Clock& SystemClock();

}  // namespace vqx::platform
