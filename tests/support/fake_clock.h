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
  // Moves with `now` (no step, no reading counted), plus `nsOffset`, so a test
  // can place single requests inside a millisecond.
  uint64_t NowNs() override { return static_cast<uint64_t>(now) * 1000000u + nsOffset; }
  void Advance(uint32_t ms) { now += ms; }
  // Moves both readings by `ns`, carrying whole milliseconds into `now`.
  void AdvanceNs(uint64_t ns) {
    const uint64_t total = nsOffset + ns;
    now += static_cast<uint32_t>(total / 1000000u);
    nsOffset = total % 1000000u;
  }

  uint32_t now = 0x1000;
  uint32_t step = 0;  // added after every reading
  int readings = 0;
  uint64_t nsOffset = 0;
};

}  // namespace vqx::testing
