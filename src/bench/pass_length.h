#pragma once
// The length of one timed pass as a user gives it: vqx-cli's --pass-ms and
// the VQX_PASS_MS of both front ends read it the same way.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vqx::bench {

inline constexpr uint32_t MIN_PASS_MS = 1;
inline constexpr uint32_t MAX_PASS_MS = 3600000;  // one hour
// What a refused value should have been, for the messages that refuse it.
inline constexpr std::string_view PASS_MS_RANGE_TEXT = "a number of milliseconds from 1 to 3600000";

// Decimal digits only, from MIN_PASS_MS to MAX_PASS_MS; nothing for a sign,
// blanks, a fraction, a unit, an empty text or a number too large.
std::optional<uint32_t> ParsePassMs(std::string_view text);

}  // namespace vqx::bench
