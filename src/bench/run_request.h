#pragma once
// A run request (RunSpec): what one run is asked to do, as a plain value.
// Both front ends build one from their own input (the page's selects,
// vqx-cli's options) and hand it over.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/io_mode.h"
#include "platform/drive_table.h"

namespace vqx::bench {

inline constexpr uint32_t DEFAULT_PASS_MS = 6000;

// Test data pattern: 0 random bytes, 1 all 0x00, 2 all 0xFF; other values act as 0.
using TestDataMode = int32_t;

// Where the run makes its own folder.
struct RunLocation {
  std::string folder;  // empty: the drive has no folder the run may use
  // The file system the folder was on when it was chosen; the run makes its
  // folder only while it is still there. Absent: no check.
  std::optional<platform::FileSystemId> listed;
  char letter = '?';  // the drive's letter: only a label in texts
};

struct RunSpec {
  RunLocation location;
  uint64_t sizeBytes = 0;  // a whole number of MiB; 0 is refused as an invalid size
  int32_t passes = 1;      // scored passes of each direction, after a warm-up
  uint32_t passLengthMs = DEFAULT_PASS_MS;
  TestDataMode dataMode = 0;
  IoMode ioMode = IO_MODE_CACHED;
  std::size_t test = 0;  // in BENCH_TESTS
  // Keep the drive's serial numbers in the result (vqx-cli --show-serial);
  // results are shared in public, so by default they are left out.
  bool keepSerial = false;
};

}  // namespace vqx::bench
