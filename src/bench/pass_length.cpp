#include "bench/pass_length.h"

namespace vqx::bench {

std::optional<uint32_t> ParsePassMs(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Stops before the sum can overflow, however many digits follow.
    if (value > MAX_PASS_MS) return std::nullopt;
  }
  if (value < MIN_PASS_MS) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace vqx::bench
