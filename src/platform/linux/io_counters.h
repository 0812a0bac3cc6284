#pragma once
// The texts behind the I/O counters, parsed as pure functions so that they
// can be checked against fixture text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io_counters.h"
#include "platform/linux/block_devices.h"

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

// A watch of <procRoot>/self/io and of the sectors of `devices` (all of a
// file system's, added up) in <procRoot>/diskstats; no device: none to count.
std::unique_ptr<IoCounterWatch> WatchDevices(std::vector<DeviceNumber> devices,
                                             std::string procRoot = "/proc");

}  // namespace vqx::platform::linux_detail
