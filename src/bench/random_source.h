#pragma once
// The xorshift128 source of the random tests' positions and the random test
// data, with its published seeds. A front end keeps one for all its runs, so
// each run continues the sequence of the one before.

#include <cstdint>

namespace vqx::bench {

class RandomSource {
 public:
  uint32_t Next() {
    const uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
  }

 private:
  uint32_t x_ = 123456789u;
  uint32_t y_ = 362436069u;
  uint32_t z_ = 521288629u;
  uint32_t w_ = 88675123u;
};

}  // namespace vqx::bench
