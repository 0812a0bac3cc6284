#pragma once
// The machine's mounted file systems as "drives", each given a letter from C.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vqx::platform {

// Which mounted file system a folder is on: the device number as stat reports
// it for the folder (major << 32 | minor), and the id of the mount that holds
// it (statx's stx_mnt_id, the first field of mountinfo). 0 where the system
// gave none.
struct FileSystemId {
  uint64_t device = 0;
  uint64_t mountId = 0;
  bool operator==(const FileSystemId&) const = default;
};

enum class DriveType { Removable, Fixed, Remote, RamDisk, Optical };

struct Drive {
  char letter = 0;         // 'C' for the root file system, then 'D', ... in listing order
  std::string mountPoint;  // where the file system is mounted
  std::string device;      // mount source, e.g. /dev/nvme0n1p2
  std::string fsType;      // e.g. ext4, tmpfs
  DriveType type = DriveType::Fixed;
  // The folder a run creates its own folder in: the mount root when the user
  // may write there, else the first of $HOME, $TMPDIR, /tmp, /var/tmp on that
  // file system that is writable; empty when there is none.
  std::string testLocation;
  // The file system of testLocation when the list was read. A run checks that
  // its folder is still there, so a drive unmounted since never sends a run
  // onto the file system below the empty mount point.
  FileSystemId testLocationId;
};

// The drives of this machine, read from /proc/self/mountinfo. Left out: the
// kernel's pseudo file systems, read-only images (squashfs), anything under
// /proc or /sys, mounts hidden under a later mount at the same folder, and
// second mounts of a device (bind mounts; the first listed stays). At most
// 24 drives, up to 'Z'. Optical drives are listed with their type.
std::vector<Drive> ListDrives();

// Resolves a drive letter to its test location.
class DriveLocator {
 public:
  virtual ~DriveLocator() = default;
  // nullopt when no drive has the letter or the drive has no test location.
  virtual std::optional<std::string> TestLocation(char letter) = 0;
  // The test location together with the file system it was listed on;
  // `listed` is empty when the locator does not know it.
  struct Location {
    std::string folder;
    std::optional<FileSystemId> listed;
  };
  virtual std::optional<Location> Locate(char letter) {
    auto folder = TestLocation(letter);
    if (!folder) return std::nullopt;
    return Location{*folder, std::nullopt};
  }
};

// The file system holding `path` (after symlinks), or nothing when it cannot be read.
std::optional<FileSystemId> FileSystemOf(const std::string& path);

// Locator over ListDrives(), read when asked.
DriveLocator& SystemDriveLocator();

// "Removable", "Fixed", "Network", "RAM disk" or "Optical".
const char* DriveTypeName(DriveType type);

}  // namespace vqx::platform
