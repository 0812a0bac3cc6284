#pragma once
// The texts behind the I/O counters, parsed as pure functions so that they
// can be checked against fixture text.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace vqx::platform::linux_detail {

struct ProcIo {
  std::optional<uint64_t> readBytes;
  std::optional<uint64_t> writeBytes;
};

// "read_bytes: N" and "write_bytes: N" of /proc/<pid>/io.
ProcIo ParseProcIo(std::string_view text);

struct DiskSectors {
  uint64_t read = 0;
  uint64_t written = 0;
};

// Sectors (always 512 bytes, whatever the device's own block size) read and
// written by the device major:minor, from /proc/diskstats.
std::optional<DiskSectors> ParseDiskStats(std::string_view text, unsigned major, unsigned minor);

}  // namespace vqx::platform::linux_detail
