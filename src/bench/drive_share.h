#pragma once
// How much of a result the drive really served: the bytes the kernel says
// reached the storage layer during the scored passes, against the bytes the
// test moved. A cached read served from memory moves gigabytes and reaches
// the drive with a few; a direct read reaches it with every byte.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/io_counters.h"

namespace vqx::bench {

inline constexpr int DRIVE_SHARE_SLOTS = 8;  // one per score, same order

struct DriveShare {
  uint64_t bytesMoved = 0;  // 0: nothing measured yet
  // What reached the drive; absent when no counter could tell (no block
  // device under the test folder, no /proc).
  std::optional<uint64_t> deviceBytes;
};

// 0 to 100; absent when unknown or nothing was measured.
std::optional<double> SharePercent(const DriveShare& share);

// Below this share a result is mostly the page cache's, not the drive's.
inline constexpr double MOSTLY_MEMORY_PERCENT = 50.0;
bool MostlyFromMemory(const DriveShare& share);

// The bytes that reached the drive between two samples for one direction.
// The process's counters leave out other programs' traffic on the same
// drive; the drive's counters leave out what was accounted to this process
// but never sent (a dirtied page dropped before writeback). The smaller of
// the two is what the drive certainly did for this test.
std::optional<uint64_t> DeviceBytesBetween(const platform::IoCounterSample& before,
                                           const platform::IoCounterSample& after, bool isWrite,
                                           bool hasBlockDevice);

// Adds one pass to a direction's share; an unknown pass makes the whole unknown.
void AddPass(DriveShare& share, uint64_t bytesMoved, std::optional<uint64_t> deviceBytes);

// "97.4" or "unknown" (the CLI's column and the window's tooltip), "" before
// any measurement.
std::string SharePercentText(const DriveShare& share);

// The shares of the eight scores, replaced and read whole across threads.
class DriveShareTable {
 public:
  void Set(int slot, const DriveShare& share);
  DriveShare Get(int slot) const;

 private:
  mutable std::mutex mutex_;
  std::array<DriveShare, DRIVE_SHARE_SLOTS> shares_{};
};

}  // namespace vqx::bench
