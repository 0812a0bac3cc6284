#include "cli/run_eta.h"

#include <algorithm>

namespace vqx::cli {

RunEta::RunEta(int directions, int32_t passCount, uint32_t passMs)
    : passesEach_(int64_t{std::max(passCount, 0)} + 1),
      total_(int64_t{std::max(directions, 1)} * passesEach_),
      passMs_(passMs) {}

void RunEta::PassBegins(int direction, int32_t pass, uint32_t nowMs) {
  if (current_ < 0) firstStartMs_ = nowMs;
  passStartMs_ = nowMs;
  const int64_t index = int64_t{std::max(direction, 0)} * passesEach_ + std::max(pass, 0);
  current_ = std::min(index, total_ - 1);
}

uint64_t RunEta::ExpectedPassMs() const {
  if (current_ <= 0) return std::max<uint64_t>(passMs_, 1);
  // Unsigned differences: the clock wraps every 49 days.
  const uint64_t ended = static_cast<uint32_t>(passStartMs_ - firstStartMs_);
  return std::max<uint64_t>({passMs_, 1, ended / static_cast<uint64_t>(current_)});
}

uint64_t RunEta::ElapsedInPass(uint32_t nowMs) const {
  return static_cast<uint32_t>(nowMs - passStartMs_);
}

uint64_t RunEta::RemainingMs(uint32_t nowMs) const {
  const uint64_t expected = ExpectedPassMs();
  if (current_ < 0) return static_cast<uint64_t>(total_) * expected;
  const uint64_t after = static_cast<uint64_t>(total_ - current_ - 1) * expected;
  const uint64_t elapsed = ElapsedInPass(nowMs);
  return after + (elapsed < expected ? expected - elapsed : 0);
}

double RunEta::Fraction(uint32_t nowMs) const {
  if (current_ < 0) return 0.0;
  const double expected = static_cast<double>(ExpectedPassMs());
  const double inPass = std::min(1.0, static_cast<double>(ElapsedInPass(nowMs)) / expected);
  return (static_cast<double>(current_) + inPass) / static_cast<double>(total_);
}

}  // namespace vqx::cli
