#pragma once
// The drive table as a pure function of /proc/self/mountinfo's text and a few
// probes of the machine, so it can be checked against fixture text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_table.h"

namespace vqx::platform::linux_detail {

struct MountEntry {
  uint64_t mountId = 0;  // the first field
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;        // the mounted subtree of the file system
  std::string mountPoint;  // unescaped
  std::string mountOptions;
  std::string fsType;
  std::string source;  // unescaped
  std::string superOptions;
  bool readOnly = false;  // "ro" in the mount's or the file system's options
};

// One entry per well-formed line, in file order; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The lines of one of the kernel's tables, without their '\n'.
std::vector<std::string_view> SplitLines(std::string_view text);

// The fields of a line of the kernel's tables, split at runs of blanks.
std::vector<std::string_view> SplitBlanks(std::string_view line);

// Turns the octal escapes of mountinfo ("\040" for a blank) back into bytes.
std::string UnescapeMountField(std::string_view field);

struct DriveProbes {
  // The block device major:minor (or its whole disk) is removable, or sits on USB.
  std::function<bool(unsigned major, unsigned minor)> isRemovable;
  // The user may create files in the folder (access W_OK|X_OK).
  std::function<bool(const std::string& path)> canWrite;
  // major:minor of the file system holding the path, if it exists.
  std::function<std::optional<std::pair<unsigned, unsigned>>(const std::string& path)> deviceOf;
  // The file system that holds the folder (device and mount id), if it exists.
  std::function<std::optional<FileSystemId>(const std::string& path)> fileSystemOf;
  // Where a run may go when the mount root is closed to the user, in order of
  // preference ($HOME, $TMPDIR, /tmp, /var/tmp); empty entries are skipped.
  std::vector<std::string> fallbackFolders;
};

// Drives in letter order from 'C': the root file system first, then the others
// in listing order; pseudo and image file systems and second mounts of a
// device are left out; at most 24 drives (up to 'Z').
std::vector<Drive> BuildDriveTable(std::string_view mountinfo, const DriveProbes& probes);

// The class of a mount by its file system type and source (optical, remote,
// RAM disk), nullopt when the file system is not a drive at all; removable
// and fixed are told apart by the caller's probe.
std::optional<DriveType> ClassifyMount(const MountEntry& entry);

}  // namespace vqx::platform::linux_detail
