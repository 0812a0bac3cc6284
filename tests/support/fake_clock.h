#pragma once
// A clock that stands still unless a test moves it (or gives it a step per reading).

#include <cstdint>

#include "platform/clock.h"

namespace vqx::testing {

class FakeClock final : public platform::Clock {
 public:
  uint32_t NowMs() override {
    const uint32_t value = now;
    now += step;
    ++readings;
    return value;
  }
  void Advance(uint32_t ms) { now += ms; }

  uint32_t now = 0x1000;
  uint32_t step = 0;  // added after every reading
  int readings = 0;
};

}  // namespace vqx::testing
