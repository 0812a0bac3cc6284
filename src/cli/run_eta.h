#pragma once
// How far a run has come and how long it still takes, from its passes: every
// direction runs a warm-up and its scored passes, each lasting the pass length
// and a little more (the close of the file, a write pass's flush).

#include <cstdint>

namespace vqx::cli {

class RunEta {
 public:
  // `directions`: the results the run measures (2 for one test, 8 for all);
  // `passCount`: the scored passes of each, the warm-up not counted.
  RunEta(int directions, int32_t passCount, uint32_t passMs);

  // The pass `pass` (0 the warm-up) of the run's `direction`-th direction
  // begins at `nowMs` (a millisecond clock that may wrap).
  void PassBegins(int direction, int32_t pass, uint32_t nowMs);

  // Before the first pass: the passes' whole length (the preparation's own is
  // not known until it ends).
  uint64_t RemainingMs(uint32_t nowMs) const;
  // The share of the passes' time done, 0 to 1.
  double Fraction(uint32_t nowMs) const;

 private:
  // What one pass is expected to last: the pass length until passes have
  // ended, then what they took on average, never less than the pass length.
  uint64_t ExpectedPassMs() const;
  uint64_t ElapsedInPass(uint32_t nowMs) const;

  int64_t passesEach_;  // the warm-up and the scored passes of a direction
  int64_t total_;
  uint32_t passMs_;
  int64_t current_ = -1;  // the index of the pass running, in the run's order
  uint32_t firstStartMs_ = 0;
  uint32_t passStartMs_ = 0;
};

}  // namespace vqx::cli
