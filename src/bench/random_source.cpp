// The program-wide random source: xorshift128 with its published seeds,
// never reseeded, so each run continues the sequence of the one before.
#include "bench/engine.h"

namespace vqx::bench {
namespace {

struct RandomState {
  uint32_t x, y, z, w;
};
constexpr RandomState SEEDS{123456789u, 362436069u, 521288629u, 88675123u};
RandomState randomState = SEEDS;  // touched by the worker thread only

}  // namespace

uint32_t NextRandom() {
  const uint32_t t = randomState.x ^ (randomState.x << 11);
  randomState.x = randomState.y;
  randomState.y = randomState.z;
  randomState.z = randomState.w;
  randomState.w = randomState.w ^ (randomState.w >> 19) ^ t ^ (t >> 8);
  return randomState.w;
}

void ResetRandomForTesting() { randomState = SEEDS; }

}  // namespace vqx::bench
