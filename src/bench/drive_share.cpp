/*
 * Works out how much of a score's traffic reached the drive. DeviceBytesBetween turns two counter
 * samples into one pass's figure, AddPass sums the passes of one direction, and SharePercent sets
 * the sum against the bytes the test moved. An unknown figure stays distinct from zero all the way
 * to the text. DriveShareTable hands finished shares between threads under its mutex.
 */
#include "bench/drive_share.h"

#include <algorithm>
#include <cstdio>

namespace vqx::bench {
namespace {

std::optional<uint64_t> Delta(const std::optional<uint64_t>& before,
                              const std::optional<uint64_t>& after) {
  // A counter that went backwards was reset (a device re-attached): no figure.
  if (!before || !after || *after < *before) return std::nullopt;
  return *after - *before;
}

}  // namespace

std::optional<double> SharePercent(const DriveShare& share) {
  if (share.bytesMoved == 0 || !share.deviceBytes) return std::nullopt;
  const double percent =
      static_cast<double>(*share.deviceBytes) / static_cast<double>(share.bytesMoved) * 100.0;
  // The counters can exceed what the test moved: 1,050 bytes against 1,000 would be 105 %, shown
  // as 100.
  return std::min(percent, 100.0);
}

bool MostlyFromMemory(const DriveShare& share) {
  const std::optional<double> percent = SharePercent(share);
  // An unknown share answers false, and so does exactly 50 %.
  return percent && *percent < MOSTLY_MEMORY_PERCENT;
}

std::optional<uint64_t> DeviceBytesBetween(const platform::IoCounterSample& before,
                                           const platform::IoCounterSample& after, bool isWrite,
                                           bool hasBlockDevice) {
  if (!hasBlockDevice) return std::nullopt;
  const auto process = isWrite ? Delta(before.processWriteBytes, after.processWriteBytes)
                               : Delta(before.processReadBytes, after.processReadBytes);
  const auto device = isWrite ? Delta(before.deviceWriteBytes, after.deviceWriteBytes)
                              : Delta(before.deviceReadBytes, after.deviceReadBytes);
  if (process && device) return std::min(*process, *device);
  // With one counter known, that one stands alone; with neither, this returns the empty value.
  return process ? process : device;
}

void AddPass(DriveShare& share, uint64_t bytesMoved, std::optional<uint64_t> deviceBytes) {
  // Must be read before bytesMoved grows, since 0 there marks a fresh share. After a pass of 100
  // bytes with an unknown figure, a later known 50 still leaves the total unknown.
  const bool known = share.bytesMoved == 0 || share.deviceBytes.has_value();
  share.deviceBytes = known && deviceBytes
                          ? std::optional<uint64_t>(share.deviceBytes.value_or(0) + *deviceBytes)
                          : std::nullopt;
  share.bytesMoved += bytesMoved;
}

std::string SharePercentText(const DriveShare& share) {
  if (share.bytesMoved == 0) return "";
  const std::optional<double> percent = SharePercent(share);
  if (!percent) return "unknown";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", *percent);
  return text;
}

void DriveShareTable::Set(int slot, const DriveShare& share) {
  if (slot < 0 || slot >= DRIVE_SHARE_SLOTS) return;
  std::lock_guard lock(mutex_);
  shares_[static_cast<std::size_t>(slot)] = share;
}

DriveShare DriveShareTable::Get(int slot) const {
  if (slot < 0 || slot >= DRIVE_SHARE_SLOTS) return {};
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released, so a reader gets both fields from the same Set.
  return shares_[static_cast<std::size_t>(slot)];
}

}  // namespace vqx::bench
