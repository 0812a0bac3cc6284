#pragma once
// The texts and figures of a run that the front ends share with the engine.

#include <cstdint>
#include <optional>
#include <string>

#include "bench/run_request.h"

namespace vqx::bench {

// "<All 0xFF, 1Fill>", "<All 0x00, 0Fill>" or "".
std::string TestDataModeText(TestDataMode mode);

// The drive usage shown in the report: "C: 41.5% (80.2/193.2 GB)", in MB below 8 GiB total.
std::string FormatDriveCapacity(char letter, uint64_t totalBytes, uint64_t freeBytes);

// Bytes of a test size given in MB as decimal digits; nothing for 0, for an
// empty text, for anything but digits and for sizes beyond 0xFFFFFFFF MB.
std::optional<uint64_t> ParseTestSizeBytes(const std::string& text);

}  // namespace vqx::bench
