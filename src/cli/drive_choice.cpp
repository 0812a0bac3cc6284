/*
 * Finds the drive for a path by comparing mount points with it as text, without asking the file
 * system, and formats the lines of the drive list.
 */
#include "cli/drive_choice.h"

#include <cstdio>

namespace vqx::cli {
namespace {

// True when `mount` is `path` or a folder above it.
bool Contains(const std::string& mount, const std::string& path) {
  if (mount.empty() || path.compare(0, mount.size(), mount) != 0) return false;
  // A text prefix counts only if it ends at a component: /mnt/a holds /mnt/a/x but not /mnt/ab.
  // The root ends in its own slash, so it holds /home although no slash follows the prefix.
  return path.size() == mount.size() || mount.back() == '/' || path[mount.size()] == '/';
}

}  // namespace

std::optional<platform::Drive> DriveHoldingPath(const std::vector<platform::Drive>& drives,
                                                const std::string& realPath) {
  const platform::Drive* best = nullptr;
  for (const platform::Drive& drive : drives) {
    if (!Contains(drive.mountPoint, realPath)) continue;
    // With >= rather than >, a later drive of equal length replaces the earlier one.
    if (best == nullptr || drive.mountPoint.size() >= best->mountPoint.size()) best = &drive;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::string SizeText(std::optional<uint64_t> totalBytes) {
  if (!totalBytes) return "?";
  char text[64];
  if (*totalBytes >= (1ull << 30)) {
    // The shift leaves whole binary megabytes and the division makes the fraction: 1610612736
    // bytes become 1536, then 1.5 GB.
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(*totalBytes >> 20) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(*totalBytes >> 10) / 1024.0);
  }
  return text;
}

std::string DriveLine(const platform::Drive& drive, std::optional<uint64_t> totalBytes,
                      const std::string& device) {
  std::string line(1, drive.letter);
  line += ":\t";
  line += platform::DriveTypeName(drive.type);
  line += '\t' + drive.fsType + '\t' + drive.mountPoint + '\t';
  // The dash keeps the field from being empty between its tabs.
  line += drive.testLocation.empty() ? std::string("-") : drive.testLocation;
  line += '\t' + SizeText(totalBytes);
  line += '\t' + (device.empty() ? std::string("-") : device);
  return line;
}

}  // namespace vqx::cli
