#pragma once
// Which drive a run tests, and the drive list of --list-drives.

#include <optional>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/file_service.h"

namespace vqx::cli {

// The drive whose mount point is the longest whole-component prefix of
// `realPath` (an absolute path without symlinks); of equal mount points the one
// listed last, which is mounted over the others.
std::optional<platform::Drive> DriveHoldingPath(const std::vector<platform::Drive>& drives,
                                                const std::string& realPath);

// Hands out one folder for every drive letter: a run with --dir makes its own
// folder there.
// `listed` is the folder's file system when it was chosen, which the run
// checks again before it writes.
class FolderLocator final : public platform::DriveLocator {
 public:
  explicit FolderLocator(std::string folder,
                         std::optional<platform::FileSystemId> listed = std::nullopt)
      : folder_(std::move(folder)), listed_(listed) {}
  std::optional<std::string> TestLocation(char) override { return folder_; }
  std::optional<Location> Locate(char) override { return Location{folder_, listed_}; }

 private:
  std::string folder_;
  std::optional<platform::FileSystemId> listed_;
};

// "1.5 GB", "512.0 MB" (binary units), or "?" when the size is unknown.
std::string SizeText(std::optional<uint64_t> totalBytes);

// One line of --list-drives: letter, type, file system, mount point, test
// location ("-" when there is none), size and device, separated by tabs.
std::string DriveLine(const platform::Drive& drive, std::optional<uint64_t> totalBytes,
                      const std::string& device);

}  // namespace vqx::cli
